// The full screen's RADIO transfers in the ledger, and what the message line
// says when the ledger cannot be written.
#include "app/transfer_ledger.h"
#include "ledger/ledger.h"
#include "screens/transfers/transfers.h"
#include "screens/transfer_fixture.h"
#include "platform/keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Points the ledger at a temporary file, turns backups off and gives COM1 a device name that the
// records can be checked against. The variables belong to the whole process, so the destructor
// removes them again.
class ScreenLedgerTest : public test::TransferTest {
  protected:
    ScreenLedgerTest() {
        setenv("TAVO_LEDGER", path.c_str(), 1);
        setenv("TAVO_BACKUPS", "off", 1);
        setenv("TAVO_COM1", "/dev/ttyUSB4", 1);
    }
    ~ScreenLedgerTest() override {
        unsetenv("TAVO_LEDGER");
        unsetenv("TAVO_BACKUPS");
        unsetenv("TAVO_COM1");
    }
    // A ledger that cannot be opened gives an empty list and drops the reason, so callers have to
    // check the number of records before they index it.
    std::vector<Record> records() {
        std::string why;
        const auto ledger = Ledger::open_existing(path, why);
        std::vector<Record> all;
        if (ledger) ledger->read_all(all);
        return all;
    }
    // A read from the radio on the screen; why the ledger was not written.
    std::string read_from_radio() {
        // The radio's bytes and the operator's key are both supplied in advance, because upload
        // does not return until the transfer is over.
        radio.radio_sends(test::bytes(test::sample_image()), 20'000);
        press(key::space);
        ScreenLedger ledger(settings, action_read, "");
        upload(doc, settings, ledger.watch(nullptr));
        return ledger.failure();
    }

    // Must stay above path, whose initialiser uses it.
    test::TempDir temp;
    std::string path = temp.file("ledger.sqlite");
};

TEST_F(ScreenLedgerTest, ReadsAndWritesAreRecordedWithTheirOutcome) {
    EXPECT_EQ(read_from_radio(), "");
    // A fresh port, so nothing of the read's script carries over into the write.
    radio = platform::FakeSerial{};
    // Counts from zero: ten bytes go out and the eleventh fails, which is the "byte 11 of 70" in
    // the recorded reason.
    radio.refuse_sends_from(10);
    press(key::space);
    press(key::enter);
    std::snprintf(doc.curr_file, sizeof doc.curr_file, "%s", "PLAN.CH");
    ScreenLedger ledger(settings, action_write, doc.curr_file);
    download(doc, settings, ledger.watch(nullptr));
    EXPECT_EQ(ledger.failure(), "");

    const std::vector<Record> all = records();
    // Each transfer leaves two records, and transfers_of groups the four into two transfers with
    // their results.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(check_chain(all).whole);
    const auto transfers = transfers_of(all);
    ASSERT_EQ(transfers.size(), 2u);
    const Record& read = *transfers[0].result;
    EXPECT_EQ(read.program, "tavo");
    EXPECT_EQ(read.device, "/dev/ttyUSB4");
    EXPECT_EQ(read.action, action_read);
    EXPECT_EQ(read.outcome, outcome_done);
    EXPECT_EQ(read.image, test::bytes(test::sample_image()));
    const Record& write = *transfers[1].result;
    EXPECT_EQ(write.action, action_write);
    EXPECT_EQ(write.outcome, outcome_failed);
    EXPECT_EQ(write.reason, "NOT CONNECTED: /dev/ttyUSB4: byte 11 of 70 could not be sent within 1 s; "
                            "try rq540 doctor");
    EXPECT_EQ(write.file, "PLAN.CH");
    // The record holds the complete image even though the radio took only ten bytes.
    EXPECT_EQ(write.image.size(), eeprom_size);
}

// The transfer goes on; the message line says why there is no record.
TEST_F(ScreenLedgerTest, ALedgerThatCannotBeWrittenIsSaidAndTheReadGoesOn) {
    // A directory at the ledger's path stops it from being opened as a file whatever rights the
    // user running the test has.
    std::filesystem::create_directory(path);
    const std::string failure = read_from_radio();
    EXPECT_THAT(failure, ::testing::StartsWith("LEDGER NOT WRITTEN: "));
    EXPECT_THAT(failure, ::testing::EndsWith("/ledger.sqlite: A DIRECTORY, NOT A FILE"));
    // The line puts two blanks before the text, so 77 characters end within 79 of its 80 columns.
    EXPECT_LE(failure.size(), 77u) << "fits the message line whole";
    EXPECT_EQ(doc.eeprom_data, test::sample_image()) << "the read went on";
    EXPECT_NE(film.find(24, 0, "  " + failure), nullptr) << "on the message line";
}

} // namespace
