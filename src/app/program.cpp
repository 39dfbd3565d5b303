#include "app/program.h"

#include "app/config.h"
#include "app/tavo.h"
#include "model/document.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "tui/notice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const std::array<const char*, 7> usage_messages = {
    nullptr,
    "",
    "         ***   BAD PRINTER PORT   ***",
    "            ***   BAD COM PORT   ***",
    "            ***   BAD OPTION   ***",
    "  ***  MORE THAN ONE DATA FILE SPECIFIED  ***",
    "      ***   DATA FILE NAME TOO LONG   ***",
};

const char* const usage_text = "tavo [<datafl>] [-c<n>] [-l<n>] [-a] [-m] [-h/?]\n"
                               "\n"
                               "     <datafl> : SPECIFY DATA FILE TO LOAD\n"
                               "     -? or -h : GETS THIS MESSAGE\n"
                               "     -c       : SPECIFY COM PORT TO USE\n"
                               "     -l       : SPECIFY LPT PORT TO USE\n"
                               "     -m       : MANUFACTURER PRIVILEGE LEVEL\n"
                               "\n"
                               "                  PRESS ANY KEY";

void show_usage(const Settings& settings, int message) {
    std::string text = usage_text;
    if (message != usage_only) {
        const char* line = message > 0 && message < int(usage_messages.size())
                               ? usage_messages[size_t(message)]
                               : "";
        text = std::string(line) + "\n\n" + usage_text;
        platform::Console& con = platform::console();
        con.burst(200, 300, 300); // low, then high
        con.burst(500, 200, 200);
    }
    zNotice box(6, 12, settings.warning_atr, text.c_str());
    box.wait();
}

namespace {

// The decimal value after the option letter, as C's atoi reads it: blanks,
// a sign, digits up to the first other character; none gives 0.
long option_number(const char* arg) {
    return arg[1] ? std::strtol(arg + 2, nullptr, 10) : 0;
}

// Video modes 2, 3 and 7 are 80 x 25 text, all a terminal can show.
bool terminal_mode(long mode) {
    return mode == 2 || mode == 3 || mode == 7;
}

void take_option(Settings& settings, const char* arg) {
    const long n = option_number(arg);
    switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
    case 'm':
        settings.privilege = 3;
        break;
    case 'v':
        if (terminal_mode(n & 0xFF)) platform::console().set_video_mode(int(n & 0xFF));
        break;
    case '?':
    case 'h':
        show_usage(settings, usage_only);
        break;
    case 'c':
        if (n == 1 || n == 2)
            settings.com_port = int16_t(n - 1);
        else
            show_usage(settings, bad_com_port);
        break;
    case 'l':
        if (n == 1 || n == 2)
            settings.lpt = int16_t(n - 1);
        else
            show_usage(settings, bad_printer_port);
        break;
    default:
        show_usage(settings, bad_option);
        break;
    }
}

// The first data-file argument names the file to load; a name without a
// dot gets ".ch". A name that would not fit curr_file is refused whole.
void take_data_file(Document& doc, const Settings& settings, const char* arg, int& count) {
    if (count == 0) {
        const bool dotted = std::strchr(arg, '.') != nullptr;
        const size_t length = std::strlen(arg) + (dotted ? 0 : 3);
        if (length < sizeof doc.curr_file) {
            std::snprintf(doc.curr_file, sizeof doc.curr_file, "%s%s", arg, dotted ? "" : ".ch");
        } else {
            show_usage(settings, data_file_too_long);
        }
    } else if (count == 1) {
        show_usage(settings, second_data_file);
    }
    ++count;
}

// A leading '/' also introduces an option, as "/c2" does; but on Linux it is
// the start of an absolute path too. An argument with a second '/' or one
// that names an existing file is taken as a path.
bool is_option(const char* arg) {
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    int64_t mtime = 0;
    return std::strchr(arg + 1, '/') == nullptr && !platform::file_mtime(arg, mtime);
}

constexpr const char* screen_reader_option = "--screen-reader";

bool screen_reader_asked(int argc, char** argv) {
    if (const char* v = std::getenv("TAVO_SCREEN_READER"); v && std::strcmp(v, "1") == 0)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], screen_reader_option) == 0) return true;
    return false;
}

} // namespace

int program_main(int argc, char** argv, Document& doc, Settings& settings) {
    // Before anything is drawn, so that a usage box shows the cursor too.
    if (screen_reader_asked(argc, argv)) platform::console().set_screen_reader(true);
    std::string saved_directory;
    platform::get_cwd(saved_directory);
    read_config(settings);
    platform::console().set_monochrome(settings.vdu_type == 1);

    int data_file_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, screen_reader_option) == 0) continue;
        if (is_option(arg))
            take_option(settings, arg);
        else
            take_data_file(doc, settings, arg, data_file_count);
    }

    start_main_screen();
    while (tavo(doc, settings) != 1) {
    }

    return platform::change_dir(saved_directory.c_str()) == 0 ? 0 : -1;
}
