/*
 * Turns the split into its eight file bytes and back, and loads a file's bytes into a document.
 * Reading goes in stages: stored_split rebuilds the raw value, split_in_force refuses or limits
 * it, and load_data_bytes lets it override the fallback.
 */
#include "model/data_layout.h"

#include "model/hardware.h"

#include <algorithm>
#include <bit>
#include <cmath>

double clamp_split(double split) {
    return std::clamp(split, -split_limit, split_limit);
}

std::array<uint8_t, split_size> encode_split(double split) {
    // Shifting the bits fixes the byte order whatever the host's: 5.0 is 0x4014000000000000, so
    // bytes[6] is 0x14, bytes[7] 0x40, the rest 0.
    const uint64_t bits = std::bit_cast<uint64_t>(split);
    std::array<uint8_t, split_size> bytes;
    for (size_t i = 0; i < split_size; ++i)
        bytes[i] = uint8_t(bits >> (8 * i));
    return bytes;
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
    // Tested before the clamp, which would pass a NaN through and turn an infinity into 99.9.
    if (!split || !std::isfinite(*split)) return std::nullopt;
    return clamp_split(*split);
}

void load_data_bytes(Document& doc, std::span<const uint8_t> bytes, SplitWhenNone none) {
    std::copy_n(bytes.begin(), eeprom_size, doc.eeprom_data.begin());
    if (none == SplitWhenNone::band_default) {
        // Must come first: the default split below depends on the band decoded here.
        doc.extract(doc.eeprom_data);
        Hardware defaults;
        defaults.set_defaults(doc.hardware.band == 0 ? 0 : 1);
        doc.hardware.split = defaults.split;
    }
    // A file cut inside the split keeps the split as `none` says.
    if (const auto split = split_in_force(bytes)) doc.hardware.split = *split;
}
