/*
 * Turns bytes of unknown encoding into JSON strings. Text that passes valid_utf8 is copied
 * unchanged; other text is rebuilt character by character, and only put_text also keeps its
 * original bytes.
 */
#include "cli/json.h"

#include "text/utf8.h"

#include <cstdint>

namespace {

std::string replaced(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Char c = utf8_decode(bytes, i);
        if (c.length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by a single byte, so each bad byte gets its own replacement and good text
            // after it is still found: "a\xFF\xFEb" becomes a, two U+FFFD, b.
            ++i;
        } else {
            out.append(bytes.substr(i, c.length));
            i += c.length;
        }
    }
    return out;
}

} // namespace

std::string hex_text(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be a negative index where char is signed;
        // 0xE9 gives "e9".
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 0x0F];
    }
    return out;
}

void put_text(Json& obj, const std::string& key, std::string_view bytes) {
    if (valid_utf8(bytes)) {
        obj[key] = std::string(bytes);
        return;
    }
    obj[key] = replaced(bytes);
    obj[key + "_hex"] = hex_text(bytes);
}

Json json_text(std::string_view bytes) {
    return valid_utf8(bytes) ? Json(std::string(bytes)) : Json(replaced(bytes));
}

void write_json_line(std::ostream& out, const Json& obj) {
    // Every string was made valid on the way in; strict dumping would throw
    // on a fault rather than write invalid JSON.
    out << obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict) << "\n";
}
