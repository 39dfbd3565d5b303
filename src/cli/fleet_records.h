// A fleet run's records in the ledger: every radio's read, write and
// read-back with its tag and the roster's path, and from them which tags of
// the roster are done, so that a run stopped anywhere is taken up again.
#pragma once

#include "cli/cli.h"
#include "cli/roster.h"
#include "ledger/ledger.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

// What the ledger holds of one roster's tags.
struct RosterState {
    std::set<std::string> done;                 // a verified write of the row's image now
    std::map<std::string, std::string> failed;  // the last radio's failure, for tags not done
    // A write or a read-back begun and never ended (a kill, a power loss):
    // its begun record, for a tag not done since.
    std::map<std::string, Record> cut_off;
};

// Done: the ledger holds, for this roster and tag, a write of the image
// (bytes 0 to 57) that the row now gives and, after it on the same port, a
// read-back that matched.
RosterState roster_state(const std::vector<Record>& records, const Roster& roster);

class FleetRecords {
  public:
    // Opens the ledger for writing; false, said on io.err, when it is off or
    // cannot be written. `records` gets what it holds.
    bool open(Io& io, std::vector<Record>& records);

    // The begun record of a transfer, naming the data file of the radio's
    // plan and the SHA-256 of its bytes; false, said, when it cannot be
    // written (then the transfer must not start).
    bool begin(Io& io, const std::string& device, const std::string& tag,
               const std::string& roster, const char* action, const std::string& file,
               const std::string& file_sha256, Record& begun);
    // Its result; false, said, when the record is missing.
    bool end(Io& io, const Record& begun, const char* outcome, const std::string& reason,
             std::span<const uint8_t> image, const std::string& backup);
    // begin and end may be called from several threads at once.

  private:
    // Appends `record`. While one transaction is written, the records given
    // meanwhile wait and go together into the next, one sync for them all.
    std::string append(Record& record);

    struct Waiting {
        Record* record = nullptr;
        bool written = false;
        std::string why;
    };
    std::string path_;
    std::unique_ptr<Ledger> ledger_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<Waiting*> waiting_;
    bool writing_ = false;
};

// The ledger's records to read, for --status; false, said, when there is
// no ledger to read. A ledger not yet made holds none.
bool read_fleet_records(Io& io, std::vector<Record>& records);
