/*
 * Turns decoded plan data and findings into JSON values. Table indexes go through entry, which
 * strips the table's text of spaces or gives null when the index lies outside the table; the tone
 * helpers add the rule that an index of zero or less means no tone. The functions after the
 * anonymous namespace build their objects and arrays from these helpers and keep no state between
 * calls.
 */
#include "cli/findings_json.h"

#include "cli/options.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

std::string trimmed(std::string_view text) {
    // For "  5.0 " first is 2 and the last non-space is at 4, so 4 - 2 + 1 = 3 characters are
    // kept. A blank text has returned before that sum is made.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

template <std::size_t N> Json entry(const std::array<const char*, N>& table, int index) {
    // An index from the image may point outside the table; null then stands for it and the array
    // is not read.
    if (index < 0 || std::size_t(index) >= N) return nullptr;
    return trimmed(table[std::size_t(index)]);
}

// To the 10 Hz the image stores, so that the number reads as it is shown.
double mhz(double value) {
    // For 146.520004 the product is 14652000.4, which rounds to 14652000 and divides back to
    // 146.52.
    return std::round(value * 1e5) / 1e5;
}

// A CTCSS tone in Hz; null for off or an index past the table.
Json ctcss(int index) {
    if (index <= 0 || std::size_t(index) >= ctcss_tab.size()) return nullptr;
    // The tone goes out as a number, so the table's text is parsed; text that is no number gives
    // null as well.
    const auto hz = parse_number(trimmed(ctcss_tab[std::size_t(index)]));
    return hz ? Json(*hz) : Json(nullptr);
}

Json dcs(int index) {
    // entry would accept index 0 as a row of the table, so it has to be turned away here to come
    // out as null.
    if (index <= 0) return nullptr;
    return entry(dcs_tab, index);
}

const char* kind_name(FaultKind kind) {
    switch (kind) {
    case FaultKind::no_split:
        return "no_split";
    case FaultKind::length:
        return "length";
    case FaultKind::sum:
        return "sum";
    case FaultKind::split:
        return "split";
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case FaultKind::image:
        break;
    }
    return "image";
}

} // namespace

Json hardware_json(const Hardware& hw) {
    return {{"freq_band", entry(freq_opt, hw.band)},
            {"prescaler", entry(pre_str, hw.prescaler)},
            {"chan_step", entry(spc_str, hw.spacing)},
            {"if_mhz", std::round(hw.if_freq * 10) / 10},
            {"local_offset", entry(inj_side, hw.injection)},
            {"ref_osc", entry(xtal_str, hw.ref_osc)},
            {"default_split_mhz", std::round(hw.split * 10) / 10}};
}

Json channels_json(const Channels& channels) {
    Json list = Json::array();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const Channel& ch = channels[i];
        // One tone type covers both directions, so at most one of these two is true, and an unused
        // channel has neither, whatever tone indexes it still holds.
        const bool ctcss_kind = ch.in_use && ch.tone_type == tone_ctcss;
        const bool dcs_kind = ch.in_use && ch.tone_type == tone_dcs;
        list.push_back({{"channel", i + 1},
                        {"in_use", ch.in_use != 0},
                        {"rx_mhz", ch.in_use ? Json(mhz(ch.rx_freq)) : Json(nullptr)},
                        {"tx_mhz", ch.in_use ? Json(mhz(ch.tx_freq)) : Json(nullptr)},
                        {"tx_inhibit", ch.in_use && ch.tx_inhibit},
                        {"decoder_ctcss", ctcss_kind ? ctcss(ch.rx_ctcss) : Json(nullptr)},
                        {"decoder_dcs", dcs_kind ? dcs(ch.rx_dcs) : Json(nullptr)},
                        {"encoder_ctcss", ctcss_kind ? ctcss(ch.tx_ctcss) : Json(nullptr)},
                        {"encoder_dcs", dcs_kind ? dcs(ch.tx_dcs) : Json(nullptr)}});
    }
    return list;
}

Json faults_json(const std::vector<Fault>& faults) {
    Json list = Json::array();
    for (const Fault& fault : faults)
        list.push_back({{"kind", kind_name(fault.kind)}, {"text", json_text(fault.text)}});
    return list;
}

void put_differences(Json& obj, const PlanDifferences& found) {
    Json differences = Json::array();
    for (const Difference& d : found.differences)
        differences.push_back({{"field", d.field},
                               {"before", json_text(d.before)},
                               {"after", json_text(d.after)}});
    Json notes = Json::array();
    for (const std::string& note : found.notes)
        notes.push_back(json_text(note));
    // Both keys are set even when nothing was found, then as empty arrays, and they replace what
    // obj held under these names.
    obj["differences"] = std::move(differences);
    obj["notes"] = std::move(notes);
}
