#include "files/chirp_csv.h"

#include "files/csv.h"
#include "model/hardware.h"
#include "model/number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// What CHIRP writes in the tone columns that a channel's tone mode does not use.
constexpr const char* unused_ctcss = "88.5";
constexpr const char* unused_dcs = "023";
// The furthest CHIRP writes a transmit frequency as an offset, in MHz.
constexpr double offset_limit = 70.0;
// CHIRP needs a power as a wattage; the radio has one level.
constexpr const char* power = "5W";

std::string trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

std::string mhz(double f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", f);
    return text;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Frequencies compared in the raster's own units of 10 Hz.
constexpr double units_per_mhz = 100000.0;
long long units(double f) {
    return std::llround(f * units_per_mhz);
}

std::string ctcss_text(int16_t index) {
    return trim(ctcss_tab[size_t(index)]);
}

// --- export ------------------------------------------------------------------

struct ToneColumns {
    std::string tone;
    std::string rtone = unused_ctcss, ctone = unused_ctcss;
    std::string dtcs = unused_dcs, polarity = "NN", rx_dtcs = unused_dcs;
    std::string cross = "Tone->Tone";
};

// CHIRP's Tone keeps the receiver open; TSQL and DTCS are one tone or code
// both ways, DTCS with polarity NR sending the code and receiving its
// complement; everything else is Cross with its CrossMode, transmit side
// first. CHIRP releases without a CrossMode column read every Cross row as
// Tone->Tone, so only that kind of Cross means the same channel to them.
ToneColumns tone_columns(const Channel& ch) {
    ToneColumns t;
    if (ch.tone_type == tone_ctcss) {
        const int16_t rx = ch.rx_ctcss, tx = ch.tx_ctcss;
        if (rx == 0 && tx == 0) return t;
        if (rx == 0) {
            t.tone = "Tone";
            t.rtone = ctcss_text(tx);
        } else if (rx == tx) {
            t.tone = "TSQL";
            t.rtone = t.ctone = ctcss_text(tx);
        } else {
            t.tone = "Cross";
            t.cross = tx == 0 ? "->Tone" : "Tone->Tone";
            if (tx != 0) t.rtone = ctcss_text(tx);
            t.ctone = ctcss_text(rx);
        }
    } else if (ch.tone_type == tone_dcs) {
        const int16_t rx = ch.rx_dcs, tx = ch.tx_dcs;
        if (rx == 0 && tx == 0) return t;
        if (rx == tx || (tx != 0 && rx == dcs_complement[size_t(tx)])) {
            t.tone = "DTCS";
            t.dtcs = t.rx_dtcs = dcs_tab[size_t(tx)];
            if (rx != tx) t.polarity = "NR";
        } else {
            t.tone = "Cross";
            t.cross = rx == 0 ? "DTCS->" : tx == 0 ? "->DTCS" : "DTCS->DTCS";
            if (tx != 0) t.dtcs = dcs_tab[size_t(tx)];
            if (rx != 0) t.rx_dtcs = dcs_tab[size_t(rx)];
        }
    }
    return t;
}

struct DuplexColumns {
    std::string duplex, offset;
};

// CHIRP's own rule: a transmit frequency within 70 MHz of receive is + or -
// with the difference as Offset, any other is split with the transmit
// frequency as Offset.
DuplexColumns duplex_columns(const Channel& ch) {
    if (ch.tx_inhibit) return {"off", mhz(0.0)};
    const long long apart = units(ch.tx_freq) - units(ch.rx_freq);
    if (apart == 0) return {"", mhz(0.0)};
    if (std::llabs(apart) <= units(offset_limit))
        return {apart > 0 ? "+" : "-", mhz(double(std::llabs(apart)) / units_per_mhz)};
    return {"split", mhz(ch.tx_freq)};
}

// CHIRP's TStep in kHz, which it needs as a number: the first step of the
// raster's pair (5 or 10 kHz) when the receive frequency lies on it,
// otherwise the second (6.25 or 12.5 kHz).
std::string tuning_step(const Channel& ch, const Hardware& hw) {
    const size_t first = hw.spacing == 0 ? 0 : 2;
    const int32_t step = units(ch.rx_freq) % chan_spacing[first] == 0 ? chan_spacing[first]
                                                                      : chan_spacing[first + 1];
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", step / 100.0);
    return text;
}

// --- import ------------------------------------------------------------------

// One data row and the header's columns.
class Row {
  public:
    Row(const CsvRecord& record, const std::map<std::string, size_t>& columns)
        : record_(record), columns_(columns) {}
    int line() const { return record_.line; }
    std::string get(const char* column) const {
        const auto it = columns_.find(lower(column));
        if (it == columns_.end() || it->second >= record_.fields.size()) return "";
        return trim(record_.fields[it->second]);
    }

  private:
    const CsvRecord& record_;
    const std::map<std::string, size_t>& columns_;
};

// Reads one data row into a channel. Each step answers false, with `why`
// saying the first reason found, when the row cannot go into the radio.
class RowReader {
  public:
    RowReader(const Hardware& hw, std::vector<CsvNote>& changed) : hw_(hw), changed_(changed) {
        hw_.auto_band = 0;
    }

    bool read(const Row& row, Channel& ch) {
        row_ = &row;
        ch = Channel{};
        ch.in_use = 1;
        return frequencies(ch) && tones(ch);
    }
    const std::string& why() const { return why_; }

  private:
    bool refuse(const std::string& text) {
        why_ = text;
        return false;
    }

    bool frequencies(Channel& ch) {
        if (!frequency(row_->get("Frequency"), "Frequency", ch.rx_freq)) return false;
        const std::string duplex = lower(row_->get("Duplex"));
        const std::string offset_text = row_->get("Offset");
        if (duplex.empty()) {
            ch.tx_freq = ch.rx_freq;
            return true;
        }
        if (duplex == "+" || duplex == "-") {
            const auto offset = parse_number(offset_text);
            if (!offset) return refuse("Offset " + quoted(offset_text) + " is not a number");
            return on_raster(ch.rx_freq + (duplex == "+" ? *offset : -*offset),
                             "transmit frequency", ch.tx_freq);
        }
        if (duplex == "split") return frequency(offset_text, "transmit frequency", ch.tx_freq);
        if (duplex == "off") {
            // CSV has no place for an inhibited transmitter's frequency; the
            // frequency rule keeps the proposed one in the band.
            ch.tx_inhibit = 1;
            ch.tx_freq = ch.rx_freq + hw_.split;
            hw_.check_freq(&ch.tx_freq);
            return true;
        }
        return refuse("Duplex " + quoted(row_->get("Duplex")) +
                      " is not one of +, -, split, off or empty");
    }

    bool frequency(const std::string& text, const char* what, double& f) {
        if (text.empty()) return refuse(std::string(what) + " is empty");
        const auto value = parse_number(text);
        if (!value) return refuse(std::string(what) + " " + quoted(text) + " is not a number");
        return on_raster(*value, what, f);
    }

    // In the band, then through the program's frequency rule.
    bool on_raster(double f, const char* what, double& snapped) {
        const auto band = size_t(hw_.band == 0 ? 0 : 1);
        if (!(f >= lo_freq[band] && f <= hi_freq[band])) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s %s MHz is outside the file's %s band (%.1f to %.1f MHz)", what,
                          mhz(f).c_str(), freq_opt[band], lo_freq[band], hi_freq[band]);
            return refuse(text);
        }
        snapped = f;
        hw_.check_freq(&snapped);
        if (std::fabs(snapped - f) > 1e-7)
            changed_.push_back({row_->line(), std::string(what) + " " + mhz(f) + " MHz taken as " +
                                                  mhz(snapped) +
                                                  " MHz, the next point of the channel raster"});
        return true;
    }

    bool ctcss(const char* column, int16_t& index) {
        const std::string value = row_->get(column);
        if (value.empty()) return refuse(std::string(column) + " is empty");
        if (const auto hz = parse_number(value)) {
            for (size_t i = 1; i < ctcss_tab.size(); ++i) {
                if (std::fabs(*parse_number(ctcss_text(int16_t(i))) - *hz) < 0.01) {
                    index = int16_t(i);
                    return true;
                }
            }
        }
        return refuse(std::string(column) + " " + quoted(value) +
                      " is not one of the radio's 38 CTCSS tones");
    }

    // A DCS code with its polarity: a reversed one ('R') is the inverted code.
    bool dcs(const char* column, char polarity, int16_t& index) {
        const std::string value = row_->get(column);
        if (value.empty()) return refuse(std::string(column) + " is empty");
        const bool digits = std::all_of(value.begin(), value.end(),
                                        [](char c) { return std::isdigit(uint8_t(c)) != 0; });
        if (digits && value.size() <= 3) {
            const std::string code = std::string(3 - value.size(), '0') + value;
            for (size_t i = 1; i < dcs_tab.size(); ++i) {
                if (code == dcs_tab[i]) {
                    index = polarity == 'R' ? dcs_complement[i] : int16_t(i);
                    return true;
                }
            }
        }
        return refuse(std::string(column) + " " + quoted(value) +
                      " is not one of the radio's 104 DCS codes");
    }

    // CHIRP's Tone is the encoder alone, TSQL and DTCS one tone or code both
    // ways, Cross the two sides by CrossMode, transmit side first.
    bool tones(Channel& ch) {
        const std::string shown = row_->get("Tone");
        const std::string mode = lower(shown);
        if (mode.empty()) return true;
        if (mode == "tone") return ctcss("rToneFreq", ch.tx_ctcss) && checked(ch);
        if (mode == "tsql") {
            if (!ctcss("cToneFreq", ch.rx_ctcss)) return false;
            ch.tx_ctcss = ch.rx_ctcss;
            return checked(ch);
        }
        if (mode == "tsql-r" || mode == "dtcs-r")
            return refuse("Tone " + quoted(shown) + " (a squelch that closes on the " +
                          (mode == "tsql-r" ? "tone" : "code") + ") is not one the radio can do");
        if (mode != "dtcs" && mode != "cross")
            return refuse("Tone " + quoted(shown) + " is not one the radio can do");

        std::string polarity = row_->get("DtcsPolarity");
        for (char& c : polarity)
            c = char(std::toupper(uint8_t(c)));
        if (polarity.empty()) polarity = "NN";
        if (polarity.size() != 2 || polarity.find_first_not_of("NR") != std::string::npos)
            return refuse("DtcsPolarity " + quoted(polarity) + " is not NN, NR, RN or RR");
        if (mode == "dtcs")
            return dcs("DtcsCode", polarity[0], ch.tx_dcs) &&
                   dcs("DtcsCode", polarity[1], ch.rx_dcs) && checked(ch);

        const std::string cross = row_->get("CrossMode");
        const std::string c = lower(cross.empty() ? "Tone->Tone" : cross);
        if (c == "tone->tone" || c == "tone->" || c == "->tone")
            return (c == "->tone" || ctcss("rToneFreq", ch.tx_ctcss)) &&
                   (c == "tone->" || ctcss("cToneFreq", ch.rx_ctcss)) && checked(ch);
        if (c == "dtcs->dtcs" || c == "dtcs->" || c == "->dtcs")
            return (c == "->dtcs" || dcs("DtcsCode", polarity[0], ch.tx_dcs)) &&
                   (c == "dtcs->" || dcs("RxDtcsCode", polarity[1], ch.rx_dcs)) && checked(ch);
        if (c == "tone->dtcs" || c == "dtcs->tone")
            return refuse("CrossMode " + quoted(cross) +
                          " mixes a CTCSS tone and a DCS code; a channel of the radio has one "
                          "kind");
        return refuse("CrossMode " + quoted(cross) + " is not one the radio can do");
    }

    static bool checked(Channel& ch) {
        ch.chk_sub_audio();
        return true;
    }

    Hardware hw_;
    std::vector<CsvNote>& changed_;
    const Row* row_ = nullptr;
    std::string why_;
};

} // namespace

std::string export_csv(const RadioSys& radio, const Hardware& hw) {
    std::string out;
    for (size_t i = 0; i < chirp_columns.size(); ++i)
        out += std::string(i ? "," : "") + chirp_columns[i];
    out += "\n";
    for (size_t i = 0; i < radio.chan.size(); ++i) {
        const Channel& ch = radio.chan[i];
        if (!ch.in_use) continue;
        const DuplexColumns d = duplex_columns(ch);
        const ToneColumns t = tone_columns(ch);
        const std::vector<std::string> row = {std::to_string(i + 1),
                                              "",
                                              mhz(ch.rx_freq),
                                              d.duplex,
                                              d.offset,
                                              t.tone,
                                              t.rtone,
                                              t.ctone,
                                              t.dtcs,
                                              t.polarity,
                                              t.rx_dtcs,
                                              t.cross,
                                              "FM",
                                              tuning_step(ch, hw),
                                              "",
                                              power,
                                              ""};
        for (size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + csv_field(row[c]);
        out += "\n";
    }
    return out;
}

Imported import_csv(std::string_view text, const Hardware& hw) {
    Imported result;
    const int band = hw.band == 0 ? 0 : 1;
    for (Channel& ch : result.chan)
        ch.initFreq(band);

    int open_quote = 0;
    const std::vector<CsvRecord> records = read_csv(text, open_quote);
    if (open_quote) {
        result.refused.push_back({open_quote, "a quote is not closed"});
        return result;
    }
    if (records.empty()) {
        result.refused.push_back({0, "there is no header line"});
        return result;
    }
    std::map<std::string, size_t> columns;
    for (size_t i = 0; i < records[0].fields.size(); ++i)
        columns.emplace(lower(trim(records[0].fields[i])), i);
    if (!columns.count("frequency")) {
        result.refused.push_back({records[0].line, "the header has no Frequency column"});
        return result;
    }

    struct Placed {
        std::optional<int> location;
        Channel ch;
    };
    std::vector<Placed> rows;
    RowReader reader(hw, result.changed);
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        if (std::all_of(record.fields.begin(), record.fields.end(),
                        [](const std::string& f) { return trim(f).empty(); }))
            continue;
        const Row row(record, columns);
        Placed placed{std::nullopt, {}};
        const std::string location = row.get("Location");
        int n;
        const auto [stop, failed] =
            std::from_chars(location.data(), location.data() + location.size(), n);
        if (failed == std::errc() && stop == location.data() + location.size()) placed.location = n;
        if (!reader.read(row, placed.ch)) result.refused.push_back({record.line, reader.why()});
        if (rows.size() == channel_count)
            result.refused.push_back({record.line, "a seventh channel: the radio has six"});
        rows.push_back(placed);
    }
    if (!result.refused.empty()) return result;

    std::array<bool, channel_count> taken{};
    bool by_location = true;
    for (const Placed& p : rows) {
        if (!p.location || *p.location < 1 || *p.location > channel_count ||
            taken[size_t(*p.location - 1)]) {
            by_location = false;
            break;
        }
        taken[size_t(*p.location - 1)] = true;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        result.chan[by_location ? size_t(*rows[i].location - 1) : i] = rows[i].ch;

    if (band == 0 && !result.chan[0].in_use)
        result.refused.push_back({0, "CH-1 would be empty, but a VHF file needs CH-1 in use: "
                                     "the band is taken from its receive frequency"});
    return result;
}
