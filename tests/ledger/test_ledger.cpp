/*
 * Tests the ledger, a SQLite file whose records each carry the hash of the one before, through the
 * library's own calls and, from outside, the sqlite3 program and a Python script. The fixture
 * gives a test its own path; fill() writes pairs of begun and result records there, all() opens
 * the file again to read them back, and check_chain() judges what was read. Tests that tamper,
 * lock or fork share only that path, so what they see has been through the file.
 */
#include "ledger/ledger.h"
#include "ledger/record.h"
#include "ledger/transfer_records.h"
#include "support/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// A file that cannot be opened reads as empty, because the iterator of a failed stream equals the
// end iterator at once.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The output of a shell command.
std::string shell(const std::string& command) {
    std::string out;
    // The exit status is not passed on, so callers add 2>&1 and compare the text: an error message
    // then shows up as a mismatch.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A begun record that varies with n: sample(5) is for /dev/ttyUSB2 (5 % 3) and tag FB01 (5 % 4).
Record sample(int n) {
    TransferLabel label{"rq540",
                        "9.9",
                        "/dev/ttyUSB" + std::to_string(n % 3),
                        action_write,
                        "FB0" + std::to_string(n % 4),
                        "",
                        "plan.ch"};
    Record r = begun_record(label);
    r.file_sha256 = std::string(64, 'a');
    return r;
}

class LedgerTest : public ::testing::Test {
  protected:
    std::unique_ptr<Ledger> open(int busy_ms = ledger_busy_ms) {
        std::string why;
        auto ledger = Ledger::open(path, why, false, busy_ms);
        EXPECT_TRUE(ledger) << why;
        return ledger;
    }
    // Opens the ledger anew on each call, so the records are what the file holds at that moment,
    // not what an open Ledger remembers.
    std::vector<Record> all() {
        std::string why;
        auto ledger = Ledger::open_existing(path, why);
        EXPECT_TRUE(ledger) << why;
        std::vector<Record> records;
        if (ledger) {
            EXPECT_EQ(ledger->read_all(records), "");
        }
        return records;
    }
    // A begun record and its result, `n` times.
    void fill(int n) {
        auto ledger = open();
        for (int i = 0; i < n; ++i) {
            Record begun = sample(i);
            // The begun record must be appended first: that gives it the id which result_record()
            // carries over as the result's `begun`.
            ASSERT_EQ(ledger->append(begun), "");
            Record result = result_record(begun);
            // Odd rounds fail and even ones succeed, so fill(3) leaves one failed transfer,
            // records 3 and 4, between two that are done.
            result.outcome = i % 2 ? outcome_failed : outcome_done;
            result.reason = i % 2 ? "NOT CONNECTED" : "";
            result.image.assign(70, uint8_t(i));
            ASSERT_EQ(ledger->append(result), "");
        }
    }

    // Must stay above `path`, whose initializer calls it: members are built in the order they are
    // declared.
    test::TempDir dir;
    std::string path = dir.file("ledger.sqlite");
};

TEST_F(LedgerTest, RecordsComeBackAsWrittenChainedInTimeOrder) {
    fill(3);
    const std::vector<Record> records = all();
    ASSERT_EQ(records.size(), 6u);
    std::string prev = genesis_hash;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.id, int64_t(i + 1));
        EXPECT_EQ(r.prev_hash, prev);
        // Hashed again from the fields as read, so a hashed field that came back altered would
        // show here.
        EXPECT_EQ(r.hash, record_hash(r));
        EXPECT_THAT(
            r.time,
            ::testing::MatchesRegex(
                R"(20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9][0-9][0-9]Z)"));
        // The times have a fixed width with the largest unit first, so comparing the strings
        // compares the times. Equal ones are allowed, as two records can fall in the same
        // millisecond.
        if (i > 0) {
            EXPECT_GE(r.time, records[i - 1].time);
        }
        prev = r.hash;
    }
    // The result of round i = 1: its id is 4, it points back at begun record 3, and its image is
    // 70 bytes of 1.
    const Record& result = records[3];
    EXPECT_EQ(result.kind, record_result);
    EXPECT_EQ(result.begun, 3);
    EXPECT_EQ(result.outcome, outcome_failed);
    EXPECT_EQ(result.reason, "NOT CONNECTED");
    EXPECT_EQ(result.image, std::vector<uint8_t>(70, 1));
    EXPECT_EQ(result.program, "rq540");
    EXPECT_EQ(result.tag, "FB01");
    EXPECT_EQ(result.file, "plan.ch");
    EXPECT_FALSE(result.user.empty());
    EXPECT_TRUE(check_chain(records).whole);

    const auto transfers = transfers_of(records);
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[1].outcome(), outcome_failed);
}

// Several records in one transaction follow the chain as one at a time do.
TEST_F(LedgerTest, RecordsAppendedTogetherAreChainedInTheirOrder) {
    fill(1);
    std::vector<Record> batch = {sample(5), sample(6), sample(7)};
    // These point into `batch`, which must not grow from here on. append_all() fills in id and
    // hash through them, which the checks below read.
    std::vector<Record*> given;
    for (Record& r : batch)
        given.push_back(&r);
    ASSERT_EQ(open()->append_all(given), "");
    const std::vector<Record> records = all();
    ASSERT_EQ(records.size(), 5u);
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        // fill(1) has used ids 1 and 2, so batch[0] gets id 3 and comes back as records[2].
        EXPECT_EQ(batch[i].id, int64_t(i + 3));
        EXPECT_EQ(records[i + 2].hash, batch[i].hash);
        EXPECT_EQ(records[i + 2].device, batch[i].device);
        EXPECT_EQ(records[i + 2].prev_hash, records[i + 1].hash);
    }
    EXPECT_TRUE(check_chain(records).whole);
}

// Another program can check the chain from the man page's definition alone:
// this one is written in Python, on its own SQLite and hash.
TEST_F(LedgerTest, TheChainIsTheOneTheManPageDefines) {
    fill(2);
    // A begun record with no result after it; as the last one written, its hash is the head the
    // script must print.
    Record cut_off = sample(7);
    ASSERT_EQ(open()->append(cut_off), "");
    // Each value goes into the hash behind its length in four big-endian bytes, so "ab", "c" and
    // "a", "bc" give different data. Numbers are hashed as decimal text and blobs as they are.
    // prev_hash comes first, then the fields in the order listed; the stored hash, row[1], is left
    // out.
    const std::string checker = R"(
import hashlib, sqlite3, sys
fields = ["id", "time", "kind", "begun", "program", "version", "user", "device",
          "device_id", "action", "outcome", "reason", "image", "file", "file_sha256",
          "backup", "tag", "roster"]
db = sqlite3.connect(sys.argv[1])
prev = "0" * 64
for row in db.execute("SELECT prev_hash, hash, " + ", ".join(fields) + " FROM records ORDER BY id"):
    data = b""
    for value in (row[0],) + row[2:]:
        raw = value if isinstance(value, bytes) else str(value).encode()
        data += len(raw).to_bytes(4, "big") + raw
    assert row[0] == prev, "prev"
    assert hashlib.sha256(data).hexdigest() == row[1], "hash"
    prev = row[1]
print("whole", prev)
)";
    // The unnamed stream closes at the end of the statement, so the script is fully on disk before
    // Python starts.
    std::ofstream(dir.file("check.py")) << checker;
    EXPECT_EQ(shell("python3 check.py " + path + " 2>&1"), "whole " + cut_off.hash + "\n");
}

TEST_F(LedgerTest, CheckNamesTheFirstRecordThatDoesNotFit) {
    struct Case {
        const char* what;
        const char* sql; // by the sqlite3 program
        bool whole;
        int64_t first_bad;
        const char* problem;
    };
    // A removed record is noticed at its successor: without record 3, record 4 names a hash that
    // is no longer before it. The swap goes through negative ids so that no two rows share one at
    // any time; then 5 - 2 = 3 and 5 - 3 = 2. It counts as "changed" because the id is part of
    // what is hashed.
    const Case cases[] = {
        {"whole", "", true, 0, ""},
        {"a field changed", "UPDATE records SET reason='x' WHERE id=2", false, 2, "changed"},
        {"an image changed", "UPDATE records SET image=zeroblob(70) WHERE id=4", false, 4,
         "changed"},
        {"a record removed from the middle", "DELETE FROM records WHERE id=3", false, 4,
         "removed or inserted"},
        {"the first record removed", "DELETE FROM records WHERE id=1", false, 2, "removed"},
        {"records swapped",
         "UPDATE records SET id=-id WHERE id IN (2,3); "
         "UPDATE records SET id=5+id WHERE id IN (-2,-3)",
         false, 2, "changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new file, so the ids run from 1 to 6 again.
        std::filesystem::remove(path);
        fill(3);
        if (*c.sql) {
            ASSERT_EQ(shell(std::string("sqlite3 ") + path + " \"" + c.sql + "\" 2>&1"), "");
        }
        const ChainCheck found = check_chain(all());
        EXPECT_EQ(found.whole, c.whole);
        EXPECT_EQ(found.first_bad, c.first_bad);
        EXPECT_THAT(found.problem, HasSubstr(c.problem));
        // The head is the last record's hash even when the chain is broken before it.
        EXPECT_EQ(found.head, all().back().hash);
    }
}

// Eight programs at once, each writing its records: all are there, in time
// order, each on the one before.
TEST_F(LedgerTest, EightProgramsAtOnceAllGetTheirRecordsIn) {
    constexpr int programs = 8, each = 25;
    // Creates the file before the forks, so the children compete over appending only. The ledger
    // is closed again at once, since an SQLite connection must not be carried across a fork.
    open();
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string why;
            auto ledger = Ledger::open(path, why);
            bool ok = bool(ledger);
            for (int i = 0; ok && i < each; ++i) {
                Record r = sample(p);
                // Marks each record with its program and round, such as "3/17", so the set below
                // has 200 entries only if none was lost or doubled.
                r.roster = std::to_string(p) + "/" + std::to_string(i);
                ok = ledger->append(r).empty();
            }
            // Leaves without the destructors and test reporting that belong to the parent; the
            // exit status alone carries the outcome.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<Record> records = all();
    ASSERT_EQ(records.size(), size_t(programs * each));
    std::set<std::string> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        seen.insert(records[i].roster);
        if (i > 0) {
            EXPECT_GE(records[i].time, records[i - 1].time);
        }
    }
    EXPECT_EQ(seen.size(), size_t(programs * each));
    EXPECT_TRUE(check_chain(records).whole) << check_chain(records).problem;
}

// A ledger that cannot be written is refused with the reason before SQLite
// can hang on it or change it.
TEST_F(LedgerTest, WhatCannotBeWrittenIsRefusedWithItsReason) {
    // Carries an application id and a records table, so that its user_version of 2 is what it is
    // refused for; other.sqlite has a table but no such id.
    const std::string newer = dir.file("newer.sqlite");
    ASSERT_EQ(shell("sqlite3 " + newer +
                    " 'CREATE TABLE records (id INTEGER PRIMARY KEY); PRAGMA "
                    "application_id=1413568049; PRAGMA user_version=2' 2>&1"),
              "");
    const std::string other = dir.file("other.sqlite");
    ASSERT_EQ(shell("sqlite3 " + other + " 'CREATE TABLE t (x)' 2>&1"), "");
    std::filesystem::create_directory(dir.file("a-directory"));
    // Opening a fifo for reading can block until a writer comes, so this case would hang if the
    // kind of file were not looked at first.
    ASSERT_EQ(mkfifo(dir.file("a-fifo").c_str(), 0600), 0);
    std::ofstream(dir.file("text.sqlite")) << "radio plans, not a database, long enough to "
                                              "be looked at by SQLite as its header....";
    const struct {
        std::string path, reason;
    } cases[] = {
        {dir.file("a-directory"), "a directory"},    {dir.file("a-fifo"), "not a regular file"},
        {dir.file("text.sqlite"), "not a database"}, {other, "not a ledger"},
        {newer, "newer version (ledger version 2"},
        {dir.file("no-such-directory/ledger.sqlite"), "no such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Stays empty for the directory, the fifo and the missing path, which have no contents to
        // compare.
        const std::string before = std::filesystem::is_regular_file(c.path) ? slurp(c.path) : "";
        std::string why;
        EXPECT_FALSE(Ledger::open(c.path, why));
        EXPECT_THAT(why, HasSubstr(c.reason));
        if (!before.empty()) {
            EXPECT_EQ(slurp(c.path), before) << "never changed";
        }
        EXPECT_FALSE(std::filesystem::exists(c.path + "-wal"));
    }
}

TEST_F(LedgerTest, AReadOnlyLedgerIsRefused) {
    fill(1);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Lets any user enter the directory, so the refusal comes from the file's own mode and not
    // from a path that cannot be reached.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // Root writes whatever the mode says; the look is taken as nobody.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only the child gives up root, which it could not take back. Status 2 means that failed,
        // 1 that the ledger gave the wrong answer.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        std::string why;
        const bool refused = !Ledger::open(path, why) && why == "read-only";
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

// A ledger held by another program longer than the time-out: refused at
// open, and a record that cannot get in is not written at all.
TEST_F(LedgerTest, ALedgerLockedPastTheTimeOutTakesNoRecord) {
    // Opened before the lock is taken, so that append() is what meets it; the second open below
    // meets it on its own. 200 ms keeps both waits short.
    auto ledger = open(200);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // Takes the write lock at once, without having to write anything.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Record r = sample(1);
    EXPECT_THAT(ledger->append(r), HasSubstr("locked by another program for longer than"));
    std::string why;
    EXPECT_FALSE(Ledger::open(path, why, false, 200));
    EXPECT_THAT(why, HasSubstr("locked"));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(all().empty());
    // The same ledger and record go in once the lock is gone: a failed append leaves both fit for
    // another try.
    EXPECT_EQ(ledger->append(r), "");
    EXPECT_EQ(all().size(), 1u);
}

// The longest good tag has 32 characters, 26 letters and 6 digits; the bad one with a 7th digit is
// just past the limit.
TEST(Tags, AreShortAndSafeInFileNames) {
    for (const char* good : {"FB07", "a", "radio-12_b.3", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"})
        EXPECT_TRUE(valid_tag(good)) << good;
    for (const char* bad :
         {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "a/b", "a b", "caf\xc3\xa9", "a\x1b", "a*"})
        EXPECT_FALSE(valid_tag(bad)) << bad;
}

} // namespace
