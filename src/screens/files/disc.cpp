#include "screens/files/disc.h"

#include "files/chirp_csv.h"
#include "files/directory.h"
#include "files/files.h"
#include "model/data_layout.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_names.h"
#include "screens/channels/channel_list.h"
#include "screens/files/csv_disc.h"
#include "screens/files/fselect.h"
#include "tui/button.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/reason_line.h"
#include "tui/waits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* data_pattern = "*.ch";
constexpr uint32_t saves_ok_ticks = 36; // about two seconds

// The box, and beside it on the message line the reason when one is known.
void show_notice(const Settings& settings, int row, int col, const char* text,
                 const std::string& reason = "") {
    // A long file name moves the box left rather than off the screen.
    zNotice::howhigh(text);
    col = std::max(0, std::min(col, platform::screen_cols - zNotice::howwide()));
    const zReasonLine why(reason, settings.msg_atr);
    zNotice notice(row, col, settings.warning_atr, text);
    notice.wait();
}

// The name as a message shows it: at most `room` characters, the end kept.
std::string shown_name(const char* name, size_t room) {
    const std::string n = platform::name_for_screen(name);
    if (n.size() <= room) return n;
    return "..." + n.substr(n.size() - (room - 3));
}

// Runs the file selector; 1 with the chosen name in `name`.
int choose(const Settings& settings, const signed char* attrs, int must_exist,
           char (&name)[curr_file_size]) {
    int chosen;
    {
        FileSelect selector(5, 10, attrs, settings.warning_atr, must_exist, data_pattern,
                            platform::attr_directory, settings.msg_atr);
        chosen = selector.select(name, sizeof name);
    }
    platform::console().cursor_park();
    return chosen;
}

bool overwrite_agreed(const Settings& settings, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, "***   WARNING   ***\n<%s> EXISTS! OVERWRITE?",
                  shown_name(name, 56).c_str());
    int answer;
    {
        zDecision question(8, 20, text, settings.warning_atr);
        answer = question.choice();
    }
    return answer == 1;
}

// The current data, named after the file they go to. The image in memory
// becomes the one built for the file once the file could be made. The name
// is the user's: a link there is followed.
WriteResult save_current(Document& doc, const Settings& settings, const char* name) {
    const Image image = doc.format(name, settings.privilege);
    const WriteResult result =
        write_data_file(name, image, doc.hardware.split, platform::AtLink::follow);
    if (result.step != Written::not_created) doc.eeprom_data = image;
    return result;
}

void set_current_file(Document& doc, const char* name) {
    std::snprintf(doc.curr_file, sizeof doc.curr_file, "%s", name);
}

void problem_opening(const Settings& settings, const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, "PROBLEM OPENING FILE\n    %s\n\n   PRESS ANY KEY",
                  shown_name(name, platform::screen_cols - 8).c_str());
    show_notice(settings, 8, 25, text);
}

} // namespace

void disc_save(Document& doc, const Settings& settings) {
    char name[curr_file_size] = {};
    if (!choose(settings, settings.save_atr, 0, name)) return;
    if (file_exists(name) && !overwrite_agreed(settings, name)) return;

    // A pattern accepted with OK names no file; creating it would make one
    // that every later search takes for a pattern.
    const bool csv = is_csv_name(name);
    const WriteResult result = std::strpbrk(name, "*?") ? WriteResult{Written::not_created}
                               : csv                    ? csv_save(doc, name)
                                                        : save_current(doc, settings, name);
    if (result.step == Written::not_created) {
        show_notice(settings, 8, 20, "PROBLEM OPENING FILE", describe(result));
        return;
    }
    if (result.step == Written::failed) {
        show_notice(settings, 8, 20, "PROBLEM WRITING TO FILE", describe(result));
        return;
    }
    // A CSV holds the channels only: the data are still to be saved whole.
    if (!csv) {
        set_current_file(doc, name);
        doc.data_edited = 0;
    }
    zNotice notice(10, 25, settings.warning_atr, " SAVES OK ");
    zEQ.set_timer(saves_ok_ticks);
    l_wait();
}

void disc_load(Document& doc, const Settings& settings) {
    char name[curr_file_size] = {};
    if (!choose(settings, settings.load_atr, 1, name)) return;
    if (!open_file(doc, settings, name)) return;
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);
}

int open_file(Document& doc, const Settings& settings, const char* name) {
    // The name may be doc's own current file, which opening replaces.
    const std::string chosen = name;
    if (is_csv_name(chosen)) {
        const FileRead read = read_file_start(chosen.c_str(), csv_limit + 1);
        if (read.result.step == Reading::not_opened) {
            problem_opening(settings, chosen.c_str());
            return 0;
        }
        return csv_open(doc, settings, chosen.c_str(), read);
    }
    if (!disc_read(doc, settings, chosen.c_str())) return 0;
    doc.extract(doc.eeprom_data);
    set_current_file(doc, chosen.c_str());
    return 1;
}

int disc_read(Document& doc, const Settings& settings, const char* name) {
    const FileRead read = read_data_bytes(name);
    if (read.result.step == Reading::not_opened) {
        problem_opening(settings, name);
        return 0;
    }
    // A short file leaves the image as it was.
    const std::vector<uint8_t>& bytes = read.file.bytes;
    if (!read.result.ok() || bytes.size() < eeprom_size) {
        show_notice(settings, 8, 20, "PROBLEM READING FROM FILE");
        return 0;
    }
    // A longer one is something else, whose first bytes are no image.
    if (read.file.size > data_file_size) {
        const zReasonLine why("NOT A DATA FILE: " + std::to_string(read.file.size) +
                                  " BYTES, A DATA FILE HAS " + std::to_string(data_file_size),
                              settings.msg_atr);
        show_notice(settings, 8, 20, "PROBLEM READING FROM FILE");
        return 0;
    }
    load_data_bytes(doc, bytes, SplitWhenNone::keep);
    doc.data_edited = 0;
    return 1;
}
