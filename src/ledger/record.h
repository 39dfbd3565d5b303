// One record of the ledger, and the bytes its hash is taken over. The chain
// is what makes a changed, inserted or removed record show: each record's
// hash covers the previous record's hash and every field of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a record says of its transfer.
inline constexpr const char* record_begun = "begun";   // before the first byte
inline constexpr const char* record_result = "result"; // how it ended

// Outcomes of a result record.
inline constexpr const char* outcome_done = "done";
inline constexpr const char* outcome_differs = "differs"; // a read-back gave another plan
inline constexpr const char* outcome_failed = "failed";

// What was done.
inline constexpr const char* action_read = "read";
inline constexpr const char* action_write = "write";
inline constexpr const char* action_verify = "verify";

// The previous hash of the first record.
inline const std::string genesis_hash(64, '0');

struct Record {
    int64_t id = 0;             // 1, 2, ... in the order written
    std::string time;           // UTC, 2026-12-31T17:10:02.123Z
    std::string kind;           // record_begun or record_result
    int64_t begun = 0;          // a result: the id of its begun record
    std::string program;        // "rq540", "tavo"
    std::string version;        // the program's
    std::string user;           // the login name
    std::string device;         // the port's device, /dev/ttyUSB1
    std::string device_id;      // its /dev/serial/by-id name, when there is one
    std::string action;         // action_read, action_write, action_verify
    std::string outcome;        // a result's: outcome_done, outcome_differs, outcome_failed
    std::string reason;         // why it failed, or the differences a line each
    std::vector<uint8_t> image; // the 70 bytes read or sent; empty when none
    std::string file;           // the data file read or written
    std::string file_sha256;    // of the data file's bytes, lower-case hex
    std::string backup;         // the backup file kept
    std::string tag;            // the radio's tag, when one was given
    std::string roster;         // the roster a fleet run took the tag from
    std::string prev_hash;      // the previous record's hash (genesis_hash for the first)
    std::string hash;           // SHA-256 of chain_bytes, lower-case hex
};

// The bytes hashed, in this order, each field as a 4-byte big-endian length
// and then its bytes: prev_hash (64 hex digits), id (decimal), time, kind,
// begun (decimal, "0" for a begun record), program, version, user, device,
// device_id, action, outcome, reason, image (the raw bytes), file,
// file_sha256, backup, tag, roster. The man page defines the same.
std::vector<uint8_t> chain_bytes(const Record& record);

// SHA-256 of the record's chain_bytes, lower-case hex.
std::string record_hash(const Record& record);

// SHA-256 of `bytes`, lower-case hex.
std::string sha256_hex(const void* bytes, size_t size);

// A tag is 1 to 32 of A-Z a-z 0-9 . _ - (it goes into file names).
bool valid_tag(const std::string& tag);
