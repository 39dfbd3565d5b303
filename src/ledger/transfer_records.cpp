/*
 * Builds the two records of a transfer and pairs them again when the ledger is read. The id that
 * the begun record was given links them, so that record must be appended before result_record
 * copies it.
 */
#include "ledger/transfer_records.h"

#include "platform/login.h"

#include <filesystem>
#include <map>
#include <system_error>

Record begun_record(const TransferLabel& label) {
    Record r;
    r.kind = record_begun;
    r.program = label.program;
    r.version = label.version;
    r.user = platform::login_name();
    r.device = label.device;
    r.device_id = serial_by_id(label.device);
    r.action = label.action;
    r.tag = label.tag;
    r.roster = label.roster;
    r.file = label.file;
    return r;
}

Record result_record(const Record& begun) {
    Record r = begun;
    r.kind = record_result;
    r.begun = begun.id;
    // These four belong to the begun record; the append fills in the result's own.
    r.id = 0;
    r.time.clear();
    r.prev_hash.clear();
    r.hash.clear();
    return r;
}

std::string serial_by_id(const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error) return "";
    for (fs::directory_iterator it("/dev/serial/by-id", error), end; !error && it != end;
         it.increment(error)) {
        // An error of its own, so that one dangling link is passed over and does not end the loop.
        std::error_code same;
        if (fs::canonical(it->path(), same) == target && !same) return it->path().string();
    }
    return "";
}

std::vector<Transfer> transfers_of(const std::vector<Record>& records) {
    std::vector<Transfer> transfers;
    std::map<int64_t, size_t> by_begun;
    for (const Record& r : records) {
        if (r.kind == record_begun) {
            by_begun[r.id] = transfers.size();
            transfers.push_back({r, std::nullopt});
        } else if (const auto it = by_begun.find(r.begun); it != by_begun.end()) {
            transfers[it->second].result = r;
        }
    }
    return transfers;
}
