/*
 * Names the parts of two radio images that differ, by comparing ranges of raw bytes instead of
 * decoded values. changed_fields takes the hardware bytes first, then applies one table of offsets
 * to each channel record in turn.
 */
#include "cli/image_fields.h"

#include "model/channels.h"
#include "model/hardware.h"

#include <algorithm>

namespace {

struct Field {
    size_t at, size;
    const char* name;
};

// A channel record's fields, from its first byte.
constexpr Field channel_fields[] = {
    {0, 1, "flags"},
    {1, 1, "decoder tone"},
    {2, 1, "encoder tone"},
    {3, 3, "receive frequency"},
    {6, 3, "transmit frequency"},
};

// The range is not checked: at + size must not go past eeprom_size.
bool differs(std::span<const uint8_t, eeprom_size> a, std::span<const uint8_t, eeprom_size> b,
             size_t at, size_t size) {
    return !std::equal(a.begin() + std::ptrdiff_t(at), a.begin() + std::ptrdiff_t(at + size),
                       b.begin() + std::ptrdiff_t(at));
}

} // namespace

std::vector<std::string> changed_fields(std::span<const uint8_t, eeprom_size> a,
                                        std::span<const uint8_t, eeprom_size> b) {
    std::vector<std::string> changed;
    if (differs(a, b, 0, 1)) changed.push_back("hardware flags");
    if (differs(a, b, 1, 2)) changed.push_back("first IF");
    // Channels outside and fields inside give image order. CH-2's receive frequency, for example,
    // starts at hardware_bytes + channel_bytes + 3.
    for (int ch = 0; ch < channel_count; ++ch)
        for (const Field& f : channel_fields)
            if (differs(a, b, hardware_bytes + size_t(ch) * channel_bytes + f.at, f.size))
                changed.push_back("CH-" + std::to_string(ch + 1) + " " + f.name);
    return changed;
}
