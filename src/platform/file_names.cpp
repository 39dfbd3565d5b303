#include "platform/file_names.h"

#include "text/utf8.h"
#include "text/cp437.h"

#include <clocale>
#include <cstdint>
#include <langinfo.h>
#include <optional>
#include <strings.h>

namespace platform {

namespace {

std::optional<bool> names_utf8;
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

bool shown_as_characters(std::string_view name) {
    return names_are_utf8() && valid_utf8(name);
}

std::string name_for_screen(std::string_view name) {
    if (!shown_as_characters(name)) return std::string(name);
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char d = utf8_decode(name, at);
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

} // namespace platform
