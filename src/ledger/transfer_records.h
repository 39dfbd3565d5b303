// The two records of one transfer: the begun record, written before the
// first byte is sent or awaited, and its result, so that a transfer cut off
// by a kill or a power loss shows as unfinished.
#pragma once

#include "ledger/record.h"

#include <optional>
#include <string>
#include <vector>

// What a transfer is, as the programs know it before it starts.
struct TransferLabel {
    std::string program, version; // "rq540", "2.12"
    std::string device;           // the port's device
    std::string action;           // action_read, action_write, action_verify
    std::string tag;              // the radio's, when one is given
    std::string roster;           // the roster a fleet run took the tag from
    std::string file;             // the data file, when it is known beforehand
};

// The begun record of the transfer, with the login name and the port's
// stable /dev/serial/by-id name filled in.
Record begun_record(const TransferLabel& label);

// The result record of `begun` (written): its fields, the kind and the
// begun record's id; the caller adds the outcome and what crossed.
Record result_record(const Record& begun);

// The /dev/serial/by-id name of `device`, the link there that leads to
// the same device; empty when there is none.
std::string serial_by_id(const std::string& device);

// A transfer as the ledger holds it: its begun record and, unless it was
// cut off, its result.
struct Transfer {
    Record begun;
    std::optional<Record> result;

    // outcome_done, outcome_differs, outcome_failed, or "unfinished".
    std::string outcome() const { return result ? result->outcome : "unfinished"; }
    // The record that says most: the result, else the begun record.
    const Record& last() const { return result ? *result : begun; }
};

// The transfers of the records, in the order they began.
std::vector<Transfer> transfers_of(const std::vector<Record>& records);
