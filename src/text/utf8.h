// UTF-8 as the program meets it in names: well-formed or not, and where it
// may be cut without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

// The character at `at` and its length in bytes; length 0 for a byte that
// starts no well-formed character (overlong forms, surrogates and code
// points past U+10FFFF included).
struct Utf8Char {
    char32_t cp = 0;
    std::size_t length = 0;
};
Utf8Char utf8_decode(std::string_view s, std::size_t at);

bool valid_utf8(std::string_view text);

// The length of the longest start of `text` of at most `size` bytes that
// does not end inside a character, for text that is valid UTF-8; other
// text is cut at `size`.
std::size_t utf8_cut(std::string_view text, std::size_t size);
