#include "screens/files/csv_disc.h"

#include "files/chirp_csv.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/file_names.h"
#include "screens/channels/channel_list.h"
#include "tui/button.h"
#include "tui/notice.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::string_view csv_ending = ".csv";
// A notice's text, so that its box (four columns wider) fits the screen.
constexpr size_t notice_width = platform::screen_cols - 8;
// The lines of reasons or notes a notice shows; the rest are counted.
constexpr size_t notice_lines = 12;
// The screen rows a notice may cover: below the menu bar, above the
// message line.
constexpr int first_row = 1, last_row = platform::screen_rows - 2;

// What the CSV says, as a notice shows it: upper case, and a byte that is
// no printable ASCII as '?'.
std::string screen_text(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto b = uint8_t(c);
        shown += b >= 0x20 && b < 0x7F ? char(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b) : '?';
    }
    return shown;
}

// The name as the screen shows it, at most `room` characters, the end kept.
std::string shown_name(const char* name, size_t room) {
    const std::string n = platform::name_for_screen(name);
    if (n.size() <= room) return n;
    return "..." + n.substr(n.size() - (room - 3));
}

// Lines of at most notice_width, broken at blanks where one comes; the
// lines after the first are indented.
void wrap(const std::string& text, std::vector<std::string>& lines) {
    constexpr std::string_view indent = "  ";
    std::string rest = text;
    bool first = true;
    while (!rest.empty()) {
        const size_t room = notice_width - (first ? 0 : indent.size());
        std::string line;
        if (rest.size() <= room) {
            line = rest;
            rest.clear();
        } else {
            size_t cut = rest.rfind(' ', room);
            if (cut == std::string::npos || cut == 0) cut = room;
            line = rest.substr(0, cut);
            rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back((first ? "" : std::string(indent)) + line);
        first = false;
    }
}

std::string note_text(const CsvNote& note) {
    return screen_text((note.line > 0 ? "line " + std::to_string(note.line) + ": " : "") +
                       note.text);
}

// A heading and the notes under it, as many as fit, in a notice placed
// where the Parts put theirs (row 8, column 20) unless it is too big.
void show_notes(const Settings& settings, const std::string& heading,
                const std::vector<std::string>& notes) {
    std::vector<std::string> lines;
    wrap(heading, lines);
    size_t shown = 0;
    for (; shown < notes.size(); ++shown) {
        std::vector<std::string> more;
        wrap(notes[shown], more);
        if (lines.size() + more.size() > notice_lines) break;
        lines.insert(lines.end(), more.begin(), more.end());
    }
    if (shown < notes.size())
        lines.push_back("AND " + std::to_string(notes.size() - shown) + " MORE");
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;

    const int height = zNotice::howhigh(text.c_str());
    const int width = zNotice::howwide();
    const int row = std::max(first_row, std::min(8, last_row + 1 - height));
    const int col = std::max(0, std::min(20, platform::screen_cols - width));
    zNotice notice(row, col, settings.warning_atr, text.c_str());
    notice.wait();
}

void refuse(const Settings& settings, const char* name, const std::vector<std::string>& why) {
    show_notes(settings, "PROBLEM READING FROM FILE " + shown_name(name, notice_width - 26), why);
}

// Yes to the band the CSV's frequencies lie in.
bool switch_band(const Settings& settings, int from, int to) {
    char text[96];
    std::snprintf(text, sizeof text, "THE CSV'S CHANNELS ARE %s, THE DATA %s.\nSWITCH TO %s?",
                  freq_opt[size_t(to)], freq_opt[size_t(from)], freq_opt[size_t(to)]);
    int answer;
    {
        zDecision question(8, 20, text, settings.warning_atr);
        answer = question.choice();
    }
    return answer == 1;
}

// NAME.csv as NAME.ch.
std::string data_file_name(const char* name) {
    const std::string csv = name;
    return csv.substr(0, csv.size() - csv_ending.size()) + ".ch";
}

} // namespace

bool is_csv_name(std::string_view name) {
    if (name.size() < csv_ending.size()) return false;
    const std::string_view end = name.substr(name.size() - csv_ending.size());
    return std::equal(end.begin(), end.end(), csv_ending.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

int csv_open(Document& doc, const Settings& settings, const char* name, const FileRead& read) {
    if (!read.result.ok()) {
        const std::string why = describe(read.result);
        refuse(settings, name, {screen_text(why.empty() ? "cannot be read" : why)});
        return 0;
    }
    if (read.file.size > csv_limit) {
        refuse(settings, name,
               {screen_text(std::to_string(read.file.size) +
                            " bytes, more than the 64 KiB a CSV of six channels can need")});
        return 0;
    }
    const std::string text(read.file.bytes.begin(), read.file.bytes.end());
    const CsvRows rows = place_csv_rows(text);

    Hardware hw = doc.hardware;
    if (rows.refused.empty()) {
        const int band = hw.band == 0 ? 0 : 1;
        const int found = csv_band(rows).band;
        if (found >= 0 && found != band) {
            if (!switch_band(settings, band, found)) return 0;
            hw.band = int16_t(found);
            hw.set_defaults(found);
        }
    }
    const Imported imported = import_csv(rows, hw);
    if (!imported.refused.empty()) {
        std::vector<std::string> why;
        for (const CsvNote& note : imported.refused)
            why.push_back(note_text(note));
        refuse(settings, name, why);
        return 0;
    }

    doc.hardware = hw;
    doc.globals.chan = imported.chan;
    doc.globals.cur_chan = doc.globals.top_chan = 0;
    std::snprintf(doc.curr_file, sizeof doc.curr_file, "%s", data_file_name(name).c_str());
    doc.data_edited = 1;
    // The channels are on the screen behind what is said about them.
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);

    const auto in_use = std::count_if(imported.chan.begin(), imported.chan.end(),
                                      [](const Channel& ch) { return ch.in_use != 0; });
    std::vector<std::string> notes;
    for (const CsvNote& note : rows.left_out)
        notes.push_back(note_text(note));
    for (const CsvNote& note : imported.changed)
        notes.push_back(note_text(note));
    if (rows.names) notes.push_back("NAMES ARE NOT KEPT: THE RADIO HOLDS NONE");
    show_notes(settings,
               std::to_string(in_use) + (in_use == 1 ? " CHANNEL" : " CHANNELS") + " READ FROM " +
                   shown_name(name, notice_width - 24),
               notes);
    return 1;
}

WriteResult csv_save(const Document& doc, const char* name) {
    const std::string text = export_csv(doc.globals, doc.hardware);
    return write_whole_file(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}
