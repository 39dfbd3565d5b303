#include "files/files.h"

#include "model/image.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

static_assert(data_file_size == eeprom_size + split_size);

namespace {

// The split as the hardware form allows it.
constexpr double split_limit = 99.9;

std::array<uint8_t, split_size> encode_split(double split) {
    const uint64_t bits = std::bit_cast<uint64_t>(split);
    std::array<uint8_t, split_size> bytes;
    for (size_t i = 0; i < split_size; ++i)
        bytes[i] = uint8_t(bits >> (8 * i));
    return bytes;
}

} // namespace

WriteResult write_data_file(const char* name, std::span<const uint8_t, eeprom_size> image,
                            double split, platform::AtLink at_link) {
    std::array<uint8_t, data_file_size> bytes;
    std::copy(image.begin(), image.end(), bytes.begin());
    const auto split_bytes = encode_split(split);
    std::copy(split_bytes.begin(), split_bytes.end(), bytes.begin() + eeprom_size);
    return write_whole_file(name, bytes, "wb", at_link);
}

FileRead read_data_bytes(const char* name) {
    return read_file_start(name, data_file_size);
}

std::optional<double> stored_split(std::span<const uint8_t> bytes) {
    if (bytes.size() < data_file_size) return std::nullopt;
    uint64_t bits = 0;
    for (size_t i = 0; i < split_size; ++i)
        bits |= uint64_t(bytes[eeprom_size + i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

std::optional<double> split_in_force(std::span<const uint8_t> bytes) {
    const auto split = stored_split(bytes);
    if (!split || !std::isfinite(*split)) return std::nullopt;
    return std::clamp(*split, -split_limit, split_limit);
}
