// The channel data file's 78 bytes: the memory image, then the default
// split as an IEEE double, least significant byte first; the split's rules;
// loading those bytes into a document.
#pragma once

#include "model/document.h"
#include "model/image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t split_size = 8;
inline constexpr std::size_t data_file_size = eeprom_size + split_size;

// The split as the hardware form and a data file allow it: -99.9 .. +99.9 MHz.
inline constexpr double split_limit = 99.9;
double clamp_split(double split);

// The split's bytes as the file stores them.
std::array<uint8_t, split_size> encode_split(double split);
// The split stored after the image in a data file's bytes; none when they
// end before it.
std::optional<double> stored_split(std::span<const uint8_t> bytes);
// The split that opening the file puts in force: none when the file holds
// none or a value that is no number; held to the split limit.
std::optional<double> split_in_force(std::span<const uint8_t> bytes);

// The split of a file that holds none in force.
enum class SplitWhenNone {
    keep,         // the document's own stays (the full screen's OPEN)
    band_default, // the band's default, the band taken from the image (rq540)
};
// Loads a data file's `bytes` (the image at least) into `doc`: the image,
// and the split in force or, when none is, as `none` says. band_default
// decodes the image into the objects first; keep leaves that to the caller.
void load_data_bytes(Document& doc, std::span<const uint8_t> bytes, SplitWhenNone none);
