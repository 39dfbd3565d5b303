// The channel data file on disk: 78 bytes (model/data_layout.h).
#pragma once

#include "files/file_io.h"
#include "model/data_layout.h"
#include "model/image.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Writes `image` and `split` as the whole file `name` (see write_whole_file).
WriteResult write_data_file(const char* name, std::span<const uint8_t, eeprom_size> image,
                            double split, platform::AtLink at_link = platform::AtLink::replace);
// Reads the first data_file_size bytes of the data file `name` at most.
FileRead read_data_bytes(const char* name);
