// The channel data file: 78 bytes, the memory image and the default split.
#pragma once

#include <cstddef>

inline constexpr std::size_t split_size = 8; // an IEEE double, least significant byte first
inline constexpr std::size_t data_file_size = 70 + split_size;

void disc_save();                // FILES, SAVE
void disc_load();                // FILES, OPEN
int disc_read(const char* name); // 1 on success; shows its own message on failure
