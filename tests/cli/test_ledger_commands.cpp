// The ledger as rq540 writes and reads it: the records of its transfers,
// log, log --check and receipt.
#include "cli/json.h"
#include "cli_test.h"
#include "ledger/ledger.h"
#include "ledger/transfer_records.h"
#include "platform/fake_serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::channel;
using test::slurp;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr const char* device = "/dev/ttyUSB7";

// Returns what the command prints. The exit status is dropped, so callers judge by the text,
// adding 2>&1 where an error message must show up in it.
std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Parses each line by itself and throws on one that is no JSON; the test of edited ledgers counts
// on that throw.
std::vector<nlohmann::json> parsed_lines(const std::string& out) {
    std::vector<nlohmann::json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    return objects;
}

std::string hex_of(const std::string& bytes) {
    return hex_text(bytes);
}

// Gives each test its own ledger file and runs real commands against a FakeSerial, so that the
// records under test are those the program wrote. A transfer takes two records, one when it begins
// and one for its result, which is where the record numbers in these tests come from.
class LedgerCommands : public test::CliTest {
  protected:
    LedgerCommands() {
        // The member initializer of ledger has run before this body, so the path is already set.
        setenv("TAVO_LEDGER", ledger.c_str(), 1);
        // With no backup directory named and the data directory moved into the test's own, the
        // tests stay out of the data of whoever runs them.
        unsetenv("TAVO_BACKUPS");
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        fresh_radio();
        // The plan the radio comes in with, and the one it leaves with.
        old_file = make_file("old.ch", {0, 0.0, {channel(146.52, 146.52), channel(147.0, 147.6)}});
        new_file = make_file("plan.ch", {0, 0.0, {channel(146.54, 146.54), channel(147.0, 147.6)}});
    }
    // The variable belongs to the process and would otherwise go on naming this test's directory
    // in later tests.
    ~LedgerCommands() override { unsetenv("XDG_DATA_HOME"); }

    // A new FakeSerial has no queued image, no refusal set and no opened device. An empty
    // opened_device after a command therefore speaks for that command alone.
    void fresh_radio() {
        radio = platform::FakeSerial();
        radio.set_device(device);
        platform::set_serial(&radio);
    }
    // Takes the contents of a file, not its name; the first 70 bytes are the image.
    static std::vector<uint8_t> image_of(const std::string& file) {
        return std::vector<uint8_t>(file.begin(), file.begin() + 70);
    }
    // A radio read, then written with the new plan and verified.
    void program_radio(const std::string& tag, const std::string& back) {
        // One call leaves three transfers and six records: the read is 1 and 2, the write 3 and 4,
        // the verify 5 and 6, when the ledger was empty. What the radio answers to the verify is
        // the back argument, which is how a test stages a mismatch.
        fresh_radio();
        radio.radio_sends(image_of(old_file), 300'000);
        // --force lets a second visit replace the in.ch of the first.
        const test::Result read =
            run({"read", "--port", device, "--radio", tag, "-o", "in.ch", "--force"});
        ASSERT_EQ(read.status, exit_ok) << read.err;
        fresh_radio();
        radio.radio_sends(image_of(back), 3'000'000);
        const test::Result write =
            run({"write", "--port", device, "--radio", tag, "--verify", "plan.ch"});
        // A read-back that differs ends in exit_faults although the bytes went out and came back.
        ASSERT_EQ(write.status, back == new_file ? exit_ok : exit_faults) << write.err;
    }
    std::vector<nlohmann::json> log_json(std::vector<std::string> filters = {}) {
        std::vector<std::string> args = {"log", "--json"};
        args.insert(args.end(), filters.begin(), filters.end());
        const test::Result r = run(args);
        EXPECT_EQ(r.status, exit_ok) << r.err;
        return parsed_lines(r.out);
    }

    platform::FakeSerial radio;
    std::string ledger = dir.file("ledger.sqlite");
    std::string old_file, new_file;
};

TEST_F(LedgerCommands, ReadWriteVerifyAndAFailedWriteAreRecordedWithTheirFields) {
    program_radio("FB07", new_file);
    fresh_radio();
    // The write breaks off after a few bytes, so it has begun in the ledger and must end there as
    // failed.
    radio.refuse_sends_from(5);
    EXPECT_EQ(run({"write", "--port", device, "--radio", "FB07", "plan.ch"}).status, exit_transfer);

    const auto log = log_json();
    ASSERT_EQ(log.size(), 4u);
    // The image of a verify is the plan it should find. Its backup is of kind "read", because what
    // is kept is the image read back. The failed write is expected to have its backup as well.
    const struct {
        const char* what;
        const char* outcome;
        const char* file;
        const std::string& image;
        const char* backup_kind;
    } expected[] = {
        {"read", "done", "in.ch", old_file, "read"},
        {"write", "done", "plan.ch", new_file, "write"},
        {"verify", "done", "plan.ch", new_file, "read"},
        {"write", "failed", "plan.ch", new_file, "write"},
    };
    for (size_t i = 0; i < log.size(); ++i) {
        const nlohmann::json& t = log[i];
        SCOPED_TRACE(t.dump());
        EXPECT_EQ(t["what"], expected[i].what);
        EXPECT_EQ(t["outcome"], expected[i].outcome);
        EXPECT_EQ(t["tag"], "FB07");
        EXPECT_EQ(t["port"], device);
        EXPECT_EQ(t["program"], "rq540");
        EXPECT_FALSE(t["user"].get<std::string>().empty());
        EXPECT_FALSE(t["version"].get<std::string>().empty());
        EXPECT_EQ(t["file"], expected[i].file);
        // sha256sum prints 64 hex digits and then the name, so the first 64 characters are the
        // digest.
        EXPECT_EQ(t["file_sha256"],
                  shell(std::string("sha256sum ") + expected[i].file).substr(0, 64));
        EXPECT_EQ(t["image"], hex_of(expected[i].image.substr(0, 70)));
        EXPECT_THAT(
            t["time"].get<std::string>(),
            MatchesRegex(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z)"));
        // The times have one fixed width, from year down to millisecond, so comparing them as text
        // compares them in time.
        EXPECT_GE(t["end_time"].get<std::string>(), t["time"].get<std::string>());
        const std::string backup = t["backup"];
        // The optional number before .ch allows for a second backup of the same kind, tag and port
        // within one second.
        EXPECT_THAT(backup,
                    MatchesRegex(std::string(R"(.*/[0-9]{8}-[0-9]{6}-)") + expected[i].backup_kind +
                                 R"(-FB07-ttyUSB7(-[0-9]+)?\.ch)"));
        EXPECT_EQ(slurp(backup).substr(0, 70), expected[i].image.substr(0, 70));
    }
    EXPECT_THAT(log[3]["reason"].get<std::string>(), HasSubstr("NOT CONNECTED"));
    EXPECT_EQ(log[0]["reason"], "");

    const test::Result text = run({"log"});
    // The numbers 1, 3, 5 and 7 are the records in which the transfers began; the even ones hold
    // the results. The lines of the raw string start at the margin because its newlines and spaces
    // are part of the pattern.
    EXPECT_THAT(text.out, MatchesRegex(R"(1  [0-9]{4}-[^ ]+Z  FB07  /dev/ttyUSB7  read  done  in\.ch
3  [^ ]+  FB07  /dev/ttyUSB7  write  done  plan\.ch
5  [^ ]+  FB07  /dev/ttyUSB7  verify  done  plan\.ch
7  [^ ]+  FB07  /dev/ttyUSB7  write  failed  plan\.ch  \(NOT CONNECTED[^
]*\)
)"));

    const test::Result check = run({"log", "--check"});
    EXPECT_EQ(check.status, exit_ok);
    // Four transfers make eight records. The hash log gives for a transfer is that of its result
    // record, so the last transfer's hash is the head of the chain.
    EXPECT_EQ(check.out, "The chain is whole: 8 records.\nHead hash: " +
                             log[3]["hash"].get<std::string>() + "\n");
}

// The chain, checked after the sqlite3 program has been at the ledger.
TEST_F(LedgerCommands, CheckFindsWhatWasChangedOrTakenOut) {
    program_radio("FB07", new_file);
    // The first case changes nothing and shows that the chain was whole to begin with. A changed
    // record is named itself; a deleted one shows in its successor, so taking out 4 is reported at
    // 5, which no longer follows 3.
    const struct {
        const char* sql;
        int status;
        const char* says;
    } cases[] = {
        {"", exit_ok, "The chain is whole: 6 records."},
        {"UPDATE records SET user='someone else' WHERE id=3", exit_faults,
         "Record 3 does not fit: it was changed"},
        {"DELETE FROM records WHERE id=4", exit_faults,
         "Record 5 does not fit: it does not follow record 3"},
    };
    const std::string whole = slurp(ledger);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Putting the whole ledger back first keeps the cases apart; otherwise the change to
        // record 3 would still be found in the case that deletes 4.
        test::spit(ledger, whole);
        if (*c.sql) {
            // sqlite3 prints nothing when such a statement succeeds, so any output is an error
            // message.
            ASSERT_EQ(shell("sqlite3 " + ledger + " \"" + c.sql + "\" 2>&1"), "");
        }
        const test::Result r = run({"log", "--check"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.out, HasSubstr(c.says));
        const test::Result json = run({"log", "--check", "--json"});
        EXPECT_EQ(json.status, c.status);
        EXPECT_EQ(nlohmann::json::parse(json.out)["whole"], c.status == exit_ok);
    }
}

TEST_F(LedgerCommands, AReceiptSaysWhatCameInWhatWentOutAndTheChanges) {
    program_radio("FB07", new_file);
    const test::Result r = run({"receipt", "FB07"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    // The receipt must list the same changes as diff does between the two files, indented by two
    // spaces and without diff's notes.
    const std::string changes = run({"diff", "old.ch", "plan.ch"}).out;
    ASSERT_FALSE(changes.empty());
    std::string indented;
    std::istringstream lines(changes);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("note:")) indented += "  " + line + "\n";
    EXPECT_THAT(r.out, HasSubstr("Changes from before to after:\n" + indented));
    EXPECT_THAT(r.out, HasSubstr("Radio:      FB07\n"));
    EXPECT_THAT(r.out, HasSubstr("Port:       /dev/ttyUSB7\n"));
    EXPECT_THAT(r.out, HasSubstr("Data file:  plan.ch\n"));
    // Cut down to this one line first, so that the pattern has to match it from start to end.
    const std::string came_in = r.out.substr(r.out.find("Came in:"));
    EXPECT_THAT(
        came_in.substr(0, came_in.find('\n')),
        MatchesRegex(
            "Came in:    read [^ ]+ UTC \\(record 1\\), kept in [^ ]+-read-FB07-ttyUSB7\\.ch"));
    EXPECT_THAT(r.out, HasSubstr("Read-back:  matched"));
    const auto log = log_json();
    // The write is the second transfer: it began as record 3 and its result is record 4, which is
    // the one the receipt cites.
    EXPECT_THAT(
        r.out, HasSubstr("Record:     4\nHash:       " + log[1]["hash"].get<std::string>() + "\n"));

    const auto json = parsed_lines(run({"receipt", "FB07", "--json"}).out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["before"]["record"], 1);
    EXPECT_EQ(json[0]["read_back"]["outcome"], "done");
    EXPECT_EQ(json[0]["differences"][0],
              (nlohmann::json{
                  {"field", "CH-1 RX FREQ"}, {"before", "146.52000"}, {"after", "146.54000"}}));
    // The write can also be asked for by the number of its first record, 3, and gives the same
    // receipt to the byte.
    EXPECT_EQ(run({"receipt", "--record", "3"}).out, r.out);

    // A second visit whose read-back gives another plan.
    std::string other = new_file;
    other[9] = char(0x60); // CH-1 RX FREQ 146.56
    // The sum moves by as much as byte 9 did, modulo 256. The read-back is then a sound image of
    // another plan, and the verify finds a difference and not a damaged image.
    other[69] = char(uint8_t(other[69]) + 0x60 - uint8_t(new_file[9]));
    program_radio("FB07", other);
    // --all prints the receipts oldest first: the output begins with the first visit's receipt and
    // ends with the one that is given without --all, the latest.
    const test::Result all = run({"receipt", "FB07", "--all"});
    EXPECT_EQ(all.out.substr(0, r.out.size()), r.out);
    const test::Result last = run({"receipt", "FB07"});
    EXPECT_THAT(last.out, HasSubstr("Read-back:  differs"));
    EXPECT_EQ(all.out.substr(all.out.size() - last.out.size()), last.out);
}

TEST_F(LedgerCommands, ALedgerThatCannotBeWrittenStopsTheTransferBeforeItStarts) {
    std::filesystem::create_directory("a-directory");
    // Two hundred x are no SQLite header, so the file exists and can be opened but is no database.
    test::spit("not-a-database", std::string(200, 'x'));
    // Opening a FIFO with nobody at the other end can wait forever, so a program that simply
    // opened it would hang here instead of failing.
    ASSERT_EQ(mkfifo("a-fifo", 0600), 0);
    // A diff against a port is a transfer too, and is stopped like the read and the write.
    for (const char* path : {"a-directory", "not-a-database", "a-fifo"})
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"read", "--port", device, "-o", "x.ch"},
              {"write", "--port", device, "plan.ch"},
              {"diff", "--port", device, "plan.ch"}}) {
            SCOPED_TRACE(std::string(path) + " " + args[0]);
            setenv("TAVO_LEDGER", path, 1);
            fresh_radio();
            const test::Result r = run(args);
            EXPECT_EQ(r.status, exit_file);
            EXPECT_THAT(r.err,
                        HasSubstr(std::string("the ledger ") + path + " cannot be written: "));
            EXPECT_THAT(r.err, HasSubstr("TAVO_LEDGER=off"));
            EXPECT_EQ(radio.opened_device(), "") << "the port was opened";
        }
}

TEST_F(LedgerCommands, TagsAreCheckedAsUsage) {
    // A tag becomes part of a backup's file name, where a slash would name a directory. The
    // --repeat case gives one tag to a run of several radios, and the diff case names two files
    // and no port. The times fail on the value and not the form: month 13, 30 February, hour 25,
    // minute 60, second 61.
    const std::vector<std::vector<std::string>> cases = {
        {"read", "--port", device, "-o", "x.ch", "--radio", "a/b"},
        {"read", "--port", device, "-o", "x.ch", "--radio", std::string(33, 'A')},
        {"write", "--port", device, "--radio", "caf\xc3\xa9", "plan.ch"},
        {"write", "--port", device, "--radio", "FB07", "--repeat", "plan.ch"},
        {"diff", "--radio", "FB07", "old.ch", "plan.ch"},
        {"receipt", "a b"},
        {"log", "--since", "yesterday"},
        {"log", "--since", "2026-13-01"},
        {"log", "--since", "2026-02-30"},
        {"log", "--until", "2026-12-31T25:00"},
        {"log", "--until", "2026-12-31T17:60"},
        {"log", "--until", "2026-12-31T17:10:61"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args.back());
        EXPECT_EQ(run(args).status, exit_usage);
        EXPECT_EQ(radio.opened_device(), "");
    }
}

TEST_F(LedgerCommands, LogFiltersAndShowsTheUnfinished) {
    program_radio("FB01", new_file);
    fresh_radio();
    // The sum no longer fits, so this read fails after the radio has answered, and is logged as
    // failed.
    std::vector<uint8_t> bad = image_of(old_file);
    ++bad[69];
    radio.radio_sends(bad, 1000);
    EXPECT_EQ(run({"read", "--port", device, "--radio", "FB02", "-o", "y.ch"}).status,
              exit_transfer);
    // A transfer cut off before its result: only its begun record is there.
    {
        // The block closes the ledger again before the commands below open it.
        std::string why;
        auto cut = Ledger::open(ledger, why);
        ASSERT_TRUE(cut) << why;
        Record begun =
            begun_record({"rq540", "1", "/dev/ttyUSB9", action_write, "FB03", "", "z.ch"});
        ASSERT_EQ(cut->append(begun), "");
    }
    const auto what = [](const std::vector<nlohmann::json>& log) {
        std::string s;
        for (const auto& t : log)
            s += t["tag"].get<std::string>() + ":" + t["what"].get<std::string>() + ":" +
                 t["outcome"].get<std::string>() + " ";
        return s;
    };
    EXPECT_EQ(
        what(log_json()),
        "FB01:read:done FB01:write:done FB01:verify:done FB02:read:failed FB03:write:unfinished ");
    EXPECT_EQ(what(log_json({"--radio", "FB02"})), "FB02:read:failed ");
    // A transfer with no result counts as failed for this filter, since nothing says that it was
    // done.
    EXPECT_EQ(what(log_json({"--failed"})), "FB02:read:failed FB03:write:unfinished ");
    const std::string first = log_json()[0]["time"];
    const std::string last = log_json().back()["time"];
    // Both bounds include the moment they name: the last transfer's own time as --since still
    // finds it, and so does the first one's as --until.
    EXPECT_EQ(log_json({"--since", last}).size(), 1u);
    EXPECT_EQ(log_json({"--until", first}).size(), 1u);
    // The first ten characters are the date. A bare date as --until has to take in that whole day;
    // read as its midnight, it would leave out the transfers just made.
    EXPECT_EQ(log_json({"--since", first.substr(0, 10), "--until", last.substr(0, 10)}).size(), 5u);
    EXPECT_EQ(log_json({"--since", "2999-01-01"}).size(), 0u);
    EXPECT_THAT(run({"log"}).out, HasSubstr("  FB03  /dev/ttyUSB9  write  unfinished  z.ch\n"));
}

TEST_F(LedgerCommands, LogAndReceiptWithoutALedgerSaySo) {
    // A ledger file that does not exist is an error for these commands, not an empty log.
    for (const char* value : {"off", "missing.sqlite"}) {
        setenv("TAVO_LEDGER", value, 1);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"log"}, {"log", "--check"}, {"receipt", "FB07"}}) {
            SCOPED_TRACE(std::string(value) + " " + args.back());
            const test::Result r = run(args);
            EXPECT_EQ(r.status, exit_file);
            EXPECT_THAT(r.err,
                        HasSubstr(std::string(value) == "off" ? "the ledger is off"
                                                              : "missing.sqlite cannot be read"));
        }
    }
    // From here the ledger is readable, so the refusals are about what it holds: FB08 was never
    // written, and record 1 began a read.
    setenv("TAVO_LEDGER", ledger.c_str(), 1);
    program_radio("FB07", new_file);
    EXPECT_EQ(run({"receipt", "FB08"}).status, exit_file);
    EXPECT_EQ(run({"receipt", "--record", "1"}).status, exit_file) << "a read is no write";
}

// Names with control bytes and invalid UTF-8 stay valid JSON, with the
// exact bytes beside, and never reach the terminal raw.
TEST_F(LedgerCommands, OddFileNamesAreValidJsonAndPrintable) {
    const std::string odd = "in\x1b[2J\xff.ch";
    radio.radio_sends(image_of(old_file), 300'000);
    // The radio is the one the constructor made, as no command has used it yet.
    ASSERT_EQ(run({"read", "--port", device, "--radio", "FB07", "-o", odd}).status, exit_ok);
    const auto log = log_json();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["file_hex"], hex_of(odd));
    // The invalid byte becomes U+FFFD, while the escape is valid UTF-8 and comes back unchanged
    // from the JSON.
    EXPECT_EQ(log[0]["file"], "in\x1b[2J\xef\xbf\xbd.ch");
    EXPECT_THAT(run({"log"}).out, Not(HasSubstr("\x1b")));

    // The same for every text of a ledger someone has edited.
    ASSERT_EQ(shell("sqlite3 " + ledger +
                    " \"UPDATE records SET action=CAST(X'1b5b324aff' AS TEXT), "
                    "time=CAST(X'ff1b' AS TEXT), hash=CAST(X'1bff' AS TEXT)\" 2>&1"),
              "");
    // The edit put an escape and an invalid byte into the action, time and hash of the records.
    // The status is not checked, as the chain no longer holds; what matters is that no raw escape
    // is printed and that the JSON still parses.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"log"},
                                                 {"log", "--check"},
                                                 {"log", "--json"},
                                                 {"log", "--check", "--json"}}) {
        SCOPED_TRACE(args.back());
        const test::Result r = run(args);
        EXPECT_THAT(r.out, Not(HasSubstr("\x1b")));
        if (args.back() == "--json") {
            EXPECT_NO_THROW(parsed_lines(r.out));
        }
    }
}

} // namespace
