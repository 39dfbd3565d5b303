#include "platform/printable.h"

#include <cstdint>

namespace platform {

namespace {

// The length of the valid UTF-8 sequence at the start of `s`, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8_length(std::string_view s) {
    const auto byte = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = byte(0);
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void escape(std::string& out, uint8_t b) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
}

} // namespace

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = uint8_t(bytes[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F)
                escape(out, b);
            else
                out += char(b);
            ++i;
            continue;
        }
        const size_t length = utf8_length(bytes.substr(i));
        // U+0080 to U+009F are C2 80 to C2 9F.
        const bool c1 = length == 2 && b == 0xC2 && uint8_t(bytes[i + 1]) <= 0x9F;
        if (length == 0 || c1) {
            const size_t n = c1 ? 2 : 1;
            for (size_t k = 0; k < n; ++k)
                escape(out, uint8_t(bytes[i + k]));
            i += n;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace platform
