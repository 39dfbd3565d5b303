// File names between the file system and the screen. A name is bytes; where
// the user's locale says its characters are UTF-8, a name that is valid
// UTF-8 is shown as its characters, one cell each, in code page 437 ('?'
// where the page has none). Other names are shown byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True when the user's locale (LC_CTYPE) has UTF-8 for its character set.
bool locale_is_utf8();

// Whether names are taken as UTF-8: the locale's answer, asked once, or
// what set_names_are_utf8 said last.
bool names_are_utf8();
void set_names_are_utf8(bool utf8);

// True when the screen shows `name` as its characters rather than its bytes.
bool shown_as_characters(std::string_view name);

// The name in code page 437 as the screen shows it.
std::string name_for_screen(std::string_view name);

// Text in code page 437, typed or shown, as the name it stands for: its
// characters in UTF-8 where names are UTF-8, else the bytes as they are.
std::string name_from_screen(std::string_view text);

} // namespace platform
