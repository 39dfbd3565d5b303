/*
 * Runs radio transfers against a scripted console and a fake serial port, then compares the files
 * left in the backup directory byte for byte with the image and split they should hold. The
 * fixture points the data directory into a temporary one and hooks the backup call into both
 * transfer directions, so a test scripts the keys, runs a transfer and lists the directory. Other
 * tests call the saving, naming and directory functions directly, with a fixed time, a blocked
 * path or an injected errno, to pin down file names, reasons and the message line. Scripted keys
 * and radio data have to be queued before the transfer starts, because the transfer call returns
 * only when it is over.
 */
#include "files/backup.h"
#include "screens/files/backup_line.h"

#include "files/files.h"
#include "screens/files/disc.h"
#include "screens/transfers/transfers.h"
#include "screens/transfer_fixture.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "support/env.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test::Env;
using test::Image;

// A file that cannot be opened gives an empty vector, so a missing backup shows up as a failed
// comparison and not as an exception.
std::vector<uint8_t> slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a data file holds: the image, then the split least significant byte first.
std::vector<uint8_t> data_file(std::span<const uint8_t> image, double split) {
    std::vector<uint8_t> bytes(image.begin(), image.end());
    // The split is stored as its raw 64-bit pattern, so the comparison is exact and no decimal
    // rounding comes in. For 1.0 the pattern is 0x3FF0000000000000, and the loop appends six zero
    // bytes, then F0, then 3F.
    const auto bits = std::bit_cast<uint64_t>(split);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(bits >> (8 * i)));
    return bytes;
}

// Formats local time at a fixed width of 15 characters with the largest unit first, so comparing
// two stamps as strings compares their times, except where the local clock is set back.
std::string stamp(std::time_t when) {
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&when));
    return text;
}

uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

// Holds the environment and directory for the backup tests; the document, settings, radio and
// screen come from the transfer fixture.
class Backups : public test::TransferTest {
  protected:
    // A split that is neither zero nor a whole number makes a lost, rounded or byte-swapped value
    // visible in the file.
    Backups() { doc.hardware.split = -4.6; }

    // The transfers as the program runs them, keeping their backups.
    void upload() {
        // The handler captures the fixture, and the watch is a local that outlives the call it is
        // passed to. The leading :: on that call matters: without it the name would find this
        // member function and not the program's transfer.
        TransferWatch watch;
        watch.crossed = [this](std::span<const uint8_t, eeprom_size> image) {
            back_up_image(image, "read", doc, settings);
        };
        ::upload(doc, settings, watch);
    }
    void download() {
        TransferWatch watch;
        watch.crossed = [this](std::span<const uint8_t, eeprom_size> image) {
            back_up_image(image, "write", doc, settings);
        };
        ::download(doc, settings, watch);
    }

    // Every entry of the backup directory, hidden ones too, in name order.
    std::vector<std::string> backups() const {
        std::vector<std::string> names;
        // Iterating over a missing directory would throw; here it counts as no backups, which is
        // what the tests with backups off or nothing edited expect.
        if (!fs::is_directory(dir)) return names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make an index into
        // them meaningful.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Queues the radio's bytes and the key before starting, since the upload runs to its end
    // within this call.
    void read_from_radio(const Image& image) {
        radio.radio_sends(test::bytes(image), 20'000);
        press(key::space);
        upload();
    }

    // Must stay the first member: the environment value and the directory path below are built
    // from it, and members are initialised in order of declaration.
    test::TempDir temp;
    Env data_home{"XDG_DATA_HOME", temp.file("data")};
    // Given no value, so that a setting in the shell that runs the tests cannot turn backups off.
    Env switch_{"TAVO_BACKUPS", std::nullopt};
    // Only a path: the fixture does not create it, so its existence shows that the program did.
    const fs::path dir = temp.file("data/tavo/backups");
};

// Each transfer leaves one backup, named by the time it ran and its
// direction, holding the image as it crossed the line and the split.
TEST_F(Backups, EveryTransferLeavesTheImageThatCrossedTheLine) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> transfer; // the image expected
        const char* direction;
    };
    const Case cases[] = {
        {"read",
         [this] {
             read_from_radio(test::sample_image());
             return test::bytes(test::sample_image());
         },
         "read"},
        {"read declined at the overwrite question",
         [this] {
             // Marking the data as edited brings up the overwrite question. The image has already
             // crossed the line when 'n' declines it, so a backup is expected although the
             // document stays as it was.
             doc.data_edited = 1;
             radio.radio_sends(test::bytes(test::sample_image()), 20'000);
             press(key::space);
             screen().pause_ms(2500);
             screen().key(ch('n'));
             upload();
             EXPECT_EQ(doc.data_edited, 1) << "the edited data stay";
             return test::bytes(test::sample_image());
         },
         "read"},
        {"write",
         [this] {
             press(key::space);
             download();
             EXPECT_EQ(radio.sent().size(), eeprom_size);
             return radio.sent_bytes();
         },
         "write"},
        {"write cut off after ten bytes",
         [this] {
             // Only ten bytes reach the radio, so the expected image is taken from the document
             // and not from what was sent: the backup of a broken write still holds the whole
             // image.
             radio.refuse_sends_from(10);
             press(key::space);
             press(ch('k'));
             download();
             EXPECT_EQ(radio.sent().size(), 10u);
             return std::vector<uint8_t>(doc.eeprom_data.begin(), doc.eeprom_data.end());
         },
         "write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so directory, document and radio are reset each time; a
        // file left by the previous case would break the count of one. The fresh document also
        // loses the split set by the constructor, which is why it is set again.
        fs::remove_all(dir);
        doc = Document{};
        doc.hardware.split = -4.6;
        doc.data_edited = 0;
        radio = platform::FakeSerial{};
        // The transfer may run across a change of second, so the name's stamp is checked against a
        // range and not against one value.
        const std::string before = stamp(std::time(nullptr));
        const std::vector<uint8_t> image = c.transfer();
        const std::string after = stamp(std::time(nullptr));

        const auto names = backups();
        ASSERT_EQ(names.size(), 1u);
        const std::string& name = names[0];
        EXPECT_TRUE(std::regex_match(
            name, std::regex(R"(\d{8}-\d{6}-)" + std::string(c.direction) + R"(-ttyS0\.ch)")))
            << name;
        // The first 15 characters are the stamp: eight digits of date, a hyphen and six digits of
        // time.
        EXPECT_GE(name.substr(0, 15), before);
        EXPECT_LE(name.substr(0, 15), after);
        EXPECT_EQ(slurp(dir / name), data_file(image, -4.6));
        EXPECT_EQ(screen().row_text(24), std::string(80, ' ')) << "nothing is said";
    }
}

// A second backup in the same second gets a counter; a name already taken,
// even by a file the program did not write, is never replaced.
TEST_F(Backups, NamesAlreadyTakenGetACounter) {
    // A fixed time makes the saves below compete for one name, however long the test takes. The
    // expected name goes through the same local time conversion, so the test does not depend on
    // the time zone.
    const std::time_t when = 1'700'000'000;
    Image first = test::sample_image(), second = first, third = first;
    // Differing first bytes and splits tell the three files apart, so a backup written under the
    // wrong name would show.
    second[0] = 0x11;
    third[0] = 0x22;
    const std::string head = (dir / stamp(when)).string() + "-read";

    EXPECT_EQ(save_backup(first, 1.0, "read", when).path, head + ".ch");
    EXPECT_EQ(save_backup(second, 2.0, "read", when).path, head + "-2.ch");
    std::ofstream(head + "-3.ch") << "someone else's";
    // With the plain name, -2 and -3 taken, the search has to go on to -4.
    EXPECT_EQ(save_backup(third, 3.0, "read", when).path, head + "-4.ch");

    EXPECT_EQ(slurp(head + ".ch"), data_file(first, 1.0));
    EXPECT_EQ(slurp(head + "-2.ch"), data_file(second, 2.0));
    const std::string kept = "someone else's";
    EXPECT_EQ(slurp(head + "-3.ch"), std::vector<uint8_t>(kept.begin(), kept.end()));
    EXPECT_EQ(slurp(head + "-4.ch"), data_file(third, 3.0));
    // Three saves and the foreign file make four; hidden entries are listed too, so a leftover
    // temporary file would raise the count.
    EXPECT_EQ(backups().size(), 4u) << "no temporary file is left";
}

TEST_F(Backups, TwoReadsInOneSecondKeepTwoBackups) {
    Image second = test::sample_image();
    second[1] ^= 0x01;
    test::seal(second);
    read_from_radio(test::sample_image());
    radio = platform::FakeSerial{};
    read_from_radio(second);

    const auto names = backups();
    ASSERT_EQ(names.size(), 2u);
    // Contents are compared as sorted sets because name order need not be the order of the reads:
    // "-2.ch" sorts before ".ch", as '-' comes before '.'. It also lets the test hold when the
    // second changes between the reads and no counter is needed.
    std::vector<std::vector<uint8_t>> kept = {slurp(dir / names[0]), slurp(dir / names[1])};
    std::sort(kept.begin(), kept.end());
    std::vector<std::vector<uint8_t>> sent = {data_file(test::sample_image(), -4.6),
                                              data_file(second, -4.6)};
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(kept, sent);
}

// Without a backup the transfer runs as always; the message line says why.
TEST_F(Backups, AFailedBackupLeavesTheTransferAlone) {
    // A plain file stands where a parent directory is needed, so creating the directories fails
    // whatever the user's permissions.
    std::ofstream(temp.file("plain")) << "a file, not a directory";
    Env blocked{"XDG_DATA_HOME", temp.file("plain")};
    const std::string message =
        "  BACKUP NOT SAVED: CANNOT CREATE " + temp.file("plain/tavo/backups");
    // The message must fit the row uncut for the comparisons below; a very long temporary path
    // stops the test here and not at a puzzling mismatch later.
    ASSERT_LT(message.size(), 80u);

    read_from_radio(test::sample_image());
    EXPECT_EQ(doc.eeprom_data, test::sample_image());
    EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
    EXPECT_EQ(screen().row_text(24), message + std::string(80 - message.size(), ' '));

    // Blanks the message line, so that the text found after the download must come from the
    // download and not from the read before it.
    for (int col = 0; col < 80; ++col)
        screen().write_cell(24, col, platform::make_cell(' ', 0x07));
    radio = platform::FakeSerial{};
    press(key::space);
    download();
    EXPECT_EQ(radio.sent_bytes(), test::bytes(doc.eeprom_data));
    EXPECT_EQ(screen().text(24, 0, int(message.size())), message);
    EXPECT_FALSE(fs::exists(temp.file("plain/tavo")));
}

// The reason is whole; the message line cuts a long directory to its tail.
TEST_F(Backups, ALongDirectoryIsCutOnlyOnTheMessageLine) {
    // A 70-character name makes the path too long for the 80-column row wherever the temporary
    // directory lies.
    const std::string deep = temp.file(std::string(70, 'd'));
    std::ofstream(deep) << "a file, not a directory";
    Env blocked{"XDG_DATA_HOME", deep};
    const std::string backups = deep + "/tavo/backups";
    EXPECT_EQ(describe(save_backup(test::sample_image(), 0.0, "read")), "CANNOT CREATE " + backups);

    read_from_radio(test::sample_image());
    const std::string head = "  BACKUP NOT SAVED: CANNOT CREATE ...";
    const std::string line = screen().row_text(24);
    EXPECT_EQ(line.substr(0, head.size()), head);
    // The head takes 37 columns, which leaves 42 for the tail, columns 37 to 78; the last column
    // stays blank.
    const std::string tail = line.substr(head.size(), 79 - head.size());
    EXPECT_EQ(tail, backups.substr(backups.size() - tail.size())) << "the directory's tail, to column 78";
    EXPECT_EQ(line[79], ' ');
}

// How far a backup got and why it stopped, with the message line's words.
TEST_F(Backups, TheAnswerSaysWhereItStopped) {
    using platform::FileOp;
    std::ofstream(temp.file("plain")) << "a file, not a directory";
    const std::string made = temp.file("data/tavo/backups");
    const struct {
        const char* what;
        std::optional<std::string> xdg, switch_to;
        platform::FileOp op; // where writing the file fails, with
        int injected;        // this errno; 0 for nowhere
        BackedUp step;
        int error;
        std::string said;
    } cases[] = {
        {"written", temp.file("data"), std::nullopt, FileOp::open, 0, BackedUp::ok, 0, ""},
        {"off", temp.file("data"), "OFF", FileOp::open, 0, BackedUp::off, 0, ""},
        {"no directory", temp.file("plain"), std::nullopt, FileOp::open, 0, BackedUp::dir_not_made,
         ENOTDIR, "CANNOT CREATE " + temp.file("plain/tavo/backups")},
        {"no permission", temp.file("data"), std::nullopt, FileOp::open, EACCES,
         BackedUp::not_written, EACCES, "CANNOT WRITE IN " + made},
        {"a full disc", temp.file("data"), std::nullopt, FileOp::write, ENOSPC,
         BackedUp::not_written, ENOSPC, "CANNOT WRITE IN " + made},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env xdg{"XDG_DATA_HOME", c.xdg};
        Env off{"TAVO_BACKUPS", c.switch_to};
        // Only cases with an errno inject a failure; the "no directory" case gets its ENOTDIR from
        // the real file system, through the plain file made above.
        if (c.injected) platform::inject_failure(c.op, c.injected, 1, "-read");
        const Backup backup = save_backup(test::sample_image(), 0.0, "read");
        platform::clear_injected_failures();
        EXPECT_EQ(backup.step, c.step);
        EXPECT_EQ(backup.error, c.error);
        EXPECT_EQ(describe(backup), c.said);
        // A path is given only for a backup that was written, so an empty path marks the other
        // outcomes.
        EXPECT_EQ(backup.path.empty(), c.step != BackedUp::ok);
    }
}

TEST_F(Backups, OffMeansNone) {
    Env off{"TAVO_BACKUPS", "OFF"};
    read_from_radio(test::sample_image());
    EXPECT_EQ(doc.eeprom_data, test::sample_image());
    // Not even the data directory is made when backups are off.
    EXPECT_FALSE(fs::exists(temp.file("data")));
    EXPECT_EQ(screen().row_text(24), std::string(80, ' '));
}

TEST_F(Backups, DirectoryFromTheEnvironment) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string dir;
    };
    // A trailing slash is not doubled, and an empty or relative XDG_DATA_HOME counts as unset and
    // falls back to HOME. A HOME that is relative or missing gives an empty string, so backups
    // never land relative to the working directory.
    const Case cases[] = {
        {"/x/data", "/home/d", "/x/data/tavo/backups"},
        {"/x/data/", "/home/d", "/x/data/tavo/backups"},
        {std::nullopt, "/home/d", "/home/d/.local/share/tavo/backups"},
        {"", "/home/d", "/home/d/.local/share/tavo/backups"},
        {"relative", "/home/d", "/home/d/.local/share/tavo/backups"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "home/d", ""},
        {"relative", ".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        Env xdg{"XDG_DATA_HOME", c.xdg};
        Env home{"HOME", c.home};
        EXPECT_EQ(backup_dir(), c.dir);
    }
    Env xdg{"XDG_DATA_HOME", std::nullopt};
    Env home{"HOME", std::nullopt};
    const Backup none = save_backup(test::sample_image(), 0.0, "read");
    EXPECT_EQ(none.path, "");
    EXPECT_EQ(describe(none), "NO HOME DIRECTORY");
}

// The termination hook keeps changes not saved, readable as a data file.
TEST_F(Backups, UnsavedWorkIsKeptWhenTheProgramIsEnded) {
    for (const int edited : {1, 0}) {
        SCOPED_TRACE(edited);
        fs::remove_all(dir);
        doc = Document{};
        std::strcpy(doc.curr_file, "PLAN.CH");
        // The frequency is set in the channel data and not in the image, so it reaches the file
        // only if the hook packs the current channels into the image first.
        doc.globals.chan[0].rx_freq = doc.globals.chan[0].tx_freq = 147.0;
        doc.hardware.split = 0.6;
        doc.data_edited = edited;
        back_up_unsaved_work(doc, settings);

        const auto names = backups();
        if (!edited) {
            // Unedited data leave no file at all.
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(\d{8}-\d{6}-unsaved\.ch)")))
            << names[0];
        // Clearing the document first means that the values checked below can only come from the
        // file.
        doc = Document{};
        ASSERT_EQ(disc_read(doc, settings, (dir / names[0]).c_str()), 1);
        doc.extract(doc.eeprom_data);
        EXPECT_DOUBLE_EQ(doc.globals.chan[0].rx_freq, 147.0);
        EXPECT_DOUBLE_EQ(doc.hardware.split, 0.6);
        // The name in the image is taken from the current file name without its extension: PLAN.CH
        // gives PLAN.
        EXPECT_EQ(std::string(doc.eeprom_data.begin() + name_field,
                              doc.eeprom_data.begin() + name_field + 4),
                  "PLAN");
    }
}

} // namespace

// The radio's tag and the port's device go into the name, as far as a file
// name can hold them.
TEST(BackupNames, CarryTheTagAndTheDevice) {
    // The cases fix the naming rules: /dev/ is dropped and further slashes in it become hyphens,
    // so /dev/pts/3 gives pts-3; a long device keeps its last 32 characters, where the
    // distinguishing part is. For a path outside /dev the last component stays, and its space,
    // escape character and asterisk each turn into an underscore. Empty parts add no hyphen, and a
    // counter of 1 is not written.
    const struct {
        BackupLabel label;
        int n;
        const char* name;
    } cases[] = {
        {{"", ""}, 1, "20261231-171002-read.ch"},
        {{"FB07", "/dev/ttyUSB1"}, 1, "20261231-171002-read-FB07-ttyUSB1.ch"},
        {{"FB07", "/dev/ttyUSB1"}, 2, "20261231-171002-read-FB07-ttyUSB1-2.ch"},
        {{"", "/dev/pts/3"}, 1, "20261231-171002-read-pts-3.ch"},
        {{"", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
         1,
         "20261231-171002-read-32R_USB_UART_A50285BI-if00-port0.ch"},
        {{"", "/tmp/lead \x1b*"}, 1, "20261231-171002-read-lead___.ch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backup_file_name("20261231-171002", "read", c.label, c.n), c.name);
    }
}
