/*
 * Lays the data file out as the image followed by the encoded split, and reads it back as raw
 * bytes without judging them.
 */
#include "files/files.h"

#include "model/image.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

WriteResult write_data_file(const char* name, std::span<const uint8_t, eeprom_size> image,
                            double split, platform::AtLink at_link) {
    // The array starts uninitialised, so the two copies must fill it to the end.
    std::array<uint8_t, data_file_size> bytes;
    std::copy(image.begin(), image.end(), bytes.begin());
    const auto split_bytes = encode_split(split);
    std::copy(split_bytes.begin(), split_bytes.end(), bytes.begin() + eeprom_size);
    return write_whole_file(name, bytes, "wb", at_link);
}

FileRead read_data_bytes(const char* name) {
    return read_file_start(name, data_file_size);
}
