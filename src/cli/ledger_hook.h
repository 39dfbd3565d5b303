// rq540's records of its transfers in the ledger. A command that transfers
// opens the ledger before the port, so that a ledger that cannot be written
// refuses the transfer before it starts; each transfer then writes its begun
// record before the first byte and its result after the last.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"
#include "ledger/ledger.h"
#include "ledger/transfer_records.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// --radio TAG from the options into `tag`; false when it is no tag.
bool parse_radio_tag(const Options& options, std::string& tag);

class CommandLedger {
  public:
    // The records will name `me` as the command, the device and the tag.
    CommandLedger(const char* me, const std::string& device, const std::string& tag);

    // Opens the ledger (nothing with TAVO_LEDGER=off). False, with the
    // refusal said on io.err, when it cannot be written.
    bool open(Io& io);
    // The data file the transfers read or write, and the SHA-256 of its bytes.
    void set_file(const std::string& path, const std::string& sha256);

    // The begun record of a transfer of `action`; false, said, when it
    // cannot be written (then the transfer must not start).
    bool begin(Io& io, const char* action);
    // The result of the transfer begun last; a missing record is said and
    // remembered for exit_status.
    void end(Io& io, const char* outcome, const std::string& reason, std::span<const uint8_t> image,
             const std::string& backup);

    // The command's exit status: exit_file when a result record is missing,
    // else `status`.
    int exit_status(int status) const { return missing_ ? int(exit_file) : status; }

  private:
    const char* me_;
    TransferLabel label_;
    std::string sha256_;
    std::string path_;
    std::unique_ptr<Ledger> ledger_;
    Record begun_;
    bool begun_open_ = false;
    bool missing_ = false;
};

// The ledger's records for log and receipt; false, with why said on io.err
// (off, missing, not a ledger), when there are none to read.
bool read_ledger(Io& io, const char* me, std::vector<Record>& records);
// The records of the ledger at `place`, which is not off: false, said, when
// there is no home to find it in or it cannot be read.
bool read_ledger_at(Io& io, const char* me, const LedgerPlace& place,
                    std::vector<Record>& records);

// SHA-256 of the file's bytes as it is now; empty when it cannot be read.
std::string file_sha256(const std::string& path);
