/*
 * Writes a fleet run's transfers to the ledger and works out from its records which tags are done.
 * A transfer is recorded twice, by begin before it starts and by end with its result, so one that
 * was cut off shows as a begun record without an end. Both go through append, which gathers the
 * records of several threads into one ledger write. roster_state replays the records of earlier
 * runs and needs no open ledger.
 */
#include "cli/fleet_records.h"

#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/ledger_hook.h"
#include "ledger/transfer_records.h"
#include "text/printable.h"

#include <algorithm>

namespace {

constexpr const char* me = "fleet";

// The bytes of the plan: the hardware and the six channels, not the name,
// which carries the plan file's name, nor the sum.
constexpr size_t plan_bytes = hardware_bytes + channels_bytes;

// A recorded image shorter than the plan cannot be compared and counts as another plan. Bytes
// after the plan are ignored on both sides.
bool same_plan(const std::vector<uint8_t>& recorded, const Image& image) {
    return recorded.size() >= plan_bytes &&
           std::equal(image.begin(), image.begin() + plan_bytes, recorded.begin());
}

} // namespace

// Replays the records in the order given, which must be oldest first, since later ones override
// earlier ones. A good write of the row's present image on port A notes A in written_on; a good
// read-back on A then makes the tag done, while one on port B changes nothing. If the row's plan
// has been edited since, the old write no longer matches and the tag is to do again.
RosterState roster_state(const std::vector<Record>& records, const Roster& roster) {
    RosterState state;
    std::map<std::string, std::string> written_on; // tag -> device of its last good write
    std::map<int64_t, const Record*> begun_writes; // writes and read-backs, until ended
    for (const Record& r : records) {
        if (r.roster != roster.path || r.tag.empty()) continue;
        const RosterRow* row = roster.find(r.tag);
        if (!row) continue;
        if (r.kind == record_begun) {
            // Reads are left out, as a read that was cut off changes nothing in the radio. The map
            // points into records, which must outlive it; the entries that remain are copied into
            // the state at the end.
            if (r.action != action_read) begun_writes[r.id] = &r;
            continue;
        }
        begun_writes.erase(r.begun);
        if (r.outcome != outcome_done) {
            // A read that found no radio is no radio's failure.
            if (r.action == action_read) continue;
            state.failed[r.tag] = r.reason.empty() ? r.outcome : r.reason;
            written_on.erase(r.tag);
            // A write that failed may have left part of a plan in the radio.
            if (r.action == action_write) state.done.erase(r.tag);
            continue;
        }
        if (r.action == action_write) {
            if (same_plan(r.image, row->image))
                written_on[r.tag] = r.device;
            else
                written_on.erase(r.tag);
            // A new write voids the earlier verification, even when it carries the same image;
            // only its own read-back makes the tag done again.
            state.done.erase(r.tag);
        } else if (r.action == action_verify) {
            const auto w = written_on.find(r.tag);
            if (w != written_on.end() && w->second == r.device) {
                state.done.insert(r.tag);
                state.failed.erase(r.tag);
            }
        }
    }
    for (const auto& [id, r] : begun_writes)
        if (!state.done.count(r->tag)) state.cut_off[r->tag] = *r;
    return state;
}

// On failure ledger_ is left empty and the reason is said on io.err. Opening without being able to
// read counts as failure too, because the run could not tell which radios are done.
bool FleetRecords::open(Io& io, std::vector<Record>& records) {
    const LedgerPlace place = ledger_place();
    if (place.off) {
        complain(io, me) << "the ledger is off (TAVO_LEDGER=off), and a fleet run needs it to "
                            "know which radios are done; nothing was transferred\n";
        return false;
    }
    path_ = place.path;
    if (path_.empty()) {
        complain(io, me) << "no home directory to keep the ledger in (HOME and XDG_DATA_HOME "
                            "are unset); nothing was transferred (TAVO_LEDGER names one)\n";
        return false;
    }
    std::string why;
    ledger_ = Ledger::open(path_, why, place.is_default);
    if (ledger_) why = ledger_->read_all(records);
    if (ledger_ && why.empty()) return true;
    complain(io, me) << "the ledger " << printable(path_)
                     << " cannot be written: " << printable(why) << "; nothing was transferred\n";
    ledger_.reset();
    return false;
}

bool FleetRecords::begin(Io& io, const std::string& device, const std::string& tag,
                         const std::string& roster, const char* action, const std::string& file,
                         const std::string& file_sha256, Record& begun) {
    TransferLabel label;
    label.program = "rq540";
    label.version = TAVO_VERSION;
    label.device = device;
    label.action = action;
    label.tag = tag;
    label.roster = roster;
    label.file = file;
    begun = begun_record(label);
    begun.file_sha256 = file_sha256;
    // begun is filled in completely before this. The caller keeps it, since end derives the result
    // record from it.
    if (const std::string why = append(begun); !why.empty()) {
        complain(io, me) << "the ledger " << printable(path_)
                         << " cannot be written: " << printable(why) << "\n";
        return false;
    }
    return true;
}

bool FleetRecords::end(Io& io, const Record& begun, const char* outcome, const std::string& reason,
                       std::span<const uint8_t> image, const std::string& backup) {
    Record result = result_record(begun);
    result.outcome = outcome;
    result.reason = reason;
    result.image.assign(image.begin(), image.end());
    result.backup = backup;
    if (const std::string why = append(result); !why.empty()) {
        complain(io, me) << "the ledger's record of how the " << begun.action << " of " << begun.tag
                         << " ended is missing: " << printable(path_) << ": " << printable(why)
                         << "; record " << begun.id << " shows it unfinished\n";
        return false;
    }
    return true;
}

// The first thread to find no write in progress takes the whole waiting list and writes it; the
// others sleep until their record is marked. If A is writing when B and C arrive, both wait, and
// whichever wakes first then writes the two records together. Returns the reason of the failure,
// or an empty text.
std::string FleetRecords::append(Record& record) {
    std::unique_lock lock(mutex_);
    Waiting mine;
    mine.record = &record;
    waiting_.push_back(&mine);
    while (!mine.written) {
        if (writing_) {
            written_.wait(lock);
            continue;
        }
        writing_ = true;
        std::vector<Waiting*> batch;
        batch.swap(waiting_);
        lock.unlock();
        std::vector<Record*> records;
        for (Waiting* w : batch)
            records.push_back(w->record);
        // Written without the lock, so that other threads can queue records meanwhile; writing_
        // keeps a second batch from starting.
        const std::string why = ledger_->append_all(records);
        lock.lock();
        // The batch succeeds or fails as a whole, so its members share one reason. Each pointer is
        // to a local of a thread that cannot leave its loop before written is set here.
        for (Waiting* w : batch) {
            w->written = true;
            w->why = why;
        }
        writing_ = false;
        written_.notify_all();
    }
    return mine.why;
}

bool read_fleet_records(Io& io, std::vector<Record>& records) {
    const LedgerPlace place = ledger_place();
    if (place.off) {
        complain(io, me) << "the ledger is off (TAVO_LEDGER=off): no radio is known to be done\n";
        return false;
    }
    // Unlike for log and receipt, a ledger not yet made is one without records.
    if (!place.path.empty() && !path_exists(place.path)) return true;
    return read_ledger_at(io, me, place, records);
}
