/*
 * Measures the formatted text first, then writes it into a string of exactly that length.
 */
#include "text/format.h"

#include <cstdio>

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}

std::string vformatted(const char* format, va_list args) {
    // The values are read twice: once to measure, once to write.
    va_list again;
    // Copied before the first vsnprintf, which uses up args.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        text.resize(std::size_t(length));
        // The extra byte is the string's own terminator, rewritten as zero.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}
