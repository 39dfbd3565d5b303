/*
 * Converts a whole string to a finite double through std::from_chars, which ignores the locale;
 * leftover characters fail it.
 */
#include "model/number.h"

#include <charconv>
#include <cmath>

std::optional<double> parse_number(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign only.
    if (begin != end && *begin == '+') ++begin;
    double value;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars also accepts "inf" and "nan", hence the last test.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
