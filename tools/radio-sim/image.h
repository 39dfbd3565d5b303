// The radio's 70-byte image and the files it is read from and kept in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace radio_sim {

constexpr size_t image_size = 70;
constexpr size_t file_size = 78; // the image and the default split

using Image = std::array<uint8_t, image_size>;

// The checksum byte 69 should hold: bytes 0 to 68 added up.
uint8_t sum_of(const uint8_t* image);

// The band as the program infers it: VHF when channel 1's receive frequency
// lies within 134.0 to 174.0 MHz.
double default_split(const uint8_t* image);

// The first 70 bytes of `file`, a data file or a raw image; says why not.
bool read_image(const std::string& file, Image& image);

// Whether the image could be kept at `file`, tried as it will be written: a
// temporary created beside it, then removed. Says why not.
bool can_write(const std::string& file);

// Keeps the first 70 bytes of `image` at `file`, as they are with `raw`,
// else as a data file with `split` (the band's default when none). Says what
// it wrote, or why it could not.
bool write_image(const std::string& file, const std::vector<uint8_t>& image,
                 std::optional<double> split, bool raw);

} // namespace radio_sim
