/*
 * Measures the formatted text, then sizes the buffer and prints into it.
 */
#include "editors/field_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

FieldText::FieldText(int maxlen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // Measuring uses up args, so the real print needs its own copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    buf_.assign(size_t(std::max({needed, maxlen, 0})) + 1, '\0');
    std::vsnprintf(buf_.data(), buf_.size(), format, again);
    va_end(again);
}
