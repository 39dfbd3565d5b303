#include "text/printable.h"

#include "text/utf8.h"

#include <cstdint>

namespace {

void escape(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

bool is_control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

} // namespace

std::string printable(std::string_view bytes, bool utf8) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Char c = utf8_decode(bytes, i);
        // A byte that starts no character is escaped alone; a control as
        // all the bytes it is written with.
        const size_t length = c.length == 0 ? 1 : c.length;
        if (c.length == 0 || is_control(c.cp) || (!utf8 && c.cp >= 0x80))
            escape(out, bytes.substr(i, length));
        else
            out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}
