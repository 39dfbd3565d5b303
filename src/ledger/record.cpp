/*
 * Turns a record into one byte string and hashes it. chain_bytes lays out each field but hash
 * itself, record_hash digests the result, and prev_hash goes in first, so id, time and prev_hash
 * must be final before record_hash is called.
 */
#include "ledger/record.h"

#include <nettle/sha2.h>

#include <array>

namespace {

// The length in front keeps neighbours apart: "ab", "c" and "a", "bc" would otherwise give the
// same bytes. A size of 70 goes out as 00 00 00 46, an empty field as four zero bytes.
void put_field(std::vector<uint8_t>& out, const void* bytes, size_t size) {
    const auto n = uint32_t(size);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(n >> shift));
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
}

void put_field(std::vector<uint8_t>& out, const std::string& text) {
    put_field(out, text.data(), text.size());
}

} // namespace

std::vector<uint8_t> chain_bytes(const Record& r) {
    // The order is part of the hash: moving or adding a field gives stored records another one.
    std::vector<uint8_t> out;
    put_field(out, r.prev_hash);
    put_field(out, std::to_string(r.id));
    put_field(out, r.time);
    put_field(out, r.kind);
    put_field(out, std::to_string(r.begun));
    for (const std::string* text : {&r.program, &r.version, &r.user, &r.device, &r.device_id,
                                    &r.action, &r.outcome, &r.reason})
        put_field(out, *text);
    put_field(out, r.image.data(), r.image.size());
    for (const std::string* text : {&r.file, &r.file_sha256, &r.backup, &r.tag, &r.roster})
        put_field(out, *text);
    return out;
}

std::string sha256_hex(const void* bytes, size_t size) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, size, static_cast<const uint8_t*>(bytes));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // High half first, so 0x3A becomes "3a".
    for (const uint8_t b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

std::string record_hash(const Record& record) {
    const std::vector<uint8_t> bytes = chain_bytes(record);
    return sha256_hex(bytes.data(), bytes.size());
}

bool valid_tag(const std::string& tag) {
    // Counted in bytes: 32 pass, 33 do not.
    if (tag.empty() || tag.size() > 32) return false;
    for (const char c : tag) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}
