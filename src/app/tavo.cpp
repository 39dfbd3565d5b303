#include "app/tavo.h"

#include "app/config_menu.h"
#include "app/menu_tables.h"
#include "app/transfer_ledger.h"
#include "files/backup.h"
#include "screens/files/backup_line.h"
#include "screens/files/device_error_dialog.h"
#include "files/files.h"
#include "files/wire_recording.h"
#include "screens/files/disc.h"
#include "screens/help/help.h"
#include "screens/transfers/dump.h"
#include "screens/transfers/transfers.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_names.h"
#include "platform/keys.h"
#include "screens/print/prnt.h"
#include "screens/channels/channel_list.h"
#include "screens/hardware/hardware_screen.h"
#include "tui/button.h"
#include "tui/criterr.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/reason_line.h"
#include "tui/rtc.h"
#include "tui/ztui.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* build_date = "Dec  8 1995";

// 68 characters: the frame writes it on the message line.
constexpr char title_line[] = "    F3 for DCS Compliment     F10 for Menus"
                              "                         ";
static_assert(sizeof title_line - 1 == 68);

// Set when a screen ends for a rebuild, and cleared by the next call of tavo.
int16_t re_start = 0;
// Cleared after the first load, so that a rebuilt screen keeps the document in memory, edits
// included.
int16_t load_at_start = 1;

// Command codes: menu number x 256 + option number.
enum : int {
    // PRINT, for example, is menu 1, option 4: 1 x 256 + 4 = 0x104. Option 3 is a separator and
    // has no code here.
    cmd_open = 0x101,
    cmd_save = 0x102,
    cmd_print = 0x104,
    cmd_exit = 0x106,
    cmd_setting = 0x201,
    cmd_hardware = 0x202,
    cmd_upload = 0x301,
    cmd_download = 0x302,
    cmd_info = 0x401,
    cmd_other = 0x402,
};
// Marks a command code as a request for help on that option: 0x104 becomes 0x184. The bit stays
// clear of the option number as long as a menu has fewer than 128 options.
constexpr int help_bit = 0x80;

struct HelpEntry {
    int code, topic;
};
// INFO and OTHER have no row, so a help request on them finds nothing and shows nothing.
constexpr std::array<HelpEntry, 8> help_table = {{
    {cmd_open | help_bit, 2},
    {cmd_save | help_bit, 3},
    {cmd_print | help_bit, 4},
    {cmd_exit | help_bit, 5},
    {cmd_setting | help_bit, 6},
    {cmd_hardware | help_bit, 7},
    {cmd_upload | help_bit, 8},
    {cmd_download | help_bit, 9},
}};

struct Label {
    int row, col;
    const char* text;
};
constexpr std::array<Label, 10> header_labels = {{
    {4, 1, "FILE"},
    {6, 1, "FREQ BAND"},
    {7, 1, "FREQ RANGE"},
    {4, 29, "SPACING"},
    {5, 29, "IF    "},
    {6, 29, "PRESCALAR"},
    {7, 29, "REF OSC "},
    {4, 56, "PRIVILEGE"},
    {6, 56, "COM PORT"},
    {7, 56, "PRINTER"},
}};

// The file name field ends before the SPACING label.
constexpr int file_field = 14;

void put_at(int row, int col, const char* text) {
    platform::Console& con = platform::console();
    con.set_write_pos(row, col);
    for (const char* p = text; *p; ++p)
        con.write_char(uint8_t(*p));
}

void draw_header(const Settings& settings) {
    platform::Console& con = platform::console();
    char title[40];
    std::snprintf(title, sizeof title, "TAVO for RQ-540  --  V %s", TAVO_VERSION);
    con.set_attr(uint8_t(settings.main_atr[2]));
    put_at(2, 25, title);
    con.set_attr(uint8_t(settings.main_atr[1]));
    for (const Label& l : header_labels)
        put_at(l.row, l.col, l.text);
}

// The device-error dialog for one life of the main screen.
class CriticalErrors {
  public:
    explicit CriticalErrors(const Settings& settings) : handler_(crit_err_handler) {
        crit_err_atr = settings.warning_atr;
        crit_err_msg_atr = settings.msg_atr;
    }
    ~CriticalErrors() { handler_.previous(); }
    CriticalErrors(const CriticalErrors&) = delete;
    CriticalErrors& operator=(const CriticalErrors&) = delete;

  private:
    zCEHandler handler_;
};

// While a command runs the cursor is off; the channel list then puts it
// back on its current cell.
void hide_cursor() {
    platform::console().cursor_park();
}
void show_cursor(const Document& doc) {
    channel_list::update_cursor(doc.globals);
}

// With no unsaved edits no question is asked; otherwise only choice 1 lets the program quit.
bool quit_confirmed(const Document& doc, const Settings& settings) {
    if (!doc.data_edited) return true;
    zDecision ask(8, 25, "DATA CHANGED,\nQUIT WITHOUT SAVING?", settings.warning_atr);
    return ask.choice() == 1;
}

void load_start_file(Document& doc, const Settings& settings) {
    if (!open_file(doc, settings, doc.curr_file)) std::strcpy(doc.curr_file, "noname.ch");
}

// Handles what the frame left over. F1 shows help and the key still goes on to the channel list;
// F9 dumps the image and ends here.
void screen_event(Document& doc, const Settings& settings, zEvent& e, int& redraw_message_line) {
    redraw_message_line = 1;
    if (e.kind == ev_key) {
        if (uint16_t(e.code) == key::f1) channel_list::help(doc.globals);
        if (uint16_t(e.code) == key::f9) {
            dump_data(doc.eeprom_data, settings);
            return;
        }
        channel_list::process_event(doc, settings, e);
    } else if (e.kind == ev_mouse) {
        // Mere pointer movement does not ask for the message line to be written again.
        if (e.code == mouse_moved) redraw_message_line = 0;
        channel_list::process_event(doc, settings, e);
    }
}

void option_help(int code) {
    for (const HelpEntry& h : help_table)
        if (h.code == code) {
            help.display(h.topic);
            return;
        }
}

enum class After { go_on, quit, rebuild };

// A RADIO transfer with its backup and its records; false when the ledger
// could not be written, which the message line then says until the next event.
bool transfer(Document& doc, const Settings& settings, bool read) {
    const auto back_up = [&](std::span<const uint8_t, eeprom_size> image) {
        return back_up_image(image, read ? "read" : "write", doc, settings);
    };
    std::string failure;
    {
        const WireRecording wire;
        ScreenLedger ledger(settings, read ? action_read : action_write, read ? "" : doc.curr_file);
        const TransferWatch watch = ledger.watch(back_up);
        if (read)
            upload(doc, settings, watch);
        else
            download(doc, settings, watch);
        failure = ledger.failure();
    }
    // After the ledger's own line during the transfer is gone.
    show_reason(failure, settings.msg_atr);
    return failure.empty();
}

After run_command(Document& doc, Settings& settings, int code, int& keep_message_line) {
    switch (code) {
    case cmd_open:
        disc_load(doc, settings);
        break;
    case cmd_save:
        disc_save(doc, settings);
        break;
    case cmd_print:
        printout(doc, settings);
        break;
    case cmd_setting:
        if (configure(settings)) return After::rebuild;
        break;
    case cmd_hardware:
        edit_hardware(doc, settings);
        break;
    case cmd_upload:
    case cmd_download:
        keep_message_line = !transfer(doc, settings, code == cmd_upload);
        break;
    case cmd_info:
        show_information(settings);
        break;
    case cmd_other:
        help.display(1);
        break;
    default:
        break;
    }
    return code == cmd_exit ? After::quit : After::go_on;
}

// Passes of the calibration loop per millisecond. The monotonic clock is
// fine enough that a few milliseconds give the count, so building the
// screen never waits for it.
int32_t calibrate_count_1ms() {
    constexpr int64_t span_ms = 4;
    // Past this many passes the count is plenty for everything it decides,
    // and a clock that stands still cannot hold the loop.
    constexpr int32_t ceiling = 1'000'000;
    platform::Clock& clock = platform::clock();
    const int64_t t0 = clock.now_us();
    int32_t count = 0;
    // The clock is read on every pass, so its cost is part of the measure. With 8,000 passes in
    // the 4 ms the result is 2,000; the ceiling limits it to 1,000,000 / 4 = 250,000.
    while (clock.now_us() - t0 < span_ms * 1000 && count < ceiling)
        ++count;
    return int32_t(count / span_ms);
}

} // namespace

void start_main_screen() {
    re_start = 0;
    load_at_start = 1;
}

void disp_params(const Document& doc, const Settings& settings) {
    platform::Console& con = platform::console();
    con.set_attr(uint8_t(settings.main_atr[4]));
    disp_params(doc.hardware);
    zEQ.hidemouse();
    put_at(4, 67,
           settings.privilege == 2   ? "DEALER"
           : settings.privilege == 3 ? "MANUFACTURER"
                                     : "");
    // The file's own name, without its directory. A name too long for its
    // field keeps its head and its last five characters around a '~', as
    // the file selector's list does, so that names differing only towards
    // the end (radio01.ch, radio02.ch) still look different.
    const char* slash = std::strrchr(doc.curr_file, '/');
    const std::string own = platform::name_for_screen(slash ? slash + 1 : doc.curr_file);
    constexpr size_t tail = 5;
    std::string name = own;
    if (own.size() > file_field)
        name = own.substr(0, file_field - tail - 1) + '~' + own.substr(own.size() - tail);
    name.resize(file_field, ' ');
    put_at(4, 13, name.c_str());
    char port[16];
    std::snprintf(port, sizeof port, "COM%d", settings.com_port + 1);
    put_at(6, 67, port);
    std::snprintf(port, sizeof port, "LPT%d", settings.lpt + 1);
    put_at(7, 67, port);
    zEQ.showmouse();
}

void show_information(const Settings& settings) {
    char text[512];
    std::snprintf(text, sizeof text,
                  " TAVO Ver %s (%s)\n"
                  "\n"
                  "      RQ-540 PC Program\n"
                  "\n"
                  " Reads, edits and writes the\n"
                  " RQ-540 memory image over a\n"
                  "    serial cloning lead.\n"
                  " This edition runs in Linux\n"
                  "         terminals.\n"
                  "\n"
                  " Provided as is, without any\n"
                  "    warranty of any kind.",
                  TAVO_VERSION, build_date);
    zNotice box(6, 20, settings.warning_atr, text);
    box.wait();
}

void show_break_warning(const Settings& settings) {
    zNotice box(10, 25, settings.warning_atr, "   DON'T DO THAT, ..\nIT MIGHT DO SOME DAMAGE!");
    box.wait();
}

int tavo(Document& doc, Settings& settings) {
    // The display type takes effect when the screen is built, not while the
    // configuration menu that changed it is still open.
    platform::console().set_monochrome(settings.vdu_type == 1);
    // Made in this order and ended in the reverse: clock, frame, handler.
    CriticalErrors handler(settings);
    zTUI main_frame(scr_spec(settings), msg_spec(settings), menu_specP3(settings), title_line);
    settings.count_1ms = calibrate_count_1ms();
    zEvent event;
    int redraw_message_line = 1;
    main_frame.main_area()->cursoff();
    if (re_start) {
        // Ending the previous frame hid the pointer once more than it showed it.
        zEQ.showmouse();
        re_start = 0;
    }
    zEQ.hidemouse();
    zRTClock clock(0, 68, uint8_t(settings.menu1_atr[1]));
    draw_header(settings);
    if (load_at_start) {
        load_start_file(doc, settings);
        load_at_start = 0;
    }
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);
    disp_params(doc, settings);
    zEQ.showmouse();

    for (;;) {
        show_cursor(doc);
        int extra = 0;
        const int code = main_frame.source(event, extra, redraw_message_line);
        if (code == ev_interrupted) {
            if (event.kind == ev_break) show_break_warning(settings);
            continue;
        }
        if (code == ev_cancelled) continue;
        if (code == ev_not_mine) {
            screen_event(doc, settings, event, redraw_message_line);
            continue;
        }
        if (code & help_bit) {
            option_help(code);
            continue;
        }
        hide_cursor();
        int keep_message_line = 0;
        const After after = run_command(doc, settings, code, keep_message_line);
        show_cursor(doc);
        if (after == After::rebuild) {
            re_start = 1;
            return 0;
        }
        if (after == After::quit && quit_confirmed(doc, settings)) return 1;
        disp_params(doc, settings);
        redraw_message_line = !keep_message_line;
    }
}
