/*
 * Ties a transferring command to the ledger and reads the ledger back for the commands that report
 * on it. With the ledger off, open succeeds and leaves ledger_ null, which turns begin and end
 * into no-ops. Otherwise begin appends a record and keeps it in begun_, and end builds the
 * matching result from it, so the calls come in pairs after open. A failed open or begin stops the
 * command, while a failed end only sets missing_ for the exit status.
 */
#include "cli/ledger_hook.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "platform/dos.h"
#include "text/printable.h"

namespace {

constexpr const char* turn_off = "TAVO_LEDGER=off runs without it";

} // namespace

bool parse_radio_tag(const Options& options, std::string& tag) {
    const std::string* given = options.value("--radio");
    // No --radio counts as success and leaves `tag` as the caller had it. A malformed one is
    // stored in `tag` even though the result is false.
    if (!given) return true;
    tag = *given;
    return valid_tag(tag);
}

CommandLedger::CommandLedger(const char* me, const std::string& device, const std::string& tag)
    : me_(me) {
    label_.program = "rq540";
    label_.version = TAVO_VERSION;
    label_.device = device;
    label_.tag = tag;
}

bool CommandLedger::open(Io& io) {
    const LedgerPlace place = ledger_place();
    if (place.off) return true;
    path_ = place.path;
    if (path_.empty()) {
        complain(io, me_) << "no home directory to keep the ledger in (HOME and XDG_DATA_HOME "
                             "are unset); nothing was transferred (TAVO_LEDGER names one; "
                          << turn_off << ")\n";
        return false;
    }
    std::string why;
    ledger_ = Ledger::open(path_, why, place.is_default);
    if (ledger_) return true;
    complain(io, me_) << "the ledger " << printable(path_)
                      << " cannot be written: " << printable(why)
                      << "; nothing was transferred (" << turn_off << ")\n";
    return false;
}

void CommandLedger::set_file(const std::string& path, const std::string& sha256) {
    label_.file = path;
    sha256_ = sha256;
}

bool CommandLedger::begin(Io& io, const char* action) {
    // Cleared before anything can fail, so that after a failed append a call of end writes no
    // result for a transfer that has no begun record.
    begun_open_ = false;
    if (!ledger_) return true;
    label_.action = action;
    begun_ = begun_record(label_);
    begun_.file_sha256 = sha256_;
    if (const std::string why = ledger_->append(begun_); !why.empty()) {
        complain(io, me_) << "the ledger " << printable(path_)
                          << " cannot be written: " << printable(why)
                          << "; nothing was transferred (" << turn_off << ")\n";
        return false;
    }
    begun_open_ = true;
    return true;
}

void CommandLedger::end(Io& io, const char* outcome, const std::string& reason,
                        std::span<const uint8_t> image, const std::string& backup) {
    if (!ledger_ || !begun_open_) return;
    // Cleared before the append, so a second end for the same transfer writes nothing, even if
    // this one fails.
    begun_open_ = false;
    Record result = result_record(begun_);
    result.outcome = outcome;
    result.reason = reason;
    result.image.assign(image.begin(), image.end());
    result.backup = backup;
    // Taken from the label as it stands now, not from begun_: a set_file called between begin and
    // end shows in the result record.
    result.file = label_.file;
    result.file_sha256 = sha256_;
    if (const std::string why = ledger_->append(result); !why.empty()) {
        complain(io, me_) << "the ledger's record of how the " << begun_.action
                          << " ended is missing: " << printable(path_) << ": "
                          << printable(why) << "; record " << begun_.id
                          << " shows it unfinished\n";
        // The transfer is over by now and cannot be refused, so the loss is kept for exit_status;
        // a later successful end does not clear it.
        missing_ = true;
    }
}

bool read_ledger(Io& io, const char* me, std::vector<Record>& records) {
    const LedgerPlace place = ledger_place();
    if (place.off) {
        complain(io, me) << "the ledger is off (TAVO_LEDGER=off): there are no records\n";
        return false;
    }
    return read_ledger_at(io, me, place, records);
}

bool read_ledger_at(Io& io, const char* me, const LedgerPlace& place,
                    std::vector<Record>& records) {
    if (place.path.empty()) {
        complain(io, me) << "no home directory to find the ledger in (HOME and XDG_DATA_HOME "
                            "are unset); TAVO_LEDGER names it\n";
        return false;
    }
    std::string why;
    const auto ledger = Ledger::open_existing(place.path, why);
    // Reading is tried only on a ledger that opened, and `why` carries the reason of whichever
    // step failed to the one message below.
    if (ledger) why = ledger->read_all(records);
    if (!ledger || !why.empty()) {
        complain(io, me) << "the ledger " << printable(place.path)
                         << " cannot be read: " << printable(why) << "\n";
        return false;
    }
    return true;
}

std::string file_sha256(const std::string& path) {
    std::string bytes;
    constexpr size_t most = 1 << 16;
    // An empty string cannot be mistaken for a hash, since even a file of no bytes has a digest.
    if (platform::read_input(path.c_str(), most, bytes) != platform::Input::ok) return "";
    return sha256_hex(bytes.data(), bytes.size());
}
