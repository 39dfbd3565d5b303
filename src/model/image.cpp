#include "model/image.h"

#include "text/utf8.h"

#include <algorithm>
#include <numeric>
#include <string_view>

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
    base = base.substr(0, utf8_cut(base, name_size));
    ext = ext.substr(0, utf8_cut(ext, ext_size));
    std::copy(base.begin(), base.end(), data.begin() + name_field);
    std::copy(ext.begin(), ext.end(), data.begin() + ext_field);
}

} // namespace

Image format(const Hardware& hw, const Channels& chan, const char* name, int privilege) {
    // The record encoders leave whatever they do not write at 0.
    Image data{};
    hw.format(std::span(data).first<hardware_bytes>(), privilege);
    format_channels(std::span(data).subspan<hardware_bytes, channels_bytes>(), chan);
    put_name(data, name);
    data[sum_byte] = image_sum(data);
    return data;
}

Decoded extract(std::span<const uint8_t, eeprom_size> data, const Hardware& before) {
    // Hardware first: its channel step is the raster the channels snap to.
    Decoded decoded{before, {}};
    decoded.hardware.extract(data.first<hardware_bytes>());
    decoded.chan =
        extract_channels(data.subspan<hardware_bytes, channels_bytes>(), decoded.hardware);
    return decoded;
}

uint8_t image_sum(std::span<const uint8_t, eeprom_size> data) {
    return static_cast<uint8_t>(std::accumulate(data.begin(), data.begin() + sum_byte, 0u));
}
