// Numbers as people write them in text: option values and CSV fields.
#pragma once

#include <optional>
#include <string>

// A finite decimal number with an optional sign ("-2.5", "+0.6").
std::optional<double> parse_number(const std::string& text);
