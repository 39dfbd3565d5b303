#include "cli/plan.h"

#include "cli/data_file.h"
#include "model/document.h"
#include "text/format.h"
#include "text/printable.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// The privilege byte, byte 3 of the image.
constexpr std::size_t privilege_byte = 3;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

template <std::size_t N> std::string entry(const std::array<const char*, N>& table, int index) {
    return index >= 0 && std::size_t(index) < N ? trimmed(table[std::size_t(index)]) : "?";
}

std::string number(const char* format, double value) {
    return trimmed(formatted(format, value));
}

struct Cell {
    const char* name;
    std::string value;
};

// The hardware form's rows, in its order, with its values. The split is
// left out when either plan holds none.
std::vector<Cell> hardware_cells(const Hardware& hw, bool with_split) {
    std::vector<Cell> cells = {
        {"FREQ BAND", entry(freq_opt, hw.band)},
        {"PRESCALAR", entry(pre_str, hw.prescaler)},
        {"CHAN STEP", entry(spc_str, hw.spacing)},
        {"IF", number("%.1f", hw.if_freq)},
        {"LOCAL OFFSET", entry(inj_side, hw.injection)},
        {"REF OSC", entry(xtal_str, hw.ref_osc)},
    };
    if (with_split) cells.push_back({"DEFAULT SPLIT", number("%.1f", hw.split)});
    return cells;
}

// One direction's tone cells as the channel list fills them: the tone in
// the column of the channel's kind, off in the other.
std::array<std::string, 2> tones(const Channel& ch, int16_t ctcss, int16_t dcs) {
    return {ch.in_use && ch.tone_type == tone_ctcss ? entry(ctcss_tab, ctcss) : "off",
            ch.in_use && ch.tone_type == tone_dcs ? entry(dcs_tab, dcs) : "off"};
}

// The channel list's six cells of one channel. A channel not in use has no
// frequencies and no tones, whatever its record holds.
std::array<Cell, 6> channel_cells(const Channel& ch) {
    const auto freq = [&](double mhz) {
        return ch.in_use ? number("%.5f", mhz) : std::string("not in use");
    };
    const auto decoder = tones(ch, ch.rx_ctcss, ch.rx_dcs);
    const auto encoder = tones(ch, ch.tx_ctcss, ch.tx_dcs);
    return {{
        {"RX FREQ", freq(ch.rx_freq)},
        {"DECODER CTCSS", decoder[0]},
        {"DECODER DCS", decoder[1]},
        {"TX FREQ", ch.in_use && ch.tx_inhibit ? std::string("inhibited") : freq(ch.tx_freq)},
        {"ENCODER CTCSS", encoder[0]},
        {"ENCODER DCS", encoder[1]},
    }};
}

// The image's name field as the name it stands for: the base name and the
// extension up to their first zero, safe to show (see printable).
std::string name_in(std::span<const uint8_t, eeprom_size> image) {
    const auto field = [&](std::size_t at, std::size_t size) {
        const auto begin = image.begin() + std::ptrdiff_t(at);
        return printable(
            std::string(begin, std::find(begin, begin + std::ptrdiff_t(size), 0)));
    };
    return field(name_field, name_size) + "." + field(ext_field, ext_size);
}

std::string privilege_text(uint8_t byte) {
    return formatted("%02X%s", byte,
                     byte == 0xFF   ? " (dealer)"
                     : byte == 0x96 ? " (manufacturer)"
                                    : "");
}

// Bytes outside the plan: everything but the name field, the privilege
// byte and the sum, which have their own notes or follow from the rest.
std::string other_bytes(const RadioPlan& from, const RadioPlan& to) {
    std::string listed;
    for (std::size_t i = 0; i < name_field; ++i) {
        if (i == privilege_byte || from.image[i] == to.image[i]) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s%zu %02X -> %02X", listed.empty() ? "" : ", ", i,
                      from.image[i], to.image[i]);
        listed += text;
    }
    return listed;
}

void compare(const std::string& head, const Cell& from, const Cell& to,
             std::vector<Difference>& differences) {
    if (from.value != to.value) differences.push_back({head + from.name, from.value, to.value});
}

} // namespace

std::optional<RadioPlan> plan_of_file(const std::string& path, std::string& why) {
    FileBytes file;
    Document doc;
    if (!load_data_file(path, doc, why, &file)) return std::nullopt;
    RadioPlan plan{doc.hardware, doc.globals.chan, stored_split(file.bytes).has_value(), {}};
    std::copy_n(file.bytes.begin(), eeprom_size, plan.image.begin());
    return plan;
}

RadioPlan plan_of_image(std::span<const uint8_t, eeprom_size> image) {
    const Decoded decoded = extract(image, Hardware{});
    RadioPlan plan{decoded.hardware, decoded.chan, false, {}};
    std::copy(image.begin(), image.end(), plan.image.begin());
    return plan;
}

PlanDifferences compare_plans(const RadioPlan& from, const RadioPlan& to) {
    PlanDifferences found;
    const bool with_split = from.has_split && to.has_split;
    const auto hw_from = hardware_cells(from.hardware, with_split);
    const auto hw_to = hardware_cells(to.hardware, with_split);
    for (std::size_t i = 0; i < hw_from.size(); ++i)
        compare("", hw_from[i], hw_to[i], found.differences);
    for (int c = 0; c < channel_count; ++c) {
        const auto cells_from = channel_cells(from.channels[std::size_t(c)]);
        const auto cells_to = channel_cells(to.channels[std::size_t(c)]);
        const std::string head = "CH-" + std::to_string(c + 1) + " ";
        for (std::size_t i = 0; i < cells_from.size(); ++i)
            compare(head, cells_from[i], cells_to[i], found.differences);
    }

    if (const auto a = name_in(from.image), b = name_in(to.image); a != b)
        found.notes.push_back("note: name field " + a + " -> " + b);
    if (from.image[privilege_byte] != to.image[privilege_byte])
        found.notes.push_back("note: privilege byte " + privilege_text(from.image[privilege_byte]) +
                              " -> " + privilege_text(to.image[privilege_byte]));
    if (found.differences.empty())
        if (const std::string bytes = other_bytes(from, to); !bytes.empty())
            found.notes.push_back("note: bytes outside the plan differ: " + bytes);
    return found;
}
