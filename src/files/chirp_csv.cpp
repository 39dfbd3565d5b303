/*
 * Converts between the radio's channels and the CSV columns of CHIRP. export_csv makes a row of
 * each channel in use from duplex_columns, tone_columns and tuning_step. For the way back
 * place_csv_rows comes first: it parses the text and assigns rows to channels, and csv_band and
 * import_csv both work on its result, the one to tell the band, the other to read the rows through
 * a RowReader. Problems are gathered as notes with line numbers, so that one run can report
 * several rows.
 */
#include "files/chirp_csv.h"

#include "files/csv.h"
#include "model/hardware.h"
#include "model/number.h"
#include "text/format.h"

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
    // The carriage return counts as a blank too, so one left at the end of a field does not spoil
    // a comparison.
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
    return formatted("%.6f", f);
}

std::string quoted(const std::string& s) {
    // For messages only; quotes inside `s` are not doubled. Fields of the file go through
    // csv_field instead.
    return "\"" + s + "\"";
}

// Frequencies compared in the raster's own units of 10 Hz.
constexpr double units_per_mhz = 100000.0;
long long units(double f) {
    // Rounding to whole units makes equality exact: 146.52 and 146.5200000001 are both 14652000.
    return std::llround(f * units_per_mhz);
}

std::string ctcss_text(int16_t index) {
    // `index` is not checked, so it must lie within the table. Index 0 stands for no tone, and the
    // callers here pass others only.
    return trim(ctcss_tab[size_t(index)]);
}

// --- export ------------------------------------------------------------------

struct ToneColumns {
    // The initial values are the row of a channel without tones: Tone empty and the other columns
    // filled as CHIRP fills them. tone_columns changes only what its channel uses.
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
        // Only the transmitter has a tone: rToneFreq carries it, and cToneFreq keeps the unused
        // value.
        if (rx == 0) {
            t.tone = "Tone";
            t.rtone = ctcss_text(tx);
        } else if (rx == tx) {
            t.tone = "TSQL";
            t.rtone = t.ctone = ctcss_text(tx);
        } else {
            t.tone = "Cross";
            // Both not equal and not both 0 here, so tx == 0 means a tone on receive alone:
            // CrossMode "->Tone" with the tone in cToneFreq, while rToneFreq stays 88.5.
            t.cross = tx == 0 ? "->Tone" : "Tone->Tone";
            if (tx != 0) t.rtone = ctcss_text(tx);
            t.ctone = ctcss_text(rx);
        }
    } else if (ch.tone_type == tone_dcs) {
        const int16_t rx = ch.rx_dcs, tx = ch.tx_dcs;
        if (rx == 0 && tx == 0) return t;
        // The test of tx against 0 keeps the table's entry 0, which is no code, out of the
        // comparison.
        if (rx == tx || (tx != 0 && rx == dcs_complement[size_t(tx)])) {
            t.tone = "DTCS";
            // Both columns name the code sent. When the receive side is its complement, the
            // polarity NR says so, and dcs() turns that back into the complement's index on
            // import.
            t.dtcs = t.rx_dtcs = dcs_tab[size_t(tx)];
            if (rx != tx) t.polarity = "NR";
        } else {
            t.tone = "Cross";
            // The two codes are written as they stand in the table, each in its own column, so the
            // polarity stays NN.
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
    // An inhibited transmitter is tested first, so its transmit frequency does not reach the file.
    if (ch.tx_inhibit) return {"off", mhz(0.0)};
    // Receive 146.94 and transmit 146.34 are 60000 units apart, which gives "-" and "0.600000".
    // Exactly 70 MHz still counts as an offset; one unit more is split.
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
    // chan_spacing holds two pairs of steps, and the hardware's spacing picks the pair.
    const size_t first = hw.spacing == 0 ? 0 : 2;
    // The steps are in units of 10 Hz too. With the pair 500 and 625, 146.52 MHz is 14652000,
    // which 500 divides, so 5.00; 146.50625 MHz leaves 125, so 6.25.
    const int32_t step = units(ch.rx_freq) % chan_spacing[first] == 0 ? chan_spacing[first]
                                                                      : chan_spacing[first + 1];
    return formatted("%.2f", step / 100.0);
}

// --- import ------------------------------------------------------------------

// One data row and the header's columns.
class Row {
  public:
    // Keeps references only, so the record and the column map must outlive the row.
    Row(const CsvRecord& record, const std::map<std::string, size_t>& columns)
        : record_(record), columns_(columns) {}
    int line() const { return record_.line; }
    std::string get(const char* column) const {
        // The map's keys were put in lower case by place_csv_rows, so the header's spelling may
        // differ in case. A missing column, a row that is too short and a blank field all give "",
        // and the callers treat them alike.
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
    // Works on its own copy of the hardware, so clearing auto_band does not reach the caller's.
    // `changed` is the caller's list and must outlive the reader.
    RowReader(const Hardware& hw, std::vector<CsvNote>& changed) : hw_(hw), changed_(changed) {
        hw_.auto_band = 0;
    }

    bool read(const Row& row, Channel& ch) {
        // Valid only while read runs; the steps below take their fields from it.
        row_ = &row;
        ch = Channel{};
        ch.in_use = 1;
        // The frequencies come first, and && stops at the first step that fails. After false the
        // channel may be half filled, and why() holds the reason until the next refusal.
        return frequencies(ch) && tones(ch);
    }
    const std::string& why() const { return why_; }

  private:
    // Returns false in every case, so that a step can end with `return refuse(...)`.
    bool refuse(const std::string& text) {
        why_ = text;
        return false;
    }

    bool frequencies(Channel& ch) {
        // The receive frequency must be read first, since the transmit side is derived from it.
        if (!frequency(row_->get("Frequency"), "Frequency", ch.rx_freq)) return false;
        const std::string duplex = lower(row_->get("Duplex"));
        const std::string offset_text = row_->get("Offset");
        if (duplex.empty()) {
            // The receive frequency has already been through the raster, so the copy needs no
            // second check. Offset is ignored here.
            ch.tx_freq = ch.rx_freq;
            return true;
        }
        if (duplex == "+" || duplex == "-") {
            const auto offset = parse_number(offset_text);
            if (!offset) return refuse("Offset " + quoted(offset_text) + " is not a number");
            // The offset is added to the receive frequency as snapped, not as written: 146.94 with
            // "-" and 0.6 gives 146.34. The sum then has to pass the band and the raster itself.
            return on_raster(ch.rx_freq + (duplex == "+" ? *offset : -*offset),
                             "transmit frequency", ch.tx_freq);
        }
        // With split, Offset holds the transmit frequency itself and must lie in the band.
        if (duplex == "split") return frequency(offset_text, "transmit frequency", ch.tx_freq);
        if (duplex == "off") {
            // CSV has no place for an inhibited transmitter's frequency; the
            // frequency rule keeps the proposed one in the band.
            ch.tx_inhibit = 1;
            hw_.set_rx(ch, ch.rx_freq);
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
        // Written as a negated "inside", so that a NaN, for which every comparison is false, is
        // refused as well.
        if (!(f >= lo_freq[band] && f <= hi_freq[band])) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s %s MHz is outside the file's %s band (%.1f to %.1f MHz)", what,
                          mhz(f).c_str(), freq_opt[band], lo_freq[band], hi_freq[band]);
            return refuse(text);
        }
        snapped = f;
        hw_.check_freq(&snapped);
        // 1e-7 MHz is 0.1 Hz: far below one raster unit of 1e-5 MHz, yet above the rounding of a
        // double. So only a real move is noted.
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
            // Starts at 1, as entry 0 means no tone. The comparison is by number, so "100" matches
            // a table entry of "100.0". Each entry from 1 on must be a number, because its parsed
            // value is used without a test.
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
        // Spreadsheets drop leading zeros, so "23" is read as "023". The limit of three digits
        // also keeps the subtraction in the next step from wrapping round.
        if (digits && value.size() <= 3) {
            const std::string code = std::string(3 - value.size(), '0') + value;
            for (size_t i = 1; i < dcs_tab.size(); ++i) {
                if (code == dcs_tab[i]) {
                    // The inverted code is itself an entry of the table, so a channel stores only
                    // an index and no polarity.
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
        // The squelch tone counts for both sides; what rToneFreq says is ignored.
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

        // Read for DTCS and for each kind of Cross, so a malformed polarity refuses a Tone->Tone
        // row too.
        std::string polarity = row_->get("DtcsPolarity");
        for (char& c : polarity)
            c = char(std::toupper(uint8_t(c)));
        if (polarity.empty()) polarity = "NN";
        // The test of the length comes first, since both characters are indexed below.
        if (polarity.size() != 2 || polarity.find_first_not_of("NR") != std::string::npos)
            return refuse("DtcsPolarity " + quoted(polarity) + " is not NN, NR, RN or RR");
        // The first letter is the transmit side, the second the receive side. Both take the code
        // from DtcsCode; RxDtcsCode counts only with Cross.
        if (mode == "dtcs")
            return dcs("DtcsCode", polarity[0], ch.tx_dcs) &&
                   dcs("DtcsCode", polarity[1], ch.rx_dcs) && checked(ch);

        const std::string cross = row_->get("CrossMode");
        // A file without the CrossMode column, or with the field empty, is read as Tone->Tone.
        const std::string c = lower(cross.empty() ? "Tone->Tone" : cross);
        // An arrow with nothing on one side leaves that side without a tone: "->Tone" skips
        // rToneFreq and "Tone->" skips cToneFreq, so those columns may hold anything.
        if (c == "tone->tone" || c == "tone->" || c == "->tone")
            return (c == "->tone" || ctcss("rToneFreq", ch.tx_ctcss)) &&
                   (c == "tone->" || ctcss("cToneFreq", ch.rx_ctcss)) && checked(ch);
        // Unlike DTCS, the receive side has its own column here, RxDtcsCode.
        if (c == "dtcs->dtcs" || c == "dtcs->" || c == "->dtcs")
            return (c == "->dtcs" || dcs("DtcsCode", polarity[0], ch.tx_dcs)) &&
                   (c == "dtcs->" || dcs("RxDtcsCode", polarity[1], ch.rx_dcs)) && checked(ch);
        if (c == "tone->dtcs" || c == "dtcs->tone")
            return refuse("CrossMode " + quoted(cross) +
                          " mixes a CTCSS tone and a DCS code; a channel of the radio has one "
                          "kind");
        return refuse("CrossMode " + quoted(cross) + " is not one the radio can do");
    }

    // Returns true, so that it can stand last in a chain of && and runs only when the tones before
    // it were read.
    static bool checked(Channel& ch) {
        ch.chk_sub_audio();
        return true;
    }

    Hardware hw_;
    std::vector<CsvNote>& changed_;
    const Row* row_ = nullptr;
    std::string why_;
};

// The frequencies a row names as it writes them, to tell its band by:
// receive, and transmit where Duplex gives one. A field that is no number
// is left for the row's reading to refuse.
std::vector<double> row_frequencies(const Row& row) {
    std::vector<double> all;
    const auto rx = parse_number(row.get("Frequency"));
    // Without a receive frequency an offset means nothing, so the row contributes none.
    if (!rx) return all;
    all.push_back(*rx);
    const std::string duplex = lower(row.get("Duplex"));
    const auto offset = parse_number(row.get("Offset"));
    // 146.94 with "-" and 0.6 gives 146.94 and 146.34. Nothing is snapped to the raster here, as
    // the band is not known yet.
    if (offset && (duplex == "+" || duplex == "-"))
        all.push_back(*rx + (duplex == "+" ? *offset : -*offset));
    if (offset && duplex == "split") all.push_back(*offset);
    return all;
}

bool blank_record(const CsvRecord& record) {
    // Also true for a record with no fields at all.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& f) { return trim(f).empty(); });
}

// A row of a file with a Location column says something beside its Location.
bool used(const CsvRecord& record, size_t location_column) {
    // A row such as "5,,," is a numbered but empty place; place_csv_rows passes over it without a
    // note.
    for (size_t i = 0; i < record.fields.size(); ++i)
        if (i != location_column && !trim(record.fields[i]).empty()) return true;
    return false;
}

std::optional<int> whole_number(const std::string& text) {
    int n;
    const auto [stop, failed] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be used up, so "3.0" and "2a" are refused; a number too large for int
    // comes back as an error. `n` is read only after success.
    if (failed != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    return n;
}

// "line 2", "lines 2, 5 and 7".
std::string line_list(const std::vector<int>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

} // namespace

std::string export_csv(const RadioSys& radio, const Hardware& hw) {
    std::string out;
    for (size_t i = 0; i < chirp_columns.size(); ++i)
        out += std::string(i ? "," : "") + chirp_columns[i];
    out += "\n";
    for (size_t i = 0; i < radio.chan.size(); ++i) {
        const Channel& ch = radio.chan[i];
        // A channel not in use leaves no row, and the others keep their numbers: with CH-2 empty
        // the Locations run 1, 3 and on.
        if (!ch.in_use) continue;
        const DuplexColumns d = duplex_columns(ch);
        const ToneColumns t = tone_columns(ch);
        // The values must stand in the order of chirp_columns, from which the header line is made;
        // a column added there needs its value at the same place here.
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

CsvRows place_csv_rows(std::string_view text, std::optional<int> first) {
    CsvRows rows;
    int open_quote = 0;
    rows.records = read_csv(text, open_quote);
    // 0 means no open quote; any other value is used as the line to report. The records cannot be
    // relied on then, so nothing is placed.
    if (open_quote) {
        rows.refused.push_back({open_quote, "a quote is not closed"});
        return rows;
    }
    if (rows.records.empty()) {
        rows.refused.push_back({0, "there is no header line"});
        return rows;
    }
    // emplace keeps the first of two columns with the same name, so a repeated heading does not
    // replace it.
    for (size_t i = 0; i < rows.records[0].fields.size(); ++i)
        rows.columns.emplace(lower(trim(rows.records[0].fields[i])), i);
    if (!rows.columns.count("frequency")) {
        rows.refused.push_back({rows.records[0].line, "the header has no Frequency column"});
        return rows;
    }

    const auto location_column = rows.columns.find("location");
    // With `first` 10, Locations 10 to 15 become CH-1 to CH-6; without it, 1 to 6 do.
    const int lowest = first.value_or(1);
    const std::string taken = "Locations " + std::to_string(lowest) + " to " +
                              std::to_string(lowest + channel_count - 1) + " are CH-1 to CH-" +
                              std::to_string(channel_count);
    size_t in_order = 0;
    for (size_t r = 1; r < rows.records.size(); ++r) {
        const CsvRecord& record = rows.records[r];
        // Blank rows are passed over before any counting, so they take no channel when the rows go
        // in order.
        if (blank_record(record)) continue;
        // Without a Location column the rows fill the channels in the order of the file, and each
        // row beyond the last channel is refused.
        if (location_column == rows.columns.end()) {
            if (in_order == channel_count)
                rows.refused.push_back({record.line, "a seventh channel: the radio has six"});
            else
                rows.placed[in_order++] = r;
            continue;
        }
        if (!used(record, location_column->second)) continue;
        const std::string location = Row(record, rows.columns).get("Location");
        const std::optional<int> n = whole_number(location);
        if (!n) {
            rows.refused.push_back({record.line, location.empty() ? "Location is empty"
                                                                  : "Location " + quoted(location) +
                                                                        " is not a whole number"});
            continue;
        }
        const std::string named = "Location " + std::to_string(*n);
        // Widened, so that a Location near the limit of int cannot overflow.
        const long long index = (long long)*n - lowest;
        if (index < 0 || index >= channel_count) {
            // Without `first`, Location 7 is refused, so that a channel is not lost unnoticed,
            // while Location 0 is only left out. With `first` the caller has chosen a section of a
            // longer list, and rows on either side of it are left out with a note.
            if (index >= channel_count && !first)
                rows.refused.push_back({record.line, named + " is past CH-6: " + taken});
            else
                rows.left_out.push_back({record.line, named + " left out: " + taken});
            continue;
        }
        std::optional<size_t>& slot = rows.placed[size_t(index)];
        // The first row keeps the channel; the later one is refused and names the line it clashes
        // with.
        if (slot) {
            rows.refused.push_back(
                {record.line,
                 named + " again: line " + std::to_string(rows.records[*slot].line) + " has it"});
            continue;
        }
        slot = r;
    }
    // Only rows that got a channel count; a Name in a row left out does not set the flag.
    for (const auto& slot : rows.placed)
        if (slot && !Row(rows.records[*slot], rows.columns).get("Name").empty()) rows.names = true;
    return rows;
}

CsvBand csv_band(const CsvRows& rows) {
    // The lines whose frequencies lie in VHF, in UHF, and in neither.
    std::array<std::vector<int>, 3> where;
    for (const auto& slot : rows.placed) {
        if (!slot) continue;
        const Row row(rows.records[*slot], rows.columns);
        // One flag for each list, so a row is listed once even when both its frequencies lie in
        // the same band, and in two lists when they do not.
        std::array<bool, 3> in{};
        for (const double f : row_frequencies(row)) {
            bool found = false;
            for (size_t band = 0; band < 2; ++band)
                if (f >= lo_freq[band] && f <= hi_freq[band]) in[band] = found = true;
            if (!found) in[2] = true;
        }
        for (size_t w = 0; w < where.size(); ++w)
            if (in[w]) where[w].push_back(row.line());
    }
    // Counts the lists that have lines. A band is given only when one list has them and it is not
    // the "neither" list: 0 for VHF, 1 for UHF.
    const size_t kinds = size_t(std::count_if(where.begin(), where.end(),
                                              [](const auto& lines) { return !lines.empty(); }));
    if (kinds == 1 && where[2].empty()) return {where[0].empty() ? 1 : 0, ""};
    // No placed row had a Frequency that is a number, so there is nothing to judge by.
    if (kinds == 0) return {-1, "no channel's frequency tells the band"};
    std::string why = "the frequencies do not lie in one band:";
    const char* sep = " ";
    for (size_t band = 0; band < 2; ++band) {
        if (where[band].empty()) continue;
        char range[48];
        std::snprintf(range, sizeof range, " in %s (%.1f to %.1f MHz)", freq_opt[band],
                      lo_freq[band], hi_freq[band]);
        why += sep + line_list(where[band]) + range;
        sep = ", ";
    }
    if (!where[2].empty()) why += sep + line_list(where[2]) + " in neither";
    return {-1, why};
}

Imported import_csv(const CsvRows& rows, const Hardware& hw) {
    Imported result;
    const int band = hw.band == 0 ? 0 : 1;
    // Gives every channel the band's initial frequency; those that a row fills are started afresh
    // by RowReader::read, so this lasts for the channels without one.
    for (Channel& ch : result.chan)
        ch.initFreq(band);
    // Rows already refused at placing do not stop the reading, so the user sees the faults of the
    // other rows in the same run.
    result.refused = rows.refused;

    // The reader adds to result.changed while it reads, so `result` has to stay where it is until
    // the loop ends.
    RowReader reader(hw, result.changed);
    for (size_t i = 0; i < channel_count; ++i) {
        if (!rows.placed[i]) continue;
        const Row row(rows.records[*rows.placed[i]], rows.columns);
        if (!reader.read(row, result.chan[i])) result.refused.push_back({row.line(), reader.why()});
    }
    // The notes come from placing and from reading, and the reading goes by channel, not by line.
    // A stable sort keeps notes of one line in the order they arose, such as receive before
    // transmit.
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const CsvNote& a, const CsvNote& b) { return a.line < b.line; });
    std::stable_sort(result.changed.begin(), result.changed.end(),
                     [](const CsvNote& a, const CsvNote& b) { return a.line < b.line; });
    // The channels may be half filled at this point. Returning here also avoids a complaint about
    // an empty CH-1 when its row was merely refused.
    if (!result.refused.empty()) return result;

    // Asked only of VHF; a UHF file may leave CH-1 empty.
    if (band == 0 && !result.chan[0].in_use)
        result.refused.push_back({0, "CH-1 would be empty, but a VHF file needs CH-1 in use: "
                                     "the band is taken from its receive frequency"});
    return result;
}
