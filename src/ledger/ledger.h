// The ledger: every transfer of the programs, as records in an SQLite
// database. A record is written whole in one transaction or not at all
// (WAL, synchronous=FULL), and BEGIN IMMEDIATE gives the chain one writer at
// a time, so that several programs on several ports all get their records
// in, in time order, each record's hash over the one before.
#pragma once

#include "ledger/record.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

// The version of the ledger's tables this program writes; a ledger of a
// newer version is refused and never changed.
inline constexpr int ledger_version = 1;
// How long a record waits for another program's record to be written.
inline constexpr int ledger_busy_ms = 5000;

// Where the ledger is: TAVO_LEDGER names it, "off" (any case) turns it off,
// and without it it is ledger.sqlite in the program's data directory.
struct LedgerPlace {
    bool off = false;
    std::string path;        // empty when off or when there is no home
    bool is_default = false; // the data directory's, made when missing
};
LedgerPlace ledger_place();

class Ledger {
  public:
    // Opens the ledger for writing records, making it when absent (and, with
    // `make_dir`, the directory it goes in). nullptr when it cannot be
    // written, with `why`: not a regular file, not a database, read-only,
    // locked longer than the time-out, of a newer version.
    static std::unique_ptr<Ledger> open(const std::string& path, std::string& why,
                                        bool make_dir = false, int busy_ms = ledger_busy_ms);
    // Opens an existing ledger to read it; nothing is made or changed.
    static std::unique_ptr<Ledger> open_existing(const std::string& path, std::string& why,
                                                 int busy_ms = ledger_busy_ms);
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Appends `record` in one transaction, filling in its id, time, previous
    // hash and hash; the time is taken inside the transaction and never
    // before the last record's, so the ledger's order is time order. Empty
    // on success, else why not (nothing was written then).
    std::string append(Record& record);
    // Appends `records`, in their order, in one transaction: all or none.
    std::string append_all(std::span<Record* const> records);

    // Every record, oldest first; empty on success, else why not.
    std::string read_all(std::vector<Record>& records);

  private:
    Ledger(sqlite3* db, int busy_ms) : db_(db), busy_ms_(busy_ms) {}
    sqlite3* db_;
    int busy_ms_;
};

// What walking the chain found.
struct ChainCheck {
    bool whole = true;
    size_t records = 0;
    std::string head;      // the last record's hash; empty for an empty ledger
    int64_t first_bad = 0; // the first record that does not fit
    std::string problem;   // how it does not fit
};
ChainCheck check_chain(const std::vector<Record>& records);
