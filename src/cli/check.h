// What is wrong with a data file, in words a dealer understands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One line for each fault of the file whose bytes (the first 78 at most) and
// whole size are given; none for a sound file. Decodes the image into
// hardware and globals on the way.
std::vector<std::string> check_data(std::span<const uint8_t> bytes, uintmax_t size);
