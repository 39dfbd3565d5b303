/*
 * Keeps records in an SQLite database as a hash chain, in which each record carries the hash of
 * the one before it. Opening refuses paths that are not regular files, then checks the database's
 * mark and version; only Ledger::open creates the table in an empty database. Appending takes the
 * write lock, reads the last row and links the new records to it, all in one transaction, so that
 * row stays the last until the commit. check_chain needs no database: it walks records in id
 * order, as read_all delivers them, and stops at the first break.
 */
#include "ledger/ledger.h"

#include "platform/data_home.h"
#include "platform/file_kind.h"
#include "platform/port_result.h"
#include "text/format.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// "TAV1": the ledger's mark in the database header, so that another
// program's database is not taken for one.
constexpr int application_id = 0x54415631;

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS records ("
    " id INTEGER PRIMARY KEY,"
    " time TEXT NOT NULL, kind TEXT NOT NULL, begun INTEGER NOT NULL,"
    " program TEXT NOT NULL, version TEXT NOT NULL, user TEXT NOT NULL,"
    " device TEXT NOT NULL, device_id TEXT NOT NULL, action TEXT NOT NULL,"
    " outcome TEXT NOT NULL, reason TEXT NOT NULL, image BLOB NOT NULL,"
    " file TEXT NOT NULL, file_sha256 TEXT NOT NULL, backup TEXT NOT NULL,"
    " tag TEXT NOT NULL, roster TEXT NOT NULL,"
    " prev_hash TEXT NOT NULL, hash TEXT NOT NULL)";

// append_all binds and record_at reads by position in this order, so a column moved here must move
// in both. A new one also needs a place in the schema and one more question mark in the INSERT.
constexpr const char* columns =
    "id, time, kind, begun, program, version, user, device, device_id, action, outcome, "
    "reason, image, file, file_sha256, backup, tag, roster, prev_hash, hash";

// The length is tested first, so the three characters looked at are all inside the string.
bool is_off(const char* value) {
    if (std::strlen(value) != 3) return false;
    return std::tolower(uint8_t(value[0])) == 'o' && std::tolower(uint8_t(value[1])) == 'f' &&
           std::tolower(uint8_t(value[2])) == 'f';
}

std::string seconds(int ms) {
    return formatted("%g s", ms / 1000.0);
}

// SQLite's words for a failure, made plain where the cause is known.
std::string sqlite_reason(sqlite3* db, int code, int busy_ms) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, which is SQLITE_BUSY.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "locked by another program for longer than " + seconds(busy_ms);
    case SQLITE_NOTADB:
        return "not a database";
    case SQLITE_READONLY:
        return "read-only";
    case SQLITE_CORRUPT:
        return "the database is damaged";
    case SQLITE_FULL:
        return "the disk is full";
    default:
        // sqlite3_errmsg speaks of the connection's most recent call, so the reason must be
        // fetched before anything else is run on `db`.
        return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
}

// One statement, stepped to its end; SQLITE_OK or the failure's code.
int exec(sqlite3* db, const char* sql) {
    // Several statements parted by semicolons are run in turn up to the first failure;
    // Ledger::open sets both marks in one call this way.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Owns a prepared statement and finalizes it on every way out of the scope. A failed prepare
// leaves a null statement, which finalizing ignores, so prepared() must be asked before get() is
// stepped.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepared() const { return code_; }
    sqlite3_stmt* get() { return s_; }

  private:
    sqlite3_stmt* s_ = nullptr;
    int code_;
};

// The integer the statement's one row holds; the code of a failure.
int query_int(sqlite3* db, const char* sql, int64_t& value) {
    Statement st(db, sql);
    if (st.prepared() != SQLITE_OK) return st.prepared();
    const int step = sqlite3_step(st.get());
    // SQLITE_DONE here means that no row came and `value` was not set, so it is turned into an
    // error.
    if (step != SQLITE_ROW) return step == SQLITE_DONE ? SQLITE_ERROR : step;
    value = sqlite3_column_int64(st.get(), 0);
    return SQLITE_OK;
}

// The length comes from SQLite and not from the first null byte, so a text with one inside comes
// back whole. It is asked for after the text, when it counts the bytes of that very form.
std::string text_at(sqlite3_stmt* s, int column) {
    const auto* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              size_t(sqlite3_column_bytes(s, column)))
                : std::string();
}

// `c` moves on by one for each field, so the lists of members below must keep the order of
// `columns`.
Record record_at(sqlite3_stmt* s) {
    Record r;
    int c = 0;
    r.id = sqlite3_column_int64(s, c++);
    r.time = text_at(s, c++);
    r.kind = text_at(s, c++);
    r.begun = sqlite3_column_int64(s, c++);
    for (std::string* text : {&r.program, &r.version, &r.user, &r.device, &r.device_id, &r.action,
                              &r.outcome, &r.reason})
        *text = text_at(s, c++);
    // For an empty blob SQLite gives a null pointer and a length of 0, which makes an empty range.
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(s, c));
    r.image.assign(blob, blob + sqlite3_column_bytes(s, c));
    ++c;
    for (std::string* text :
         {&r.file, &r.file_sha256, &r.backup, &r.tag, &r.roster, &r.prev_hash, &r.hash})
        *text = text_at(s, c++);
    return r;
}

// UTC now, to the millisecond.
std::string utc_now() {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[40];
    // Each part has a fixed width and the largest unit comes first, so comparing two such texts as
    // strings compares their times. append_all relies on this.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  int(time.subseconds().count()));
    return text;
}

// Refuses what SQLite must not be handed: a FIFO would hang it, a directory
// or a device is no ledger.
std::string refused_kind(const std::string& path, bool may_be_missing) {
    int error = 0;
    switch (platform::file_kind(path, error)) {
    case platform::FileKind::regular:
        return "";
    case platform::FileKind::missing:
        // Ledger::open may create the file, so a missing one is no obstacle there; open_existing
        // refuses it.
        return may_be_missing ? "" : "no such file";
    case platform::FileKind::directory:
        return "a directory, not a file";
    case platform::FileKind::other:
        return "not a regular file";
    case platform::FileKind::unknown:
        break;
    }
    return platform::error_words(error);
}

// Checks the ledger's mark and version; empty when this program may use it.
// `empty` is set for a database with no tables yet.
std::string check_version(sqlite3* db, int busy_ms, bool& empty) {
    int64_t id = 0, version = 0, tables = 0;
    int code = query_int(db, "SELECT count(*) FROM sqlite_master", tables);
    if (code == SQLITE_OK) code = query_int(db, "PRAGMA application_id", id);
    if (code == SQLITE_OK) code = query_int(db, "PRAGMA user_version", version);
    if (code != SQLITE_OK) return sqlite_reason(db, code, busy_ms);
    empty = tables == 0;
    // A database without tables need not carry the mark yet and would fail the next test.
    // Ledger::open goes on to fill it, while open_existing turns it down.
    if (empty) return "";
    if (id != application_id) return "a database, but not a ledger of these programs";
    if (version > ledger_version)
        return "written by a newer version (ledger version " + std::to_string(version) +
               "; this program knows " + std::to_string(ledger_version) + ")";
    return "";
}

} // namespace

// A non-empty TAVO_LEDGER decides alone: "off" in any case turns the ledger off, and anything else
// is the path as it stands, so a file called off has to be given as ./off. Without a data home,
// is_default is still set but no path is, so a caller must look at both.
LedgerPlace ledger_place() {
    LedgerPlace place;
    if (const char* named = std::getenv("TAVO_LEDGER"); named && *named) {
        if (is_off(named)) {
            place.off = true;
            return place;
        }
        place.path = named;
        return place;
    }
    const std::string home = platform::data_home();
    if (!home.empty()) place.path = home + "/ledger.sqlite";
    place.is_default = true;
    return place;
}

// Each failure returns null with the reason in `why`. From the moment the Ledger holds the
// connection, returning early also closes it.
std::unique_ptr<Ledger> Ledger::open(const std::string& path, std::string& why, bool make_dir,
                                     int busy_ms) {
    if (make_dir) {
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
        if (made) {
            why = "its directory cannot be made: " + platform::error_words(made.value());
            return nullptr;
        }
    }
    if (why = refused_kind(path, true); !why.empty()) return nullptr;
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before the code is looked at, because SQLite usually hands out a connection even
    // when opening fails, and that one must be closed too.
    std::unique_ptr<Ledger> ledger(new Ledger(db, busy_ms));
    if (code != SQLITE_OK) {
        // SQLITE_CANTOPEN says little by itself, so the system's own error is given when there is
        // one.
        const int error = db ? sqlite3_system_errno(db) : 0;
        why = code != SQLITE_CANTOPEN ? sqlite_reason(db, code, busy_ms)
              : error                 ? platform::error_words(error)
                                      : "cannot be opened";
        return nullptr;
    }
    sqlite3_busy_timeout(db, busy_ms);
    // SQLite opens a write-protected file read-only and still reports success, so this has to be
    // asked separately.
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "read-only";
        return nullptr;
    }
    bool empty = false;
    // This comes before the journal mode is set, since that is stored in the file: another
    // program's database must be refused unaltered.
    if (why = check_version(db, busy_ms, empty); !why.empty()) return nullptr;
    code = exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so that a committed record outlasts a power
    // cut. The setting belongs to the connection and is not stored in the file.
    if (code == SQLITE_OK) code = exec(db, "PRAGMA synchronous=FULL");
    if (code == SQLITE_OK) code = exec(db, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) {
        // Looked at again inside the transaction: another program may have
        // made the tables meanwhile.
        if (why = check_version(db, busy_ms, empty); !why.empty()) {
            exec(db, "ROLLBACK");
            return nullptr;
        }
        if (empty) {
            code = exec(db, schema);
            // Set in the same transaction as the table, so no other program can see the table
            // without its mark and take the file for a foreign database.
            const std::string marks = "PRAGMA application_id=" + std::to_string(application_id) +
                                      "; PRAGMA user_version=" + std::to_string(ledger_version);
            if (code == SQLITE_OK) code = exec(db, marks.c_str());
        }
        code = code == SQLITE_OK ? exec(db, "COMMIT") : code;
        // Needed after a failed COMMIT as well, which can leave the transaction open.
        if (code != SQLITE_OK) exec(db, "ROLLBACK");
    }
    if (code != SQLITE_OK) {
        why = sqlite_reason(db, code, busy_ms);
        return nullptr;
    }
    return ledger;
}

// Unlike Ledger::open, this creates no file, sets no journal mode and makes no tables; a database
// without tables is refused.
std::unique_ptr<Ledger> Ledger::open_existing(const std::string& path, std::string& why,
                                              int busy_ms) {
    if (why = refused_kind(path, false); !why.empty()) return nullptr;
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<Ledger> ledger(new Ledger(db, busy_ms));
    if (code != SQLITE_OK) {
        why = sqlite_reason(db, code, busy_ms);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busy_ms);
    bool empty = false;
    if (why = check_version(db, busy_ms, empty); !why.empty()) return nullptr;
    if (empty) {
        why = "holds no records";
        return nullptr;
    }
    return ledger;
}

Ledger::~Ledger() {
    // Closing null does nothing, but a connection with an unfinalized statement is not closed, so
    // every Statement must be gone before its Ledger.
    sqlite3_close(db_);
}

std::string Ledger::append(Record& record) {
    Record* one = &record;
    return append_all(std::span(&one, 1));
}

// Stores all the records or none. The id, time, prev_hash and hash are written into the caller's
// records on the way and are not taken back on failure, so they count only when the answer is
// empty.
std::string Ledger::append_all(std::span<Record* const> records) {
    const int busy_ms = busy_ms_;
    // IMMEDIATE takes the write lock before the last row is read, waiting for it up to the busy
    // timeout.
    int code = exec(db_, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return sqlite_reason(db_, code, busy_ms);
    const auto failed = [&](int why) {
        // Put into words before the ROLLBACK, which would replace the connection's message with
        // its own.
        const std::string reason = sqlite_reason(db_, why, busy_ms);
        exec(db_, "ROLLBACK");
        return reason;
    };
    int64_t last_id = 0;
    // An empty ledger leaves these as they are: its first record gets id 1 and genesis_hash as its
    // prev_hash.
    std::string last_hash = genesis_hash, last_time;
    {
        Statement last(db_, "SELECT id, hash, time FROM records ORDER BY id DESC LIMIT 1");
        if (last.prepared() != SQLITE_OK) return failed(last.prepared());
        code = sqlite3_step(last.get());
        if (code == SQLITE_ROW) {
            last_id = sqlite3_column_int64(last.get(), 0);
            last_hash = text_at(last.get(), 1);
            last_time = text_at(last.get(), 2);
        } else if (code != SQLITE_DONE) {
            return failed(code);
        }
    }
    Statement insert(db_, (std::string("INSERT INTO records (") + columns +
                           ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                              .c_str());
    if (insert.prepared() != SQLITE_OK) return failed(insert.prepared());
    for (Record* r : records) {
        Record& record = *r;
        // Ids run on by one without gaps, which check_chain counts on.
        record.id = ++last_id;
        // Time does not run backwards along the chain, even when the clock is set back: after a
        // record at 10:00:05.000, one appended at 10:00:03.000 the same day is also stamped
        // 10:00:05.000.
        record.time = std::max(utc_now(), last_time);
        record.prev_hash = last_hash;
        // Taken once the fields set above have their final values. Changing a field that the hash
        // covers after this point would make check_chain report the record.
        record.hash = record_hash(record);
        last_time = record.time;
        last_hash = record.hash;

        sqlite3_stmt* s = insert.get();
        // A statement that has been stepped takes no new values until it is reset; on the first
        // round this does nothing.
        sqlite3_reset(s);
        // Parameters are numbered from 1, whereas record_at counts its columns from 0.
        int c = 1;
        const auto bind_text = [&](const std::string& text) {
            sqlite3_bind_text(s, c++, text.data(), int(text.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int64(s, c++, record.id);
        bind_text(record.time);
        bind_text(record.kind);
        sqlite3_bind_int64(s, c++, record.begun);
        for (const std::string* text :
             {&record.program, &record.version, &record.user, &record.device, &record.device_id,
              &record.action, &record.outcome, &record.reason})
            bind_text(*text);
        // An empty blob is bound as a zero-length blob, never NULL.
        sqlite3_bind_blob(s, c++,
                          record.image.empty() ? "" : static_cast<const void*>(record.image.data()),
                          int(record.image.size()), SQLITE_TRANSIENT);
        for (const std::string* text : {&record.file, &record.file_sha256, &record.backup,
                                        &record.tag, &record.roster, &record.prev_hash, &record.hash})
            bind_text(*text);
        code = sqlite3_step(s);
        if (code != SQLITE_DONE) return failed(code);
    }
    code = exec(db_, "COMMIT");
    // A COMMIT that fails can leave the transaction open, and the next BEGIN would then be
    // refused, so this also goes through the rollback.
    if (code != SQLITE_OK) return failed(code);
    return "";
}

// Rows are added after what `records` already holds, and those read before a failure stay in it.
std::string Ledger::read_all(std::vector<Record>& records) {
    Statement all(db_, (std::string("SELECT ") + columns + " FROM records ORDER BY id").c_str());
    if (all.prepared() != SQLITE_OK) return sqlite_reason(db_, all.prepared(), busy_ms_);
    int code;
    while ((code = sqlite3_step(all.get())) == SQLITE_ROW)
        records.push_back(record_at(all.get()));
    return code == SQLITE_DONE ? "" : sqlite_reason(db_, code, busy_ms_);
}

// With ids 1, 2, 4 the loop expects 3 after record 2, so it reports record 4 as not following
// record 2. With 3 as the first id, next_id is still 1, and the records before it are reported as
// removed.
ChainCheck check_chain(const std::vector<Record>& records) {
    ChainCheck check;
    std::string prev = genesis_hash;
    int64_t next_id = 1;
    for (const Record& r : records) {
        std::string problem;
        // Tested before the link, so a record whose hash does not match is reported as changed
        // even when its id or prev_hash is off as well.
        if (record_hash(r) != r.hash)
            problem = "it was changed: its hash is not that of its fields";
        else if (r.id != next_id || r.prev_hash != prev)
            problem = next_id == 1 && r.id != 1
                          ? "the records before it were removed"
                          : "it does not follow record " + std::to_string(next_id - 1) +
                                ": a record was removed or inserted there";
        if (!problem.empty()) {
            check.whole = false;
            check.first_bad = r.id;
            check.problem = problem;
            break;
        }
        prev = r.hash;
        next_id = r.id + 1;
    }
    // Filled in for a broken chain too: the count and the head cover all the records given, not
    // just those before the break.
    check.records = records.size();
    if (!records.empty()) check.head = records.back().hash;
    return check;
}
