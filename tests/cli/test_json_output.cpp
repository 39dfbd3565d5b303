// --json: every line a command writes parses as one JSON object, with the
// fields the manual names and the status the command has without it.
#include "cli/json.h"
#include "cli_test.h"
#include "platform/fake_serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::channel;
using test::slurp;
using test::spit;
using ::testing::HasSubstr;

constexpr const char* device = "/dev/ttyUSB3";

// A control and bytes that are no UTF-8: what a file name may hold.
const std::string odd_name = "r\x1b[2J\xff\xfe.ch";
// odd_name byte by byte: r is 72, the escape 1b, and the two invalid bytes are ff and fe.
const std::string odd_hex = "721b5b324aff" "fe2e6368";

// UHF, split 5.0: CH-1 CTCSS 67.0 both ways, CH-2 DCS 023 with the
// transmitter inhibited, the rest empty.
test::Plan site() {
    // The tone numbers are places in a table, not tones: 1 is 67.0 for CTCSS and 023 for DCS. CH-2
    // keeps its 445.0 although it is inhibited, which the show and diff tests rely on.
    return {1,
            5.0,
            {channel(450.0125, 455.0125, tone_ctcss, 1, 1), channel(440.0, 445.0, tone_dcs, 1, 1, 1)}};
}

// Splits the output at its newlines and parses each piece; a piece that is no JSON throws and
// fails the test. After the loop, from stands just past the last newline, so a tail without one
// leaves from short of the size.
std::vector<Json> objects(const std::string& out) {
    std::vector<Json> found;
    size_t from = 0;
    for (size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
        found.push_back(Json::parse(out.substr(from, end - from)));
    EXPECT_EQ(from, out.size()) << "the output ends with a whole line";
    for (const Json& obj : found)
        EXPECT_TRUE(obj.is_object() && obj.contains("command")) << obj.dump();
    return found;
}

// Puts a FakeSerial of its own in place of the platform's port and makes two files with the same
// plan, one under an ordinary name and one under odd_name.
class JsonOutput : public test::CliTest {
  protected:
    JsonOutput() {
        radio.set_device(device);
        platform::set_serial(&radio);
        file = make_file("site.ch", site());
        make_file(odd_name, site());
    }
    // radio is a member and ends with the fixture, so the platform must not keep the pointer to
    // it.
    ~JsonOutput() override { platform::set_serial(nullptr); }

    // The command with --json: its objects, after checking that it exits as
    // it does without.
    std::vector<Json> both_ways(std::vector<std::string> args, int status) {
        // The command really runs twice, against the same files and the same radio. What the first
        // run leaves behind, such as a file it wrote, is there for the second, so a command that
        // refuses to replace a file needs --force here.
        const test::Result text = run(args);
        EXPECT_EQ(text.status, status) << text.err;
        args.push_back("--json");
        const test::Result json = run(args);
        EXPECT_EQ(json.status, status) << json.err;
        return objects(json.out);
    }

    platform::FakeSerial radio;
    // The contents of site.ch, not its name. Bytes 0 to 68 add up to byte 69, modulo 256, and
    // these 70 bytes are the image a radio sends or takes.
    std::string file;
};

// Each file command on a sound file, a file whose name needs its bytes in
// hex beside it, and one that does not exist: an object a file, in order.
TEST_F(JsonOutput, FileCommandsAnswerForEachFile) {
    // One missing file makes the whole run end in exit_file, yet the files before it are still
    // answered in full. For diff, "from" is the file being compared, not the one given to
    // --against.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* name_key; // where the file's name stands
    } cases[] = {
        {{"show", "site.ch", odd_name, "gone.ch"}, exit_file, "file"},
        {{"check", "site.ch", odd_name, "gone.ch"}, exit_file, "file"},
        {{"diff", "--against", "site.ch", "site.ch", odd_name, "gone.ch"}, exit_file, "from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::vector<Json> got = both_ways(c.args, c.status);
        ASSERT_EQ(got.size(), 3u);
        for (const Json& obj : got)
            EXPECT_EQ(obj["command"], c.args[0]);
        EXPECT_EQ(got[0][c.name_key], "site.ch");
        EXPECT_FALSE(got[0].contains(std::string(c.name_key) + "_hex"));
        EXPECT_EQ(got[1][c.name_key], "r\x1b[2J\xEF\xBF\xBD\xEF\xBF\xBD.ch");
        EXPECT_EQ(got[1][std::string(c.name_key) + "_hex"], odd_hex);
        EXPECT_FALSE(got[1].contains("error"));
        // The object of a file that could not be read uses "file" in all three commands, diff
        // included.
        EXPECT_EQ(got[2]["file"], "gone.ch");
        EXPECT_EQ(got[2]["error"], "does not exist");
    }
}

TEST_F(JsonOutput, ShowGivesThePlanAsNumbersAndTableValues) {
    const std::vector<Json> got = both_ways({"show", "site.ch"}, exit_ok);
    ASSERT_EQ(got.size(), 1u);
    const Json& show = got[0];
    EXPECT_EQ(show["faults"], Json::array());
    // Whole objects are compared here and below, so a key added, dropped or renamed fails the test
    // as well as a wrong value.
    EXPECT_EQ(show["hardware"], Json::parse(R"({"freq_band": "UHF", "prescaler": "1/64",
        "chan_step": "10.0,12.5KHZ", "if_mhz": 45.1, "local_offset": "LOWER", "ref_osc": "INT",
        "default_split_mhz": 5.0})"));
    // The plan gives two channels; the empty ones are listed too, with null for what they do not
    // have.
    ASSERT_EQ(show["channels"].size(), 6u);
    // CTCSS tones are numbers, but DCS codes are strings, as a number would lose the leading zero
    // of 023.
    EXPECT_EQ(show["channels"][0], Json::parse(R"({"channel": 1, "in_use": true,
        "rx_mhz": 450.0125, "tx_mhz": 455.0125, "tx_inhibit": false, "decoder_ctcss": 67.0,
        "decoder_dcs": null, "encoder_ctcss": 67.0, "encoder_dcs": null})"));
    // An inhibited channel still shows the transmit frequency the file holds, with the inhibit as
    // a separate flag.
    EXPECT_EQ(show["channels"][1], Json::parse(R"({"channel": 2, "in_use": true,
        "rx_mhz": 440.0, "tx_mhz": 445.0, "tx_inhibit": true, "decoder_ctcss": null,
        "decoder_dcs": "023", "encoder_ctcss": null, "encoder_dcs": "023"})"));
    EXPECT_EQ(show["channels"][5], Json::parse(R"({"channel": 6, "in_use": false,
        "rx_mhz": null, "tx_mhz": null, "tx_inhibit": false, "decoder_ctcss": null,
        "decoder_dcs": null, "encoder_ctcss": null, "encoder_dcs": null})"));
}

TEST_F(JsonOutput, CheckAndShowNameFaultsByKind) {
    std::string bad = file;
    // Byte 69 is the sum. Raising it alone leaves the plan intact, so exactly one fault is
    // expected.
    ++bad[69];
    spit("bad.ch", bad);
    const std::vector<Json> checked = both_ways({"check", "bad.ch"}, exit_faults);
    ASSERT_EQ(checked.size(), 1u);
    ASSERT_EQ(checked[0]["faults"].size(), 1u);
    EXPECT_EQ(checked[0]["faults"][0]["kind"], "sum");
    EXPECT_THAT(checked[0]["faults"][0]["text"].get<std::string>(),
                HasSubstr("the sum is wrong"));

    // The same faults give exit_faults from check but exit_ok from show, which was asked to show
    // the file and did.
    const test::Result shown = run({"show", "--json", "bad.ch"});
    EXPECT_EQ(shown.status, exit_ok);
    EXPECT_EQ(shown.err, "") << "the faults are in the object";
    EXPECT_EQ(objects(shown.out).at(0)["faults"], checked[0]["faults"]);
}

TEST_F(JsonOutput, DiffGivesFieldBeforeAndAfter) {
    test::Plan other = site();
    other.channels[0].rx_freq = 451.0;
    // Lifting the inhibit brings out the 445.0 the plan held all along, hence "inhibited" before
    // and 445.00000 after.
    other.channels[1].tx_inhibit = 0;
    make_file("other.ch", other);
    const std::vector<Json> got = both_ways({"diff", "site.ch", "other.ch"}, exit_faults);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["from"], "site.ch");
    EXPECT_EQ(got[0]["to"], "other.ch");
    // Frequencies are text with five decimals here, where show gives numbers. CH-1's transmit
    // frequency did not move with its receive frequency, so it is not listed.
    EXPECT_EQ(got[0]["differences"], Json::parse(R"([
        {"field": "CH-1 RX FREQ", "before": "450.01250", "after": "451.00000"},
        {"field": "CH-2 TX FREQ", "before": "inhibited", "after": "445.00000"}])"));
    // The name field differs between the two files as their names do; it goes into the notes and
    // does not count as a difference.
    EXPECT_EQ(got[0]["notes"], Json::parse(R"(["note: name field site.ch -> other.ch"])"));
}

TEST_F(JsonOutput, ImportCsvGivesItsNotesAndRefusals) {
    // A frequency that has to be moved earns a note and the file is still written; the faulty tone
    // further down refuses the whole import.
    spit("moved.csv", "Location,Frequency\n1,450.003\n");
    // --force is needed because both_ways runs the import twice and the second run finds new.ch
    // there.
    std::vector<Json> got =
        both_ways({"import-csv", "moved.csv", "new.ch", "--band", "uhf", "--force"}, exit_ok);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["csv"], "moved.csv");
    EXPECT_EQ(got[0]["file"], "new.ch");
    EXPECT_EQ(got[0]["written"], true);
    ASSERT_EQ(got[0]["notes"].size(), 1u);
    EXPECT_EQ(got[0]["notes"][0]["line"], 2);
    EXPECT_THAT(got[0]["notes"][0]["text"].get<std::string>(), HasSubstr("450.010000 MHz"));

    // 66.0 lies below 67.0, the first tone of the table. One refused row is enough to leave
    // nothing written.
    spit("bad.csv", "Location,Frequency,Tone,rToneFreq\n1,450.0,Tone,66.0\n");
    const test::Result refused =
        run({"import-csv", "--json", "bad.csv", "refused.ch", "--band", "uhf"});
    EXPECT_EQ(refused.status, exit_faults);
    EXPECT_EQ(refused.err, "");
    got = objects(refused.out);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["written"], false);
    EXPECT_EQ(got[0]["error"], "nothing written");
    ASSERT_EQ(got[0]["refused"].size(), 1u);
    EXPECT_EQ(got[0]["refused"][0]["line"], 2);
    EXPECT_FALSE(std::filesystem::exists("refused.ch"));

    // bad.csv would be refused with exit_faults, so exit_file shows that the existing target is
    // found first.
    const test::Result exists = run({"import-csv", "--json", "bad.csv", "site.ch"});
    EXPECT_EQ(exists.status, exit_file);
    EXPECT_EQ(objects(exists.out).at(0)["error"], "exists; give --force to replace it");
}

// The operator's prompts stay on standard error; the result is the object.
TEST_F(JsonOutput, ReadGivesTheFileOrTheError) {
    const std::vector<uint8_t> image(file.begin(), file.begin() + 70);
    radio.radio_sends(image, 300'000);
    test::Result r = run({"read", "--json", "--port", device, "-o", "got.ch"});
    EXPECT_EQ(r.status, exit_ok) << r.err;
    // The prompt is compared whole: with --json nothing else may appear on standard error.
    EXPECT_EQ(r.err, "Move CH selector from Ch 1 to Ch 2\n");
    EXPECT_EQ(objects(r.out).at(0), Json::parse(R"({"command": "read", "port": "/dev/ttyUSB3",
        "file": "got.ch", "split_mhz": 5.0, "backup": null})"));

    // With the sum one too high the image arrives complete but does not add up, which is a
    // transfer error and leaves no file.
    std::vector<uint8_t> damaged = image;
    ++damaged[69];
    // Assigning a new FakeSerial clears what the first read left, while the object stays at the
    // address given to set_serial.
    radio = platform::FakeSerial();
    radio.set_device(device);
    radio.radio_sends(damaged, 300'000);
    r = run({"read", "--json", "--port", device, "-o", "bad.ch", "--wait", "2"});
    EXPECT_EQ(r.status, exit_transfer);
    EXPECT_EQ(objects(r.out).at(0)["error"],
              "CHECKSUM ERROR: the image arrived damaged; nothing written");
    // The error belongs in the object alone and must not be repeated as a message on standard
    // error.
    EXPECT_EQ(r.err.find("rq540 read:"), std::string::npos) << r.err;
}

TEST_F(JsonOutput, WriteVerifyGivesTheDifferences) {
    std::vector<uint8_t> back(file.begin(), file.begin() + 70);
    // The sum below rises by one as this byte does, so the read-back is a sound image of a
    // different plan. Without that step the verify would meet a damaged image instead of a
    // difference.
    back[11] = 0x51; // CH-1 transmits on 455.1125
    back[69] = uint8_t(back[69] + 1);
    radio.radio_sends(back, 3'000'000);
    const test::Result r = run({"write", "--json", "--port", device, "--verify", "site.ch"});
    EXPECT_EQ(r.status, exit_faults) << r.err;
    const Json got = objects(r.out).at(0);
    EXPECT_EQ(got["file"], "site.ch");
    EXPECT_EQ(got["port"], device);
    EXPECT_EQ(got["faults"], Json::array());
    EXPECT_EQ(got["outcome"], "differs");
    EXPECT_EQ(got["differences"], Json::parse(R"([
        {"field": "CH-1 TX FREQ", "before": "455.01250", "after": "455.11250"}])"));
}

// A refused file names its faults in the object and nothing goes to the
// radio; sent with --force, the object names what loading changed.
TEST_F(JsonOutput, WriteRefusesAFaultyFileInTheObject) {
    std::string faulty = file;
    faulty[7] = char(0x99); // CH-1 receives outside the band
    // The sum is made anew so that the frequency is the one fault left, of kind "image" and not
    // "sum". Only the low byte is kept: a total of 0x1234 would be stored as 0x34.
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += uint8_t(faulty[i]);
    faulty[69] = char(sum);
    spit("faulty.ch", faulty);
    const std::vector<Json> got = both_ways({"write", "--port", device, "faulty.ch"}, exit_file);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["error"], "nothing sent; --force sends it as the full screen would load it");
    ASSERT_EQ(got[0]["faults"].size(), 1u);
    EXPECT_EQ(got[0]["faults"][0]["kind"], "image");
    // Both runs of both_ways used this radio, so neither of them sent a byte.
    EXPECT_TRUE(radio.sent_bytes().empty());

    // The same faults are reported as in the refusal, but with --force they no longer decide the
    // status.
    const test::Result forced = run({"write", "--json", "--force", "--port", device, "faulty.ch"});
    EXPECT_EQ(forced.status, exit_ok);
    EXPECT_EQ(forced.err, "") << "the faults are in the object";
    const Json sent = objects(forced.out).at(0);
    EXPECT_EQ(sent["outcome"], "written");
    EXPECT_EQ(sent["faults"], got[0]["faults"]);
    EXPECT_EQ(sent["loading_changes"], Json::parse(R"(["CH-1 receive frequency"])"));
}

// One object a radio as it is done, then the summary.
TEST_F(JsonOutput, RepeatGivesAnObjectARadioThenTheSummary) {
    // The first radio takes bytes 0 to 69 of the count. The second gets 30 more, 70 to 99, and is
    // refused at its byte 31, the number the error below names.
    radio.refuse_sends_from(100);
    // A fixed noon, in milliseconds, lets the time in the first object be compared exactly.
    platform_.clock.set_time_of_day_ms(12 * 3600 * 1000);
    // The first radio is written without waiting; the empty line then goes on to the second and q
    // ends the run.
    const test::Result r =
        run({"write", "--json", "--port", device, "--repeat", "site.ch"}, false, "\nq\n");
    // A failed radio within a repeat gives exit_faults for the run, where a single write that
    // fails gives exit_transfer.
    EXPECT_EQ(r.status, exit_faults);
    const std::vector<Json> got = objects(r.out);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["radio"], 1);
    EXPECT_EQ(got[0]["time"], "12:00:02");
    EXPECT_EQ(got[0]["outcome"], "written");
    EXPECT_EQ(got[1]["radio"], 2);
    EXPECT_EQ(got[1]["outcome"], "failed");
    EXPECT_EQ(got[1]["error"], "NOT CONNECTED: /dev/ttyUSB3: byte 31 of 70 could not be sent within "
                               "1 s; try rq540 doctor");
    EXPECT_EQ(got[2], Json::parse(R"({"command": "write", "port": "/dev/ttyUSB3",
        "file": "site.ch", "faults": [], "loading_changes": [], "radios": 2, "written": 1,
        "failed": 1})"));
}

TEST_F(JsonOutput, ProbeAnswersEachQuestionAsked) {
    // The object goes only as far as the questions could be asked. A port that does not open has
    // no answer on being a serial line or free, and one in use has none on its modem lines. In
    // both of those cases DSR is set to true, so the port fault alone decides.
    const struct {
        bool dsr;
        platform::PortFault fault;
        int status;
        const char* expected;
    } cases[] = {
        {true, platform::PortFault::none, exit_ok,
         R"({"command": "probe", "port": "/dev/ttyUSB3", "opens": true, "serial_line": true,
             "free": true, "modem_lines": {"dsr": true, "cts": false, "dcd": false},
             "dsr": true, "serves": true})"},
        {false, platform::PortFault::none, exit_transfer,
         R"({"command": "probe", "port": "/dev/ttyUSB3", "opens": true, "serial_line": true,
             "free": true, "modem_lines": {"dsr": false, "cts": false, "dcd": false},
             "dsr": false, "serves": false, "reason": "the lead does not return DSR"})"},
        {true, platform::PortFault::in_use, exit_transfer,
         R"({"command": "probe", "port": "/dev/ttyUSB3", "opens": true, "serial_line": true,
             "free": false, "serves": false,
             "reason": "/dev/ttyUSB3: in use by another program"})"},
        {true, platform::PortFault::no_device, exit_transfer,
         R"({"command": "probe", "port": "/dev/ttyUSB3", "opens": false, "serves": false,
             "reason": "/dev/ttyUSB3: no such device"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        radio = platform::FakeSerial();
        radio.set_device(device);
        radio.set_dsr(c.dsr);
        radio.set_open_fault(c.fault);
        const std::vector<Json> got = both_ways({"probe", "--port", device}, c.status);
        ASSERT_EQ(got.size(), 1u);
        // Comparing the whole object also proves that the questions not asked are absent, not null
        // or false.
        EXPECT_EQ(got[0], Json::parse(c.expected));
    }
}

} // namespace
