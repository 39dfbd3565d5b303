// What is wrong with a data file, in words a dealer understands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class FaultKind {
    no_split, // a 70-byte image: the radio holds no split either
    length,   // a size that is neither 70 nor 78 bytes
    sum,      // a wrong sum, made again whenever the image is written
    split,    // the default split, which never goes to the radio
    image,    // the image itself: the radio would get something it does not define
};

struct Fault {
    FaultKind kind;
    std::string text; // one line in words a dealer understands
};

// Each fault of the file whose bytes (the first 78 at most) and whole size
// are given; none for a sound file.
std::vector<Fault> check_data(std::span<const uint8_t> bytes, uintmax_t size);
