// One run of the program in a tmux pane of its own: a fresh tmux server, a
// temporary working directory, keys typed with send-keys and the screen read
// back with capture-pane. The server and the directory go when the session
// does, whatever the test's outcome.
#pragma once

#include "support/programs/waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The programs beside the one under test, and the waits on them, are the
// test support's.
using namespace test;

// The programs under test, as the build gave them.
std::string tavo_exe();
fs::path source_dir();

// How tmux shows one screen cell: its SGR state.
struct Cell {
    int fg = -1; // SGR colour number (30-37, 90-97), -1 for the default
    int bg = -1; // 40-47, 100-107, -1 for the default
    bool bold = false;
    bool reverse = false;
    bool line_set = false; // drawn in the DEC special graphics set
};

struct Launch {
    int cols = 80;
    int rows = 25;
    std::vector<std::string> args;
    std::string lang = "C.UTF-8";
    // The program to start; the one the build made when empty.
    std::string exe;
    // An interactive shell with job control instead, into which the test
    // types the command as a user would.
    bool shell = false;
    // More of the program's environment, NAME=value; "NAME" alone unsets it.
    std::vector<std::string> env;
};

class Session {
  public:
    explicit Session(Launch launch = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The program's working directory, and the directory around it that
    // also holds HOME and the session's own files. The ports point into it:
    // COM1 and COM2 are root()/com1 and com2, LPT1 and LPT2 root()/lpt1 and
    // lpt2, none of which exists until a test makes it.
    const fs::path& dir() const { return dir_; }
    const fs::path& root() const { return root_; }

    // tmux key names ("F10", "Enter", "M-f", "Up") or single characters.
    void keys(std::initializer_list<std::string_view> names);
    // Text typed as it stands.
    void type(std::string_view text);
    // Bytes written to the program's terminal as they are.
    void bytes(std::string_view raw);
    // A left (0) or right (2) button press and release on the 0-based cell.
    void click(int row, int col, int button = 0);

    void resize(int cols, int rows);

    // The screen, one string a row, trailing blanks removed.
    std::vector<std::string> screen();
    std::string row(int r);
    // The cells of one row, with their colours.
    std::vector<Cell> cells(int r);
    // A tmux format of the pane, such as "#{cursor_flag}".
    std::string pane(std::string_view format);
    // The text cursor as "column,row".
    std::string cursor() { return pane("#{cursor_x},#{cursor_y}"); }
    // From now on every byte the program writes to its terminal is added to
    // `path`, until stop_recording.
    void record_output(const fs::path& path);
    void stop_recording();

    // Polls the screen until `ready` holds or a few seconds pass; the failure
    // message shows the screen.
    testing::AssertionResult
    wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
               std::string_view what);
    testing::AssertionResult wait_text(std::string_view text);
    testing::AssertionResult wait_row(int r, std::string_view text);
    testing::AssertionResult wait_gone(std::string_view text);
    // Waits for a file to hold something; answers its contents.
    std::optional<std::string> wait_file(const fs::path& path);

    // The start-up notice about the missing noname.ch, then the main screen.
    testing::AssertionResult to_main_screen();

    int tavo_pid();
    // The program's exit status once it has ended; none after a few seconds.
    std::optional<int> exit_status();
    // The terminal modes (`stty -g`) before the program started and after it ended.
    std::string stty_before();
    std::string stty_after();

  private:
    std::string tmux(const std::vector<std::string>& args);
    std::string capture(bool codes);
    // A lone Esc is told from the start of a key sequence by a short pause:
    // whatever follows one waits until that pause has passed.
    void input(const std::vector<std::string>& args, bool lone_escape);

    std::chrono::steady_clock::time_point escape_sent_{};

    fs::path root_;
    fs::path dir_;
    std::string exe_;
    std::string socket_;
};

// `len` screen columns of a row from column `col`, blank where the row is
// shorter; a row holds UTF-8 glyphs, one a column.
std::string columns(const std::string& row, int col, int len);

// The first text line of a help topic in the shipped help file.
std::string help_line(int topic);

// Reads a whole file, or nothing when it is missing.
std::optional<std::string> read_file(const fs::path& path);

} // namespace e2e
