// The channel data file: 78 bytes, the memory image and the default split.
#pragma once

#include "files/file_io.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"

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

// FILES, SAVE and FILES, OPEN, on the data of doc. A name ending in .csv
// saves the channels as CSV, leaving the current file and the changed mark
// as they were, and opens a CSV (see csv_open).
void disc_save(Document& doc, const Settings& settings);
void disc_load(Document& doc, const Settings& settings);
// Opens `name` as OPEN does once it is chosen, and as start-up does: a CSV
// with csv_open, a data file with disc_read and extract, which makes it the
// current file. 1 when doc holds it; otherwise doc is as it was.
int open_file(Document& doc, const Settings& settings, const char* name);
// Reads the data file `name` into doc's image and split: 1 on success; shows
// its own message on failure.
int disc_read(Document& doc, const Settings& settings, const char* name);
