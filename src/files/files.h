// The channel data file: 78 bytes, the memory image and the default split.
#pragma once

#include "files/file_io.h"
#include "model/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t split_size = 8; // an IEEE double, least significant byte first
inline constexpr std::size_t data_file_size = 70 + split_size;

// Writes `image` and `split` as the whole file `name` (see write_whole_file).
WriteResult write_data_file(const char* name, std::span<const uint8_t, eeprom_size> image,
                            double split, platform::AtLink at_link = platform::AtLink::replace);
// Reads the first data_file_size bytes of the data file `name` at most.
FileRead read_data_bytes(const char* name);
// The split stored after the image in a data file's bytes; none when they
// end before it.
std::optional<double> stored_split(std::span<const uint8_t> bytes);
// The split that opening the file puts in force: none when the file holds
// none or a value that is no number; held to -99.9 .. +99.9 MHz, what the
// hardware form allows.
std::optional<double> split_in_force(std::span<const uint8_t> bytes);
