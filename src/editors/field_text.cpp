/*
 * Formats a value, then copies it into a zero-filled buffer sized for the longer of text and
 * maxlen, plus a terminator.
 */
#include "editors/field_text.h"

#include "text/format.h"

#include <algorithm>
#include <cstdarg>

FieldText::FieldText(int maxlen, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatted(format, args);
    va_end(args);
    buf_.assign(std::max(text.size(), size_t(std::max(maxlen, 0))) + 1, '\0');
    std::copy(text.begin(), text.end(), buf_.begin());
}
