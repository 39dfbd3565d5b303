// printf formatting into a string of whatever length the result needs.
#pragma once

#include <cstdarg>
#include <string>

// The text printf would write for `format` and its values; empty when the
// format cannot be applied.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for values already gathered by a caller's own "...".
std::string vformatted(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
