#include "link/image.h"

#include "platform/file_names.h"
#include "radio/channels.h"
#include "radio/hardware.h"

#include <algorithm>
#include <numeric>
#include <string_view>

std::array<uint8_t, eeprom_size> eeprom_data;

namespace {

void put_name(std::span<uint8_t, eeprom_size> data, std::string_view name) {
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string_view base = name;
    std::string_view ext;
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    // Cut between characters: a UTF-8 name read back from the radio is a name again.
    base = base.substr(0, platform::utf8_cut(base, name_size));
    ext = ext.substr(0, platform::utf8_cut(ext, ext_size));
    std::copy(base.begin(), base.end(), data.begin() + name_field);
    std::copy(ext.begin(), ext.end(), data.begin() + ext_field);
}

} // namespace

void format(std::span<uint8_t, eeprom_size> data, const char* name) {
    // The record encoders leave whatever they do not write at 0.
    std::fill(data.begin(), data.end(), 0);
    hardware.format(data.first<hardware_bytes>());
    globals.format(data.subspan<hardware_bytes, channels_bytes>());
    put_name(data, name);
    data[sum_byte] = image_sum(data);
}

void extract(std::span<const uint8_t, eeprom_size> data) {
    // Hardware first: its channel step is the raster the channels snap to.
    hardware.extract(data.first<hardware_bytes>());
    globals.extract(data.subspan<hardware_bytes, channels_bytes>());
}

uint8_t image_sum(std::span<const uint8_t, eeprom_size> data) {
    return static_cast<uint8_t>(std::accumulate(data.begin(), data.begin() + sum_byte, 0u));
}

void reset_data_model() {
    hardware = Hardware{};
    globals = RadioSys{};
    eeprom_data.fill(0);
}
