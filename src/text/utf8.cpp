/*
 * Decodes one character at a time; valid_utf8 walks a text with that decoder, and utf8_cut relies
 * on the walk before it trusts continuation bytes.
 */
#include "text/utf8.h"

#include <cstdint>

// `at` must be below s.size(), since the lead byte is read unchecked.
Utf8Char utf8_decode(std::string_view s, std::size_t at) {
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
    // The lead byte alone cannot rule these out: E0 80 80 gives 0, below its least of 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_decode(text, at);
        if (c.length == 0) return false;
        at += c.length;
    }
    return true;
}

std::size_t utf8_cut(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    if (!valid_utf8(text)) return size;
    // For 61 C3 A9 cut at 2, A9 is a continuation byte, so the cut moves back to 1.
    while (size > 0 && (uint8_t(text[size]) & 0xC0) == 0x80)
        --size;
    return size;
}
