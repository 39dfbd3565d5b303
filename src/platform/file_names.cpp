#include "platform/file_names.h"

#include "platform/cp437.h"

#include <clocale>
#include <cstdint>
#include <langinfo.h>
#include <optional>
#include <strings.h>

namespace platform {

namespace {

std::optional<bool> names_utf8;

// The character at `at` and its length in bytes; length 0 for a byte that
// starts no well-formed character (overlong forms, surrogates and code
// points past U+10FFFF included).
struct Decoded {
    char32_t cp = 0;
    std::size_t length = 0;
};
Decoded decode(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t cp, least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > s.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        cp = cp << 6 | (byte(at + i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

} // namespace

bool locale_is_utf8() {
    // Asks the user's locale without keeping it: the rest of the program
    // works on code page 437 bytes in the "C" locale.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) {
        const char* codeset = ::nl_langinfo(CODESET);
        utf8 =
            codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

bool names_are_utf8() {
    if (!names_utf8) names_utf8 = locale_is_utf8();
    return *names_utf8;
}

void set_names_are_utf8(bool utf8) {
    names_utf8 = utf8;
}

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode(text, at);
        if (d.length == 0) return false;
        at += d.length;
    }
    return true;
}

bool shown_as_characters(std::string_view name) {
    return names_are_utf8() && valid_utf8(name);
}

std::string name_for_screen(std::string_view name) {
    if (!shown_as_characters(name)) return std::string(name);
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const Decoded d = decode(name, at);
        const int ch = unicode_to_cp437(d.cp);
        // Controls have pictures in the page, but a name shows none.
        shown += ch >= 0x20 && ch != 0x7F ? char(ch) : '?';
        at += d.length;
    }
    return shown;
}

std::string name_from_screen(std::string_view text) {
    if (!names_are_utf8()) return std::string(text);
    std::string name;
    for (const char c : text) {
        if (uint8_t(c) < 0x80)
            name += c;
        else
            append_utf8(name, cp437_to_unicode(uint8_t(c)));
    }
    return name;
}

std::size_t utf8_cut(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    if (!valid_utf8(text)) return size;
    while (size > 0 && (uint8_t(text[size]) & 0xC0) == 0x80)
        --size;
    return size;
}

} // namespace platform
