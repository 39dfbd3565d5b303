/*
 * Turns a CSV roster and a fleet's plan into one image a radio, gathering faults instead of
 * stopping at the first bad cell. read_roster loads the plan, parses the CSV and maps the header's
 * names to Columns through column_of; each row then copies its plan's Document, set_cell changes
 * the copy cell by cell, and the result is formatted into the row's image. The helpers explain a
 * refusal through a `why` string, which read_roster pairs with a line and a column. Rows may stand
 * beside faults, so a caller must look at faults before it uses rows.
 */
#include "cli/roster.h"

#include "cli/check.h"
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/options.h"
#include "files/csv.h"
#include "ledger/record.h"
#include "model/document.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "text/format.h"
#include "text/printable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

// Strips spaces and tabs but no line ends. Text of blanks alone gives "", which read_roster takes
// as an empty cell.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string mhz(double f, const char* format = "%.5f") {
    return formatted(format, f);
}

// The index of `value` in a table of the screens' entries, compared without
// their padding and case; none when it is not one of them.
template <size_t N>
std::optional<int16_t> entry_of(const std::array<const char*, N>& table, const std::string& value) {
    const std::string wanted = upper(trimmed(value));
    // The position found is the very number the channel or hardware field stores, so the order of
    // the tables is part of the image's meaning.
    for (size_t i = 0; i < N; ++i)
        if (upper(trimmed(table[i])) == wanted) return int16_t(i);
    return std::nullopt;
}

// What one column sets: a channel's cell or a hardware row.
enum class Cell {
    rx_freq,
    decoder_ctcss,
    decoder_dcs,
    tx_freq,
    encoder_ctcss,
    encoder_dcs,
    prescalar,
    chan_step,
    if_freq,
    local_offset,
    ref_osc,
};

struct Column {
    Cell cell;
    int channel = 0; // for a channel's cell, 0 to 5
};

// The column's field in the names diff prints; none for one the roster
// cannot set, with `why` saying so.
std::optional<Column> column_of(const std::string& name, std::string& why) {
    const std::string n = upper(trimmed(name));
    static const std::map<std::string, Cell> hardware = {
        {"PRESCALAR", Cell::prescalar},       {"CHAN STEP", Cell::chan_step},
        {"IF", Cell::if_freq},                {"LOCAL OFFSET", Cell::local_offset},
        {"REF OSC", Cell::ref_osc},
    };
    // The channel stays 0 here; it has no meaning for a hardware row.
    if (const auto h = hardware.find(n); h != hardware.end()) return Column{h->second};
    if (n == "FREQ BAND") {
        why = "the band is the plan's: give the radio a plan of the other band in column plan";
        return std::nullopt;
    }
    if (n == "DEFAULT SPLIT") {
        why = "the default split is not held by the radio";
        return std::nullopt;
    }
    static const std::map<std::string, Cell> channel = {
        {"RX FREQ", Cell::rx_freq},             {"DECODER CTCSS", Cell::decoder_ctcss},
        {"DECODER DCS", Cell::decoder_dcs},     {"TX FREQ", Cell::tx_freq},
        {"ENCODER CTCSS", Cell::encoder_ctcss}, {"ENCODER DCS", Cell::encoder_dcs},
    };
    // "ch-3 rx freq" arrives here as "CH-3 RX FREQ": n[3] is '3', which gives channel 2, and
    // substr(5) leaves "RX FREQ" for the lookup. The length test comes first so that n[3] and n[4]
    // exist.
    if (n.size() > 5 && n.starts_with("CH-") && n[3] >= '1' && n[3] <= '6' && n[4] == ' ')
        if (const auto c = channel.find(n.substr(5)); c != channel.end())
            return Column{c->second, n[3] - '1'};
    why = "is no field of the plan (the names are diff's: CH-3 RX FREQ, REF OSC ...)";
    return std::nullopt;
}

// A frequency cell of the plan's band, on its raster: the channel editor
// would move any other value, and the radio would then get what nobody wrote.
bool frequency(Hardware& hw, const std::string& text, double& f, std::string& why) {
    const std::optional<double> value = parse_number(text);
    if (!value) {
        why = printable(text) + " is not a frequency in MHz";
        return false;
    }
    // Any band other than 0 counts as 1, which keeps the index inside the two bands' limits.
    const int band = hw.band == 0 ? 0 : 1;
    if (*value < lo_freq[size_t(band)] || *value > hi_freq[size_t(band)]) {
        why = printable(text) + " is not in the plan's band (" + freq_cmts[size_t(band)] +
              ")";
        return false;
    }
    double snapped = *value;
    // The check runs with auto_band at 0, and the plan's own setting is put back afterwards
    // because hw belongs to the document that becomes the row's image.
    const int16_t auto_band = hw.auto_band;
    hw.auto_band = 0;
    hw.check_freq(&snapped);
    hw.auto_band = auto_band;
    // The tolerance is 5 Hz, half the last digit that mhz prints. It forgives binary rounding but
    // not a value that lies off the step.
    if (std::fabs(snapped - *value) > 0.000005) {
        why = printable(text) + " is not on the plan's channel step; the radio would get " +
              mhz(snapped);
        return false;
    }
    f = snapped;
    return true;
}

// Sets one cell as the channel list or the hardware form sets it; false with
// `why` when the value is none the field takes.
bool set_cell(Document& doc, const Column& col, const std::string& text, std::string& why) {
    // Changes are made in place and some cells touch neighbouring fields, so the order of the
    // calls counts. A refused cell makes read_roster drop the whole document.
    Hardware& hw = doc.hardware;
    Channel& c = doc.globals.chan[size_t(col.channel)];
    const std::string v = trimmed(text);
    const auto tone = [&](auto& table, const char* what) {
        const auto index = entry_of(table, v);
        if (!index) why = printable(v) + " is no " + what;
        return index;
    };
    const auto hardware_entry = [&](auto& table, int16_t& field) {
        const auto index = entry_of(table, v);
        if (!index) {
            why = printable(v) + " is not one of";
            // Lists the table's entries for the message. The comparison with back() is of pointers
            // and leaves out the comma after the last entry.
            for (const char* e : table)
                why += std::string(" ") + trimmed(e) + (e == table.back() ? "" : ",");
            return false;
        }
        field = *index;
        return true;
    };
    switch (col.cell) {
    case Cell::rx_freq:
        // The words must be tested before frequency() is tried, which would refuse them as no
        // number.
        if (upper(v) == "NOT IN USE") {
            if (col.channel == 0) {
                why = "channel 1 is always in use";
                return false;
            }
            c.in_use = 0;
            return true;
        }
        if (!frequency(hw, v, c.rx_freq, why)) return false;
        c.in_use = 1;
        // The transmit frequency follows the receive frequency: 150.0 with a split of 0.6 asks for
        // 150.6, which check_freq may then adjust. Cells are set in the header's order, so a TX
        // FREQ column to the right of this one has the last word.
        c.tx_freq = c.rx_freq + hw.split;
        hw.check_freq(&c.tx_freq);
        return true;
    case Cell::tx_freq:
        if (upper(v) == "INHIBITED") {
            // The transmit frequency is left as it was; only the flag tells that it is not to be
            // used.
            c.tx_inhibit = 1;
            c.in_use = 1;
            return true;
        }
        if (!frequency(hw, v, c.tx_freq, why)) return false;
        c.in_use = 1;
        // A written frequency lifts an inhibit that the plan had.
        c.tx_inhibit = 0;
        return true;
    case Cell::decoder_ctcss: {
        const auto i = tone(ctcss_tab, "CTCSS tone of the table (67.0 .. 250.3, off)");
        if (!i) return false;
        c.rx_ctcss = *i;
        // An encoder still at index 0, which stands for no tone here, takes the decoder's tone as
        // well. An ENCODER column further right can still change it.
        if (c.tx_ctcss == 0) c.tx_ctcss = *i;
        // A channel uses CTCSS or DCS, not both, so a real tone clears the codes of both
        // directions. Index 0 leaves them alone.
        if (*i) c.rx_dcs = c.tx_dcs = 0;
        c.chk_sub_audio();
        return true;
    }
    case Cell::decoder_dcs: {
        const auto i = tone(dcs_tab, "DCS code of the table (023 .. 754, off)");
        if (!i) return false;
        c.rx_dcs = *i;
        // As with the tones, an encoder without a code takes the decoder's.
        if (c.tx_dcs == 0) c.tx_dcs = *i;
        if (*i) c.rx_ctcss = c.tx_ctcss = 0;
        c.chk_sub_audio();
        return true;
    }
    case Cell::encoder_ctcss: {
        const auto i = tone(ctcss_tab, "CTCSS tone of the table (67.0 .. 250.3, off)");
        if (!i) return false;
        c.tx_ctcss = *i;
        // Setting the encoder alone still clears DCS on the receive side too, while the decoder's
        // own tone is kept.
        if (*i) c.rx_dcs = c.tx_dcs = 0;
        c.chk_sub_audio();
        return true;
    }
    case Cell::encoder_dcs: {
        const auto i = tone(dcs_tab, "DCS code of the table (023 .. 754, off)");
        if (!i) return false;
        c.tx_dcs = *i;
        if (*i) c.rx_ctcss = c.tx_ctcss = 0;
        c.chk_sub_audio();
        return true;
    }
    case Cell::prescalar:
        return hardware_entry(pre_str, hw.prescaler);
    case Cell::chan_step:
        return hardware_entry(spc_str, hw.spacing);
    case Cell::local_offset:
        return hardware_entry(inj_side, hw.injection);
    case Cell::ref_osc:
        return hardware_entry(xtal_str, hw.ref_osc);
    case Cell::if_freq: {
        const std::optional<double> value = parse_number(v);
        // 21.4 times ten is 214 and passes; 21.45 gives 214.5, which is half a unit from its
        // rounding and is refused. The 1e-6 absorbs the error of tenths held in binary.
        if (!value || *value < 0 || *value > 99.9 ||
            std::fabs(std::round(*value * 10) - *value * 10) > 1e-6) {
            why = printable(v) + " is not an IF of 0.0 .. 99.9 MHz in tenths";
            return false;
        }
        hw.if_freq = *value;
        return true;
    }
    }
    return false;
}

// The path from the root, without . and .. steps, so that one roster is
// named alike however the run was given it.
std::string absolute(const std::string& path) {
    std::string cwd;
    // When the working directory cannot be read, the path is tidied but stays relative. The
    // tidying works on the text alone and follows no links.
    if (path.starts_with("/") || !platform::get_cwd(cwd))
        return std::filesystem::path(path).lexically_normal().string();
    return (std::filesystem::path(cwd) / path).lexically_normal().string();
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    // For "/roster.csv" this gives "", and the caller's added slash makes that the root again.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A plan as write sends it: the document loaded, and no fault in the image
// that the radio would take wrongly.
struct Plan {
    Document doc;
    double split = 0;
    std::string sha256; // of the file's bytes
};

std::optional<Plan> load_plan(const std::string& path, std::string& why) {
    Plan plan;
    FileBytes bytes;
    if (!load_data_file(path, plan.doc, why, &bytes)) return std::nullopt;
    // Faults of any other kind do not stop the plan from being used.
    for (const Fault& fault : check_data(bytes.bytes, bytes.size))
        if (fault.kind == FaultKind::image) {
            why = fault.text;
            return std::nullopt;
        }
    // Taken from the plan as loaded; no roster column can change it.
    plan.split = plan.doc.hardware.split;
    plan.sha256 = sha256_hex(bytes.bytes.data(), bytes.bytes.size());
    return plan;
}

} // namespace

std::string RosterFault::text() const {
    std::string where = line > 0 ? "line " + std::to_string(line) : "the roster";
    if (!column.empty()) where += ", " + printable(column);
    return where + ": " + why;
}

const RosterRow* Roster::find(const std::string& tag) const {
    // Tags are compared exactly, case included. The pointer leads into rows and ends with the
    // Roster or with any change to that vector.
    for (const RosterRow& row : rows)
        if (row.tag == tag) return &row;
    return nullptr;
}

Roster read_roster(const std::string& path, const std::string& plan_path) {
    Roster roster;
    roster.path = absolute(path);
    auto fault = [&](int line, std::string column, std::string why) {
        roster.faults.push_back({line, std::move(column), std::move(why)});
    };

    std::string why;
    // A plan that fails does not end the reading: the header, the tags and the rows with their own
    // plan are still checked.
    const std::optional<Plan> plan = load_plan(plan_path, why);
    if (!plan) fault(0, "", "the plan " + printable(plan_path) + " " + why);

    std::string text;
    constexpr const char* too_large = "is larger than 4 MiB, the most a roster may be";
    const platform::Input read = platform::read_input(path.c_str(), roster_bytes_limit, text);
    if (const char* cause = why_unread(read, too_large)) {
        fault(0, "", cause);
        return roster;
    }
    int error_line = 0;
    // A non-zero error_line is the sign of failure, and the records are not used then.
    const std::vector<CsvRecord> records = read_csv(text, error_line);
    if (error_line) {
        fault(error_line, "", "a quote is left open");
        return roster;
    }
    // This must come before the count below, where size() - 1 would wrap round for an empty list.
    if (records.empty()) {
        fault(0, "", "has no header row");
        return roster;
    }
    // The header is records[0], so it is not counted as a radio.
    if (records.size() - 1 > roster_rows_limit) {
        fault(0, "", "has " + std::to_string(records.size() - 1) + " rows, more than the " +
                         std::to_string(roster_rows_limit) + " a roster may hold");
        return roster;
    }

    // The header: tag, plan, and the fields set.
    const CsvRecord& header = records[0];
    std::optional<size_t> tag_at, plan_at;
    std::vector<std::pair<size_t, Column>> fields;
    std::set<std::string> seen;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& name = header.fields[i];
        const std::string key = upper(trimmed(name));
        // Names are compared without padding or case, so "Tag" and " TAG" are one column. The
        // second is reported and otherwise ignored.
        if (!seen.insert(key).second) {
            fault(header.line, name, "the column is given twice");
            continue;
        }
        if (key == "TAG") {
            tag_at = i;
        } else if (key == "PLAN") {
            plan_at = i;
        } else if (const auto col = column_of(name, why)) {
            // The cell's position is kept with its field, and the header's order becomes the order
            // in which set_cell is called.
            fields.emplace_back(i, *col);
        } else {
            fault(header.line, name, why);
        }
    }
    // Reading goes on without tags so that faults in the cells are reported in the same run.
    if (!tag_at) fault(header.line, "tag", "the column is required");

    std::map<std::string, int> tags; // the line each tag is first on
    std::map<std::string, std::optional<Plan>> plans; // each row's own plan, loaded once
    const std::string base = directory_of(roster.path);
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        // A row shorter than the header reads as if its last cells were empty.
        auto cell = [&](size_t i) { return i < rec.fields.size() ? trimmed(rec.fields[i]) : ""; };
        // Surplus cells are a fault, but the cells under the header are still examined.
        if (rec.fields.size() > header.fields.size())
            fault(rec.line, "", "has " + std::to_string(rec.fields.size()) +
                                    " cells, more than the header's " +
                                    std::to_string(header.fields.size()));
        RosterRow row;
        row.line = rec.line;
        if (tag_at) {
            row.tag = cell(*tag_at);
            if (!valid_tag(row.tag))
                fault(rec.line, header.fields[*tag_at],
                      row.tag.empty() ? "the tag is required"
                                      : printable(row.tag) +
                                            " is no tag (1 to 32 of A-Z a-z 0-9 . _ -)");
            else if (const auto [first, fresh] = tags.emplace(row.tag, rec.line); !fresh)
                fault(rec.line, header.fields[*tag_at],
                      row.tag + " is the tag of line " + std::to_string(first->second) + " too");
        }

        // Points at the shared plan or at an entry of plans, so that no Document is copied before
        // it is needed.
        const std::optional<Plan>* own = &plan;
        if (plan_at && !cell(*plan_at).empty()) {
            const std::string given = cell(*plan_at);
            // With the roster in /fleet, "b.dat" becomes "/fleet/b.dat". The path is not tidied
            // here, so "./b.dat" counts as another plan and is loaded separately.
            row.plan = given.starts_with("/") ? given : base + "/" + given;
            // try_emplace leaves an empty entry for a new path. The first row to name a bad plan
            // gets the full reason, and later rows a short one without another load.
            auto [loaded, fresh] = plans.try_emplace(row.plan);
            if (fresh) {
                loaded->second = load_plan(row.plan, why);
                if (!loaded->second)
                    fault(rec.line, header.fields[*plan_at], printable(given) + " " + why);
            } else if (!loaded->second) {
                fault(rec.line, header.fields[*plan_at],
                      printable(given) + " cannot be loaded");
            }
            own = &loaded->second;
        } else {
            row.plan = absolute(plan_path);
        }
        // Without a plan there is no band or step to judge the cells by, so the row ends here; the
        // fault is already recorded.
        if (!*own) continue;

        // A copy for this row alone, or its cells would carry over to the next radio on the same
        // plan.
        Document doc = (*own)->doc;
        bool sound = true;
        for (const auto& [at, col] : fields) {
            const std::string value = cell(at);
            // An empty cell keeps the plan's value.
            if (value.empty()) continue;
            if (!set_cell(doc, col, value, why)) {
                fault(rec.line, header.fields[at], why);
                // The loop goes on, so one pass reports each bad cell of the row.
                sound = false;
            }
        }
        // A row with a bad cell gives no image. A fault in the tag alone does not stop the row
        // from being added.
        if (!sound) continue;
        row.split = (*own)->split;
        row.plan_sha256 = (*own)->sha256;
        row.image = doc.format(row.plan.c_str(), Settings{}.privilege);
        roster.rows.push_back(std::move(row));
    }
    // Said when nothing else is wrong, since rows that failed have already given their reasons.
    if (roster.faults.empty() && roster.rows.empty()) fault(0, "", "has no radio");
    return roster;
}
