// Code page 437, the character set of the PC text screen, as a terminal can
// show it: each of the 256 glyphs as a Unicode code point, and a narrow
// fallback for terminals without UTF-8.
#pragma once

#include <cstdint>
#include <string>

// The code point of the glyph the PC shows for `ch`. Control codes are the
// PC's pictures (01 a face, 18 an arrow, 7F the house), never controls; 00
// is a blank.
char32_t cp437_to_unicode(uint8_t ch);

// The code page 437 character whose glyph is `cp`, or -1 when there is none.
int unicode_to_cp437(char32_t cp);

void append_utf8(std::string& out, char32_t cp);

// A glyph for a terminal without UTF-8: a printable ASCII character, to be
// shown from the DEC special graphics set when `line_set` is true (frames,
// blocks and a few symbols) and from ASCII otherwise.
struct NarrowGlyph {
    char ch;
    bool line_set;
};
NarrowGlyph cp437_narrow(uint8_t ch);
