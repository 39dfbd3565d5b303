// The channel data file: 78 bytes, the memory image and the default split.
#pragma once

#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t split_size = 8; // an IEEE double, least significant byte first
inline constexpr std::size_t data_file_size = 70 + split_size;

// Writes `image` and `split` as the whole file `name` (see
// platform::WholeFile): an old file stays whole until the new one is, and
// after a failure the temporary file is gone. not_created when the
// temporary could not be made.
enum class Written { ok, not_created, failed };
// How far the writing got and, when it stopped, why: the errno of the call
// that failed, 0 when none is known.
struct WriteResult {
    Written step = Written::ok;
    int error = 0;
};
WriteResult write_data_file(const char* name, std::span<const uint8_t, eeprom_size> image,
                            double split);
// The cause in a few words for a person ("No space left on device"); empty
// when the file was written or no cause is known.
std::string describe(const WriteResult& result);

// FILES, SAVE and FILES, OPEN, on the data of doc.
void disc_save(Document& doc, const Settings& settings);
void disc_load(Document& doc, const Settings& settings);
// Reads the data file `name` into doc's image and split: 1 on success; shows
// its own message on failure.
int disc_read(Document& doc, const Settings& settings, const char* name);
