// The radio's 70-byte memory image: what the serial link carries, what a data
// file stores, and the encoding of the hardware parameters and the channels
// into it.
#pragma once

#include "model/channels.h"
#include "model/hardware.h"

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

using Image = std::array<uint8_t, eeprom_size>;

// The image of `hw` and `chan`, named `name` and sealed with its sum; byte 3
// marks it as `privilege`'s (2 dealer, 3 manufacturer). A directory part of
// the name is dropped, the base name cut to 8 and the extension to 3
// characters.
Image format(const Hardware& hw, const Channels& chan, const char* name, int privilege);

// What an image holds. Decoding starts from the hardware in force (the image
// holds no band and no split) and lets channel 1's receive frequency decide
// the band; the name and the sum are left to the caller.
struct Decoded {
    Hardware hardware;
    Channels chan;
};
Decoded extract(std::span<const uint8_t, eeprom_size> data, const Hardware& before);

// Bytes 0 to 68 added modulo 256.
uint8_t image_sum(std::span<const uint8_t, eeprom_size> data);
