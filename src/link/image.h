// The radio's 70-byte memory image: what the serial link carries, what a data
// file stores, and the encoding of hardware and globals into it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

inline constexpr std::size_t eeprom_size = 70;

// Byte positions of the file-name field and the sum.
inline constexpr std::size_t name_field = 58; // base name, up to 8 characters
inline constexpr std::size_t name_size = 8;
inline constexpr std::size_t ext_field = 66; // extension, up to 3 characters
inline constexpr std::size_t ext_size = 3;
inline constexpr std::size_t sum_byte = 69;

extern std::array<uint8_t, eeprom_size> eeprom_data;

// Encodes hardware, the six channels of globals and the file name into the
// image and seals it with its sum. A directory part of the name is dropped,
// the base name cut to 8 and the extension to 3 characters.
void format(std::span<uint8_t, eeprom_size> data, const char* name);

// Decodes bytes 0 to 57 into hardware and globals; the name and the sum are
// left to the caller.
void extract(std::span<const uint8_t, eeprom_size> data);

// Bytes 0 to 68 added modulo 256.
uint8_t image_sum(std::span<const uint8_t, eeprom_size> data);

// hardware, globals and eeprom_data as at program start.
void reset_data_model();
