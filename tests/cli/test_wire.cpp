/*
 * Runs reads and writes against a fake radio, checks that each leaves a record in the backup
 * directory, and checks what the wire command makes of such records as text and as JSON. The two
 * halves meet in the .wire file: one test prints the files that its own transfers left, others
 * write a file by hand so that the times in it are exact. The fixture redirects the data directory
 * and installs the fake port before each test, so both must be in place before the first run.
 */
#include "cli_test.h"

#include "cli/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::HasSubstr;

constexpr const char* device = "/dev/ttyUSB7";

// The environment and the installed serial port are global to the process, so the constructor sets
// them for each test and the destructor takes them back.
class Wire : public test::CliTest {
  protected:
    Wire() {
        // A value inherited from the shell that runs the tests could turn the records off, so it
        // is cleared first.
        unsetenv("TAVO_BACKUPS");
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        radio.set_device(device);
        platform::set_serial(&radio);
    }
    ~Wire() override {
        unsetenv("XDG_DATA_HOME");
        // The radio is a member and is destroyed right after this body; without the reset the
        // platform would keep a pointer to a dead object.
        platform::set_serial(nullptr);
    }

    // The records in the backup directory.
    std::vector<std::string> records() {
        std::vector<std::string> found;
        // Before the first transfer the directory may not exist, and directory_iterator would
        // throw on it, so a missing directory counts as no records.
        if (!std::filesystem::exists(dir.file("data/tavo/backups"))) return found;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("data/tavo/backups")))
            if (e.path().extension() == ".wire") found.push_back(e.path().string());
        return found;
    }

    platform::FakeSerial radio;
};

// A read, a write and a failed read, each kept and shown with its marks.
TEST_F(Wire, EveryTransferKeepsARecordShownWithItsMarkedGaps) {
    const std::string file = make_file("radio.ch", test::Plan{});
    const std::vector<uint8_t> sent(file.begin(), file.begin() + 70);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<void(platform::FakeSerial&)> radio_does;
        int status;
        std::vector<std::string> shown;
    } cases[] = {
        {"read",
         {"read", "--port", device, "-o", "got.ch", "--force"},
         [&](platform::FakeSerial& r) { r.radio_sends(sent, 1000); },
         exit_ok,
         {"       1.000       1.000  rx  ", "       2.146       1.146  rx  ",
          "outcome read: 70 bytes, the sum right\n0 gaps marked\n"}},
        {"write",
         {"write", "--port", device, "radio.ch"},
         [](platform::FakeSerial&) {},
         exit_ok,
         {"settings 9600 8N2\n", "lines DSR\n", "outcome written: 70 bytes sent\n0 gaps marked\n"}},
        {"failed read",
         {"read", "--port", device, "-o", "got.ch", "--force"},
         [&](platform::FakeSerial& r) {
             // Times are in microseconds: the first byte comes at 1.000 ms and the others 1.146 ms
             // apart, the 11 bits of an 8N2 byte at 9600 baud. Byte 40 is then at 1.000 + 39 x
             // 1.146 = 45.694 ms, and the 1 s time-out after it falls at 1045.694 ms, the row
             // expected below.
             r.radio_sends(sent, 1000);
             r.silent_after(40);
         },
         exit_transfer,
         {"    1045.694    1000.000  rx  -- timeout  << the program's 1 s time-out\n",
          "outcome CHECK THE LEAD IS CONNECTED TO /dev/ttyUSB7: no byte came for 1 s after byte "
          "40 of 70; try rq540 doctor\n1 gap marked\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning to the same object clears what the last case set up and keeps the address
        // given to set_serial valid. The device name is cleared with it and must be set again.
        radio = platform::FakeSerial();
        radio.set_device(device);
        c.radio_does(radio);
        // The cases share one backup directory and its listing has no fixed order, so the new
        // record is found by comparing the paths before and after the run.
        const std::vector<std::string> before = records();
        EXPECT_EQ(run(c.args).status, c.status);
        std::vector<std::string> added;
        for (const std::string& r : records())
            if (std::find(before.begin(), before.end(), r) == before.end()) added.push_back(r);
        ASSERT_EQ(added.size(), 1u);
        const std::string record = added[0];
        // Dropping the five characters of ".wire" gives the name shared with the backup. Only
        // transfers that succeed are held to having one.
        if (c.status == exit_ok) {
            EXPECT_TRUE(std::filesystem::exists(record.substr(0, record.size() - 5) + ".ch"))
                << "beside its backup";
        }
        const test::Result r = run({"wire", record});
        EXPECT_EQ(r.status, exit_ok) << r.err;
        EXPECT_THAT(r.out, HasSubstr("device /dev/ttyUSB7\n     time ms      gap ms  dir byte\n"));
        for (const std::string& line : c.shown)
            EXPECT_THAT(r.out, HasSubstr(line));
    }
}

// The radio's pacing as the program kept it: a byte sent before the lead-in
// second or within 20 ms of the one before is marked.
TEST_F(Wire, BrokenPacingIsMarked) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command reads it. The gaps are 999, 20.5, 15.5 and 20 ms: the first and third are too short,
    // and the last shows that exactly 20 ms is still allowed.
    std::ofstream("paced.wire") << "wire 1\ndevice /dev/ttyUSB0\n0 settings 9600 8N2\n"
                                   "999000 tx 55\n1019500 tx 45\n1035000 tx 10\n"
                                   "1055000 tx FF timeout\noutcome NOT CONNECTED\n";
    const test::Result r = run({"wire", "paced.wire"});
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_EQ(r.out, "device /dev/ttyUSB0\n"
                     "     time ms      gap ms  dir byte\n"
                     "       0.000              settings 9600 8N2\n"
                     "     999.000     999.000  tx  55  << under the radio's 1 s lead-in\n"
                     "    1019.500      20.500  tx  45\n"
                     "    1035.000      15.500  tx  10  << under the radio's 20 ms pacing\n"
                     "    1055.000      20.000  tx  FF timeout\n"
                     "outcome NOT CONNECTED\n"
                     "2 gaps marked\n");
}

// The same record as one object: the marks beside their events, and a
// record that cannot be read as an error.
TEST_F(Wire, JsonGivesTheEventsWithTheirMarks) {
    std::ofstream("paced.wire") << "wire 1\ndevice /dev/ttyUSB0\n0 settings 9600 8N2\n"
                                   "999000 tx 55\n1019500 tx 45\n1035000 tx 10\n"
                                   "1055000 tx FF timeout\noutcome NOT CONNECTED\n";
    const test::Result r = run({"wire", "--json", "paced.wire"});
    EXPECT_EQ(r.status, exit_ok);
    // Both sides are parsed, so spacing does not matter. The settings event has neither gap_ms nor
    // byte, while an event without a mark still carries the key as null.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"command": "wire", "file": "paced.wire",
        "device": "/dev/ttyUSB0", "events": [
          {"time_ms": 0.0, "kind": "settings", "words": ["9600 8N2"], "mark": null},
          {"time_ms": 999.0, "kind": "tx", "gap_ms": 999.0, "byte": "55", "words": [],
           "mark": "under the radio's 1 s lead-in"},
          {"time_ms": 1019.5, "kind": "tx", "gap_ms": 20.5, "byte": "45", "words": [],
           "mark": null},
          {"time_ms": 1035.0, "kind": "tx", "gap_ms": 15.5, "byte": "10", "words": [],
           "mark": "under the radio's 20 ms pacing"},
          {"time_ms": 1055.0, "kind": "tx", "gap_ms": 20.0, "byte": "FF",
           "words": ["timeout"], "mark": null}],
        "outcome": "NOT CONNECTED", "marked": 2})"));

    // With --json a failure is reported as an object on the standard output too, so a caller can
    // parse the answer either way.
    const test::Result missing = run({"wire", "--json", "missing.wire"});
    EXPECT_EQ(missing.status, exit_file);
    EXPECT_EQ(Json::parse(missing.out)["error"], "no such file");
}

TEST_F(Wire, WhatIsNoRecordIsRefused) {
    std::ofstream("not.wire") << "wire 1\n12 rx 4G\n";
    std::ofstream("other.wire") << "hello\n";
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"not.wire", "rq540 wire: not.wire: line 2: no byte in hexadecimal\n"},
        {"other.wire",
         "rq540 wire: other.wire: line 1: not a wire record (it starts with \"wire 1\")\n"},
        {"missing.wire", "rq540 wire: missing.wire: no such file\n"},
    };
    for (const auto& c : cases) {
        const test::Result r = run({"wire", c.file});
        EXPECT_EQ(r.status, exit_file);
        EXPECT_EQ(r.err, c.message);
    }
}

// Off with the backups, the records are not kept either.
TEST_F(Wire, NoRecordWithBackupsOff) {
    // The fixture's constructor unsets this again before the next test that uses it.
    setenv("TAVO_BACKUPS", "off", 1);
    make_file("radio.ch", test::Plan{});
    EXPECT_EQ(run({"write", "--port", device, "radio.ch"}).status, exit_ok);
    // Stricter than asking for no records: the directory itself must not have been made, though
    // the write succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/tavo/backups")));
}

} // namespace
