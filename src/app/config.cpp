#include "app/config.h"

#include "files/file_io.h"
#include "model/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

const std::array<colour_values, colour_set_count> color_sets{{
    {0x00, 0x71, 0x7F, 0x73, 0x7E}, // main_atr
    {0x01, 0x3F, 0x1E, 0x38, 0x39}, // menu_atr
    {0x00, 0x4F, 0x1F, 0x00, 0x00}, // msg_atr
    {0x01, 0x4F, 0x4E, 0x4C, 0x4E}, // warning_atr
    {0x00, 0x1F, 0x9E, 0x00, 0x00}, // upload_atr
    {0x00, 0x3F, 0xBE, 0x00, 0x00}, // download_atr
    {0x01, 0x17, 0x4E, 0x1E, 0x39}, // save_atr
    {0x01, 0x1F, 0x31, 0x19, 0x1E}, // load_atr
    {0x00, 0x71, 0x4F, 0x78, 0x75}, // channel_atr
    {0x00, 0x3E, 0x4E, 0x38, 0x3F}, // menu1_atr
    {0x00, 0x3F, 0x4F, 0x38, 0x3E}, // menu2_atr
    {0x00, 0x1F, 0x4E, 0x19, 0x1E}, // menu3_atr
}};

const std::array<colour_values, colour_set_count> mono_sets{{
    {0x00, 0x07, 0x70, 0x70, 0x0F}, // main_atr
    {0x01, 0x07, 0x70, 0x07, 0x0F}, // menu_atr
    {0x00, 0x70, 0x70, 0x07, 0x0F}, // msg_atr
    {0x01, 0x70, 0x7F, 0x07, 0x0F}, // warning_atr
    {0x00, 0x07, 0x70, 0x07, 0x0F}, // upload_atr
    {0x00, 0x07, 0x70, 0x07, 0x0F}, // download_atr
    {0x01, 0x07, 0x70, 0x07, 0x0F}, // save_atr
    {0x01, 0x07, 0x70, 0x07, 0x0F}, // load_atr
    {0x00, 0x07, 0x70, 0x07, 0x0F}, // channel_atr
    {0x00, 0x07, 0x70, 0x07, 0x0F}, // menu1_atr
    {0x01, 0x07, 0x70, 0x07, 0x0F}, // menu2_atr
    {0x01, 0x07, 0x70, 0x07, 0x0F}, // menu3_atr
}};

namespace {

// Why TAVO.CFG is left alone for the run, when it is something other than a
// regular file (a FIFO, a device, a directory): then it is neither read nor
// replaced. 0 when it is not.
int left_alone = 0;

using config_bytes = std::array<uint8_t, config_size>;

void load_sets(Settings& settings, const config_bytes& bytes) {
    for (int s = 0; s < colour_set_count; ++s)
        std::memcpy(settings.colour_sets()[size_t(s)], &bytes[2 + 5 * s], 5);
}

// A file is used only when it is whole and names a display type the
// configuration menu can switch between.
ReadResult read_file(config_bytes& bytes) {
    const FileRead read = read_file_start(config_name, bytes.size(), "r");
    if (read.result.step == Reading::not_opened &&
        (read.result.error == EINVAL || read.result.error == EISDIR))
        left_alone = read.result.error;
    if (!read.result.ok()) return read.result;
    if (read.file.bytes.size() != bytes.size()) return {Reading::not_valid};
    std::copy(read.file.bytes.begin(), read.file.bytes.end(), bytes.begin());
    const int type = bytes[0] | bytes[1] << 8;
    if (type != 0 && type != 1) return {Reading::not_valid};
    return {};
}

} // namespace

void load_defaults(Settings& settings, int type) {
    const auto& sets = type == 0 ? color_sets : mono_sets;
    for (int s = 0; s < colour_set_count; ++s)
        std::memcpy(settings.colour_sets()[size_t(s)], sets[s].data(), sets[s].size());
}

ReadResult read_config(Settings& settings) {
    config_bytes bytes{};
    left_alone = 0;
    const ReadResult read = read_file(bytes);
    if (read.ok()) {
        settings.vdu_type = int16_t(bytes[0] | bytes[1] << 8);
        load_sets(settings, bytes);
        return read;
    }
    settings.vdu_type = 1;
    load_defaults(settings, settings.vdu_type);
    write_config(settings);
    return read;
}

WriteResult write_config(const Settings& settings) {
    config_bytes bytes{};
    bytes[0] = uint8_t(settings.vdu_type & 0xFF);
    bytes[1] = uint8_t(uint16_t(settings.vdu_type) >> 8);
    for (int s = 0; s < colour_set_count; ++s)
        std::memcpy(&bytes[2 + 5 * s], settings.colour_sets()[size_t(s)], 5);

    if (left_alone) return {Written::not_created, left_alone};
    return write_whole_file(config_name, bytes, "w", platform::AtLink::follow_own);
}
