/*
 * Runs the rq540 read and write commands against a fake serial port and checks exit statuses,
 * messages, bytes sent and files written. A test usually starts from uhf_file(), which writes
 * radio.ch and returns its bytes. Those bytes are 70 of image, the last one a checksum, then 8 of
 * split. For a read, image_of() supplies what the fake radio sends; for a write, it is what the
 * fake must have received. Tests with several cases put a new fake in place before a case sets its
 * faults, so nothing queued or recorded carries over. The last test needs no radio and calls
 * wait_deadline() on a clock of its own.
 */
#include "cli/transfer_steps.h"
#include "cli_test.h"
#include "platform/clock.h"
#include "platform/fake_serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <functional>

namespace {

using test::channel;
using test::slurp;
using test::spit;
using ::testing::HasSubstr;

// The expected messages and backup names below spell this path or its last part out in full, so a
// change here has to be made in those strings too.
constexpr const char* device = "/dev/ttyUSB7";

// Registers its own fake port with the platform for as long as a test lives, so that commands
// started by run() reach it. The platform holds a plain pointer to the member, which is why the
// destructor takes it back before the member is destroyed.
class Radio : public test::CliTest {
  protected:
    Radio() {
        radio.set_device(device);
        platform::set_serial(&radio);
    }
    ~Radio() override { platform::set_serial(nullptr); }

    // A UHF radio's image, as its data file holds it.
    std::string uhf_file() {
        // The returned string holds the same 78 bytes as radio.ch, so tests can compare against it
        // without reading the file again. Channels 1 and 2 are in use and the split is 5.0.
        return make_file("radio.ch", {1,
                                      5.0,
                                      {channel(450.0125, 455.0125, tone_dcs, 8, 8),
                                       channel(460.0, 460.0, tone_ctcss, 0, 3)}});
    }
    // Leaves out the 8 split bytes, which never travel over the line. The string must hold at
    // least 70 bytes, as the copy is not bounded by its size; an image without its split, exactly
    // 70 long, is fine.
    static std::vector<uint8_t> image_of(const std::string& file) {
        return std::vector<uint8_t>(file.begin(), file.begin() + 70);
    }

    // Cases reset this by assignment, which keeps its address, so the pointer given to
    // set_serial() stays good without registering it again.
    platform::FakeSerial radio;
};

TEST_F(Radio, ReadWritesTheImageAndASplit) {
    const std::string file = uhf_file();
    const struct {
        std::vector<std::string> extra;
        double split;
    } cases[] = {{{}, 5.0}, {{"--split", "-2.5"}, -2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split);
        // The second case would otherwise find the file the first one left.
        std::filesystem::remove("got.ch");
        radio.radio_sends(image_of(file), 300'000);
        std::vector<std::string> args = {"read", "--port", device, "-o", "got.ch"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const test::Result r = run(args);
        EXPECT_EQ(r.status, exit_ok) << r.err;
        EXPECT_EQ(radio.opened_device(), device);
        // An exact match: a good read says nothing on the error stream but the instruction to the
        // user.
        EXPECT_EQ(r.err, "Move CH selector from Ch 1 to Ch 2\n");

        std::string expected = file;
        // The split is stored as the bits of a double, lowest byte first. For -2.5 the bits are
        // 0xC004000000000000, so bytes 70 to 75 are zero, byte 76 is 0x04 and byte 77 is 0xC0.
        const auto bits = std::bit_cast<uint64_t>(c.split);
        for (size_t i = 0; i < 8; ++i)
            expected[70 + i] = char(bits >> (8 * i));
        EXPECT_EQ(slurp("got.ch"), expected);
    }
}

TEST_F(Radio, FailedReadsWriteNothing) {
    const std::string file = uhf_file();
    std::vector<uint8_t> bad_sum = image_of(file);
    // One off is enough to break the sum, and it stays wrong even if the byte wraps from 255 to 0.
    ++bad_sum[69];
    const struct {
        std::function<void(platform::FakeSerial&)> radio_does;
        const char* message;
    } cases[] = {
        {[&](platform::FakeSerial& r) { r.radio_sends(bad_sum, 1000); },
         "rq540 read: CHECKSUM ERROR: the image arrived damaged; nothing written\n"},
        {[&](platform::FakeSerial& r) {
             r.radio_sends(image_of(file), 1000);
             // The fake stops in mid-image, so the message has to count the 30 bytes that did
             // arrive.
             r.silent_after(30);
         },
         "rq540 read: CHECK THE LEAD IS CONNECTED TO /dev/ttyUSB7: no byte came for 1 s after "
         "byte 30 of 70; nothing written; try rq540 doctor\n"},
        {[](platform::FakeSerial& r) { r.radio_sends({}, 0); },
         "rq540 read: the radio did not start sending within 2 s; nothing written\n"},
        {[](platform::FakeSerial& r) { r.set_dsr(false); },
         "rq540 read: PROBLEM WITH COM PORT: /dev/ttyUSB7: the lead does not return DSR\n"},
        {[](platform::FakeSerial& r) { r.set_open_fault(platform::PortFault::in_use); },
         "rq540 read: PROBLEM WITH COM PORT: /dev/ttyUSB7: in use by another program\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        radio = platform::FakeSerial();
        radio.set_device(device);
        c.radio_does(radio);
        // The wait of 2 s is what the "within 2 s" message above reports, so the two must change
        // together.
        const test::Result r = run({"read", "--port", device, "-o", "got.ch", "--wait", "2"});
        EXPECT_EQ(r.status, exit_transfer);
        // A substring, as the instruction to move the selector may come before the failure on the
        // same stream.
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // A failed read must not leave a partial or damaged data file behind.
        EXPECT_FALSE(std::filesystem::exists("got.ch"));
    }
}

TEST_F(Radio, WriteSendsTheFileAfterASecondThenEveryTwentyMilliseconds) {
    const std::string file = uhf_file();
    // Taken before the command starts, so the first byte's time can be measured from here.
    const int64_t start = platform::clock().now_us();
    const test::Result r = run({"write", "--port", device, "radio.ch"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_FALSE(radio.is_open()) << "the port is let go after the transfer";
    EXPECT_EQ(radio.sent_bytes(), image_of(file));
    // Stops the test on a wrong count, since the lines below index into the list and element 0
    // must exist.
    ASSERT_EQ(radio.sent().size(), 70u);
    EXPECT_GE(radio.sent()[0].time_us - start, 1'000'000);
    // Gaps are measured between neighbours, so one short gap fails even if the total time is long
    // enough. With 69 gaps of 20 ms after the first second, the last byte leaves no sooner than
    // 2.38 s after the start.
    for (size_t i = 1; i < radio.sent().size(); ++i)
        EXPECT_GE(radio.sent()[i].time_us - radio.sent()[i - 1].time_us, 20'000) << i;
}

TEST_F(Radio, FailedWrites) {
    // Called for the radio.ch it writes; the returned bytes are not needed, as nothing may be sent
    // here.
    uhf_file();
    const struct {
        std::function<void(platform::FakeSerial&)> radio_does;
        const char* message;
    } cases[] = {
        {[](platform::FakeSerial& r) { r.refuse_sends_from(0); },
         "rq540 write: NOT CONNECTED: /dev/ttyUSB7: byte 1 of 70 could not be sent within 1 s; "
         "try rq540 doctor\n"},
        {[](platform::FakeSerial& r) { r.line_ends_at_send(0); },
         "rq540 write: NOT CONNECTED: /dev/ttyUSB7: the line ended at byte 1 of 70; "
         "try rq540 doctor\n"},
        {[](platform::FakeSerial& r) { r.set_open_fault(platform::PortFault::no_device); },
         "rq540 write: PROBLEM WITH COM PORT: /dev/ttyUSB7: no such device\n"},
        {[](platform::FakeSerial& r) { r.set_open_fault(platform::PortFault::permission); },
         "rq540 write: PROBLEM WITH COM PORT: /dev/ttyUSB7: permission denied (join the dialout "
         "group)\n"},
        {[](platform::FakeSerial& r) { r.set_dsr(false); },
         "rq540 write: PROBLEM WITH COM PORT: /dev/ttyUSB7: the lead does not return DSR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        radio = platform::FakeSerial();
        radio.set_device(device);
        c.radio_does(radio);
        const test::Result r = run({"write", "--port", device, "radio.ch"});
        EXPECT_EQ(r.status, exit_transfer);
        // Compared whole, unlike the failed reads: a plain write prints no instruction before its
        // failure.
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(radio.sent().empty());
        EXPECT_FALSE(radio.is_open()) << "the port is let go";
    }
}

// Byte 69 made right again after a change.
void reseal(std::string& bytes) {
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += uint8_t(bytes[i]);
    bytes[69] = char(sum);
}

// Only a data file goes to the radio: anything of another length is refused
// before the port is touched, --force or not.
TEST_F(Radio, WriteRefusesWhatIsNotADataFile) {
    // One round of the text is 43 bytes, so ten make the 430 that the message must give.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "# TAVO\n\nA programming tool for the RQ-540.\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* size;
    } cases[] = {
        {"README.md", text, "430 bytes"},
        {"empty.ch", "", "0 bytes"},
        {"short.ch", std::string(77, '\0'), "77 bytes"},
        {"long.ch", std::string(79, '\0'), "79 bytes"},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (force ? " --force" : ""));
            spit(c.name, c.bytes);
            radio = platform::FakeSerial();
            std::vector<std::string> args = {"write", "--port", device, c.name};
            if (force) args.push_back("--force");
            const test::Result r = run(args);
            EXPECT_EQ(r.status, exit_file);
            EXPECT_EQ(r.err, std::string("rq540 write: ") + c.name + " is not a data file (" +
                                 c.size + "; a data file has 78); nothing sent\n");
            // Looks at the control lines as well as the bytes, since opening the port could
            // disturb the radio even with nothing sent.
            EXPECT_FALSE(radio.lines_raised()) << "the port is not opened";
            EXPECT_TRUE(radio.sent().empty());
        }
    }
}

// A data file with a fault the radio would take wrongly goes out only with
// --force, after its faults are named, as the full screen would send it after
// loading it. A wrong sum or a missing split stops nothing.
TEST_F(Radio, WriteSendsAFaultyFileOnlyWhenForced) {
    std::string file = uhf_file();
    // Frequencies are stored two decimal digits to a byte, so 0x99 0x90 0x00 reads as 999.000.
    file[7] = char(0x99); // CH-1 receives on 999.000 MHz
    file[8] = char(0x90);
    file[9] = char(0x00);
    reseal(file);
    spit("radio.ch", file); // named as in its image, which goes out with that name

    // This run sends nothing, so the same fake can serve the forced run below and its record will
    // hold that run's bytes alone.
    const test::Result refused = run({"write", "--port", device, "radio.ch"});
    EXPECT_EQ(refused.status, exit_file);
    EXPECT_THAT(refused.err,
                HasSubstr("rq540 write: radio.ch: CH-1: receive frequency is stored as "
                          "999.000 MHz, outside the UHF band"));
    EXPECT_THAT(refused.err,
                ::testing::EndsWith("rq540 write: radio.ch: nothing sent; --force sends it as the "
                                    "full screen would load it\n"));
    EXPECT_FALSE(radio.lines_raised());
    EXPECT_TRUE(radio.sent().empty());

    const test::Result forced = run({"write", "--port", device, "--force", "radio.ch"});
    ASSERT_EQ(forced.status, exit_ok) << forced.err;
    EXPECT_THAT(forced.err, HasSubstr("rq540 write: radio.ch: CH-1: receive frequency is stored as "
                                      "999.000 MHz, outside the UHF band"));
    EXPECT_THAT(forced.err, ::testing::EndsWith("rq540 write: radio.ch: sending it as the full "
                                                "screen loads it, which changes CH-1 receive "
                                                "frequency\n"));
    // What goes out is the image as loaded, not the bytes in the file: the receive frequency is
    // brought back into the band.
    std::vector<uint8_t> loaded = image_of(file);
    loaded[7] = 0x51; // held to the top of the band, 512.000 MHz
    loaded[8] = 0x20;
    loaded[9] = 0x00;
    // The sum has to follow the changed bytes. The three now add up to 113 where the file's added
    // up to 297, so the sum resealed into the file no longer fits.
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += loaded[i];
    loaded[69] = uint8_t(sum);
    EXPECT_EQ(radio.sent_bytes(), loaded);

    // Writes a good radio.ch again, then keeps only the image, so the next run meets a missing
    // split and a wrong sum together.
    std::string unsealed = uhf_file().substr(0, 70);
    // Copied before the sum is spoiled, because the radio should get the right one.
    const std::vector<uint8_t> sound = image_of(unsealed);
    unsealed[69] = char(uint8_t(unsealed[69]) + 1);
    spit("radio.ch", unsealed);
    radio = platform::FakeSerial();
    const test::Result image = run({"write", "--port", device, "radio.ch"});
    EXPECT_EQ(image.status, exit_ok) << image.err;
    // Neither the wrong sum nor the missing split earns a message, and no --force is needed.
    EXPECT_EQ(image.err, "");
    EXPECT_EQ(radio.sent_bytes(), sound) << "the sum made right";
}

TEST_F(Radio, ProgressLineOnlyOnATerminal) {
    const std::string file = uhf_file();
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        radio = platform::FakeSerial();
        const test::Result w = run({"write", "--port", device, "radio.ch"}, terminal);
        ASSERT_EQ(w.status, exit_ok);
        // Queued after the write has finished, so the same fake can then play the sending radio.
        radio.radio_sends(image_of(file), 1000);
        // On the second round got.ch is still there from the first, hence --force.
        const test::Result r = run({"read", "--port", device, "-o", "got.ch", "--force"}, terminal);
        ASSERT_EQ(r.status, exit_ok);
        if (terminal) {
            EXPECT_THAT(w.err, HasSubstr("\rwriting [#####.....]  50%"));
            EXPECT_THAT(w.err, ::testing::EndsWith("\rwriting [##########] 100%\n"));
            EXPECT_THAT(r.err, ::testing::EndsWith("\rreading [##########] 100%\n"));
        } else {
            EXPECT_EQ(w.err, "");
            // A read still prints its instruction without a terminal, so only the redraws, which
            // begin with a carriage return, are ruled out.
            EXPECT_EQ(r.err.find('\r'), std::string::npos);
        }
    }
}

TEST_F(Radio, ForAScreenReaderALineATenthAndNoRedraws) {
    uhf_file();
    std::ostringstream out, err;
    // Calls rq540() with an Io built by hand instead of going through run(), and so collects the
    // output in its own streams.
    Io io{out, err, true, nullptr, true};
    const std::vector<std::string> args = {"write", "--port", device, "radio.ch"};
    ASSERT_EQ(rq540(args, io), exit_ok) << err.str();
    std::string want;
    for (int tenth = 1; tenth <= 10; ++tenth)
        want += "writing " + std::to_string(tenth * 10) + "%\n";
    // Matching the whole stream also proves that no carriage returns or bars are mixed in with the
    // ten lines.
    EXPECT_EQ(err.str(), want);
}

TEST_F(Radio, TransfersAreBackedUp) {
    // With this variable out of the way, XDG_DATA_HOME decides where the backups go, and they land
    // inside the test's own directory.
    unsetenv("TAVO_BACKUPS");
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    const std::string file = uhf_file();
    radio.radio_sends(image_of(file), 1000);
    EXPECT_EQ(run({"read", "--port", device, "-o", "got.ch"}).status, exit_ok);
    EXPECT_EQ(run({"write", "--port", device, "radio.ch"}).status, exit_ok);
    // The environment belongs to the whole process, so it is put back before the checks and later
    // tests do not inherit it.
    unsetenv("XDG_DATA_HOME");

    std::vector<std::string> kinds, records;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("data/tavo/backups"))) {
        const std::string name = entry.path().filename().string();
        // Each backup has the record of its line beside it.
        if (name.ends_with(".wire")) {
            records.push_back(name);
            continue;
        }
        // Replaces the three characters of ".ch" with ".wire" to get the name of the record that
        // belongs to this backup.
        EXPECT_TRUE(std::filesystem::exists(
            entry.path().string().substr(0, entry.path().string().size() - 3) + ".wire"))
            << name;
        // Cuts off the date and time, 15 characters, which differ from run to run, and keeps for
        // example "-read-ttyUSB7.ch".
        kinds.push_back(name.substr(std::string("20261231-171002").size()));
        EXPECT_EQ(slurp(entry.path().string()), file) << name;
        // A backup reads like any data file: the same report but for its name.
        const test::Result shown = run({"show", entry.path().string()});
        EXPECT_EQ(shown.status, exit_ok) << shown.err;
        const std::string expected = run({"show", "radio.ch"}).out;
        const std::string label = "File Name: ";
        // The two reports can differ only in the name after this label. The text up to it and the
        // text from the end of that line on are compared separately.
        const size_t at = expected.find(label) + label.size();
        EXPECT_EQ(shown.out.substr(0, at), expected.substr(0, at));
        EXPECT_EQ(shown.out.substr(shown.out.find('\n', at)),
                  expected.substr(expected.find('\n', at)));
        EXPECT_EQ(run({"check", entry.path().string()}).status, exit_ok) << name;
    }
    // A directory is listed in no fixed order.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"-read-ttyUSB7.ch", "-write-ttyUSB7.ch"}));
    EXPECT_EQ(records.size(), 2u);
}

// A read whose data file cannot be made still has its image in the backup.
TEST_F(Radio, ReadThatCannotWriteItsFileSaysWhereTheImageIs) {
    unsetenv("TAVO_BACKUPS");
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    const std::string file = uhf_file();
    radio.radio_sends(image_of(file), 1000);
    const test::Result r = run({"read", "--port", device, "-o", "no-such-dir/got.ch"});
    unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(r.status, exit_file);
    const std::string head =
        "rq540 read: no-such-dir/got.ch cannot be written: No such file or directory; the image "
        "read is kept in ";
    const size_t at = r.err.find(head);
    // Has to stop the test, as the position is used to cut out the path below.
    ASSERT_NE(at, std::string::npos) << r.err;
    // The path runs to the end of the message; the last 1 taken off is for the newline.
    const std::string backup = r.err.substr(at + head.size(), r.err.size() - at - head.size() - 1);
    EXPECT_EQ(slurp(backup), file);
}

// The radio gives back, 3 s after the write began (it takes 2.4 s), what
// `back` holds.
TEST_F(Radio, VerifyComparesWhatTheRadioGivesBack) {
    const std::string file = uhf_file();
    std::vector<uint8_t> changed = image_of(file);
    // The byte goes from 0x50 to 0x51, so the sum below also rises by one. With a valid sum the
    // read-back is accepted and compared, not rejected as damaged.
    changed[11] = 0x51; // CH-1 transmits on 455.1125
    changed[69] = uint8_t(changed[69] + 0x01);
    std::vector<uint8_t> outside = image_of(file);
    outside[40] = 0x81; // CH-5 is not in use
    outside[69] = uint8_t(outside[69] + 0x01);
    const struct {
        const char* what;
        std::vector<uint8_t> back;
        int status;
        std::string out;
    } cases[] = {
        {"the same", image_of(file), exit_ok, ""},
        {"a changed byte", changed, exit_faults, "CH-1 TX FREQ 455.01250 -> 455.11250\n"},
        {"a byte outside the plan", outside, exit_ok,
         "note: bytes outside the plan differ: 40 80 -> 81\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        radio = platform::FakeSerial();
        radio.set_device(device);
        radio.radio_sends(c.back, 3'000'000);
        const test::Result r = run({"write", "--port", device, "--verify", "radio.ch"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(radio.sent_bytes(), image_of(file));
        EXPECT_THAT(r.err, HasSubstr("Set the radio up for sending: Switch OFF, select Ch 6, and "
                                     "while holding\nPTT Switch, switch back ON and select Ch 1. "
                                     "Release PTT Switch.\nMove CH selector from Ch 1 to Ch 2\n"));
        // The word must appear when the status is good and must be absent when it is not.
        EXPECT_EQ(r.err.find("Verified") != std::string::npos, c.status == exit_ok);
    }
}

TEST_F(Radio, AFailedReadBackIsAFailedTransfer) {
    const std::string file = uhf_file();
    std::vector<uint8_t> bad_sum = image_of(file);
    ++bad_sum[69];
    const struct {
        std::function<void(platform::FakeSerial&)> radio_does;
        const char* message;
    } cases[] = {
        {[&](platform::FakeSerial& r) { r.radio_sends(bad_sum, 3'000'000); },
         "rq540 write: read-back: CHECKSUM ERROR: the image arrived damaged; the radio is not "
         "verified\n"},
        {[&](platform::FakeSerial& r) {
             r.radio_sends(image_of(file), 3'000'000);
             r.silent_after(30);
         },
         "rq540 write: read-back: CHECK THE LEAD IS CONNECTED TO /dev/ttyUSB7: no byte came "
         "for 1 s after byte 30 of 70; the radio is not verified; try rq540 doctor\n"},
        {[](platform::FakeSerial& r) { r.radio_sends({}, 0); },
         "rq540 write: read-back: the radio did not start sending within 2 s; the radio is not "
         "verified\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        radio = platform::FakeSerial();
        radio.set_device(device);
        c.radio_does(radio);
        const test::Result r =
            run({"write", "--port", device, "--verify", "--wait", "2", "radio.ch"});
        // A read-back that fails is a transfer error, not the exit_faults of a read-back that
        // differs.
        EXPECT_EQ(r.status, exit_transfer);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
        // The write itself was complete; only the check after it failed.
        EXPECT_EQ(radio.sent_bytes(), image_of(file));
    }
}

// A write takes 2.4 s, a byte that cannot be sent 1 s more.
TEST_F(Radio, RepeatWritesRadioAfterRadioUntilTold) {
    const std::string file = uhf_file();
    const struct {
        const char* answers;
        size_t refuse_from; // the byte sent that times out
        std::vector<std::string> lines;
        int status;
    } cases[] = {
        {"\n\n",
         platform::FakeSerial::never,
         {"radio 1  12:00:02  written", "radio 2  12:00:04  written", "radio 3  12:00:07  written",
          "3 radios: 3 written"},
         exit_ok},
        {" q \n\n",
         platform::FakeSerial::never,
         {"radio 1  12:00:02  written", "1 radio: 1 written"},
         exit_ok},
        {"\n\nq\n",
         100,
         {"radio 1  12:00:02  written",
          "radio 2  12:00:05  failed: NOT CONNECTED: /dev/ttyUSB7: byte 31 of 70 could not be "
          "sent within 1 s; try rq540 doctor",
          "radio 3  12:00:07  failed: NOT CONNECTED: /dev/ttyUSB7: byte 1 of 70 could not be "
          "sent within 1 s; try rq540 doctor",
          "3 radios: 1 written, 2 failed"},
         exit_faults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        radio = platform::FakeSerial();
        radio.set_device(device);
        radio.refuse_sends_from(c.refuse_from);
        // Noon, set again for each case, as the expected lines carry the time of day.
        platform_.clock.set_time_of_day_ms(12 * 3600 * 1000);
        const test::Result r =
            run({"write", "--port", device, "--repeat", "radio.ch"}, false, c.answers);
        EXPECT_EQ(r.status, c.status) << r.err;
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(r.out, expected);
        // The last line is the summary, the others are one for each radio.
        const size_t radios = c.lines.size() - 1;
        size_t asked = 0;
        // Counts the questions by searching on from just past the start of the last match; there
        // must be as many as radios tried.
        for (size_t at = 0;
             (at = r.err.find("connect the next radio and press Enter, or q to stop\n", at)) !=
             std::string::npos;
             ++at)
            ++asked;
        EXPECT_EQ(asked, radios);
        if (c.refuse_from == platform::FakeSerial::never) {
            // All the radios' bytes lie in one record, so three good writes make 210 bytes, the
            // same image three times over.
            std::vector<uint8_t> all;
            for (size_t i = 0; i < radios; ++i)
                all.insert(all.end(), file.begin(), file.begin() + 70);
            EXPECT_EQ(radio.sent_bytes(), all);
        }
    }
}

// A wait gives up at its deadline only where the clock can count to it.
TEST(WaitDeadline, BeyondWhatTheClockCountsThereIsNone) {
    platform::ManualClock clock;
    platform::set_clock(&clock);
    const int64_t start = clock.now_us();
    const struct {
        std::optional<double> seconds;
        int64_t clock_at;
        std::optional<int64_t> deadline;
    } cases[] = {
        {std::nullopt, start, std::nullopt},
        {1.5, start, start + 1'500'000},
        {0, start, start},
        {9.2e12, start, start + int64_t(9.2e18)},
        {9.3e12, start, std::nullopt},
        {1e300, start, std::nullopt},
        // Within the clock's range from zero, past it from now.
        {2.0, INT64_MAX - 1'000'000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : "none");
        // Moves the clock by nothing in all but the last case, which takes it to 1 s short of its
        // end, where a wait of 2 s no longer fits.
        clock.advance_us(c.clock_at - clock.now_us());
        EXPECT_EQ(wait_deadline(Wait{c.seconds, ""}), c.deadline);
    }
    // The clock is a local variable, so the platform must let go of it before the test returns.
    platform::set_clock(nullptr);
}

} // namespace
