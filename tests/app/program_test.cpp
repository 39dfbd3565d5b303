#include "app/program_test.h"

#include "app/entry.h"
#include "link/image.h"
#include "radio/channels.h"
#include "radio/hardware.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

void ScriptConsole::key(uint16_t word, uint8_t shift) {
    Step s(Step::key);
    s.word = word;
    s.shift = shift;
    steps_.push_back(std::move(s));
}

void ScriptConsole::keys(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words)
        key(w);
}

void ScriptConsole::type(std::string_view text) {
    for (char ch : text)
        key(platform::key_for_char(uint8_t(ch)));
}

void ScriptConsole::alt(char letter) {
    key(platform::alt_key_for_char(uint8_t(letter)), 0x08);
}

void ScriptConsole::ctrl_break() {
    steps_.push_back(Step(Step::brk));
}

void ScriptConsole::mouse_step(int row, int col, int buttons) {
    Step s(Step::mouse);
    s.x = col * 8;
    s.y = row * 8;
    s.buttons = buttons;
    steps_.push_back(std::move(s));
}

// The pointer arrives first, so the queue sees the move and each button
// change at polls of their own.
void ScriptConsole::click(int row, int col, int button) {
    mouse_step(row, col, 0);
    mouse_step(row, col, button);
    mouse_step(row, col, 0);
}

void ScriptConsole::look(std::function<void()> check) {
    Step s(Step::look);
    s.check = std::move(check);
    steps_.push_back(std::move(s));
}

std::string ScriptConsole::text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len && c < platform::screen_cols; ++c)
        s += char(platform::cell_char(read_cell(row, c)));
    return s;
}

void ScriptConsole::pump(int64_t timeout_us) {
    // Steps go to waits only; a program that keeps looking without waiting
    // is given one after a while, so a polling loop cannot hold it.
    if (timeout_us <= 0 && ++looks_without_wait_ < 100'000) return;
    looks_without_wait_ = 0;
    give_step();
}

void ScriptConsole::give_step() {
    if (steps_.empty()) give_up();
    Step s = std::move(steps_.front());
    steps_.pop_front();
    switch (s.kind) {
    case Step::key:
        push_key(s.word, s.shift);
        break;
    case Step::mouse:
        set_mouse(s.x, s.y, s.buttons);
        break;
    case Step::brk:
        raise_break();
        break;
    case Step::look:
        s.check();
        break;
    }
}

void ScriptConsole::give_up() const {
    std::string shown;
    for (int r = 0; r < platform::screen_rows; ++r) {
        std::string line = row_text(r);
        for (char& ch : line)
            if (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x7F) ch = '#';
        shown += line + "\n";
    }
    throw std::runtime_error("the program waits for input after the last step:\n" + shown);
}

std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row(platform::screen_cols, ' ');
    for (const auto& [col, text] : pieces)
        row.replace(size_t(col), text.size(), text);
    return row;
}

void ProgramTest::write_help_file() {
    std::ofstream out("TAVO.HLP", std::ios::binary);
    for (int topic : {1,  2,  3,  4,  5,  6,  7,  8,   9,   60,  61,  62,  70,
                      71, 72, 73, 74, 75, 76, 77, 100, 101, 102, 103, 104, 105})
        out << "\\" << topic << "\r\nTOPIC " << topic << "\r\n";
}

ProgramTest::ProgramTest() {
    platform::set_clock(&clock);
    platform::set_console(&screen);
    write_help_file();
}

ProgramTest::~ProgramTest() {
    platform::set_console(nullptr);
    platform::set_clock(nullptr);
}

int ProgramTest::run(std::vector<std::string> args) {
    args.insert(args.begin(), "tavo");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = tavo_main(int(args.size()), argv.data());
    EXPECT_TRUE(screen.done()) << "the program ended before the script did";
    return status;
}

void ProgramTest::expect_missing_file(const std::string& name) {
    // A long name runs past the screen's edge.
    const std::string line = ("    " + name).substr(0, platform::screen_cols - 27);
    screen.look([this, line] {
        EXPECT_EQ(screen.text(9, 27, 20), "PROBLEM OPENING FILE");
        EXPECT_EQ(screen.text(10, 27, int(line.size())), line);
    });
    dismiss();
}

void ProgramTest::write_uhf_file(const std::string& name, double split) {
    reset_data_model();
    hardware.band = 1;
    hardware.set_defaults(1);
    globals.init(1);
    globals.chan[0].rx_freq = globals.chan[0].tx_freq = 451.0;
    std::array<uint8_t, eeprom_size> image{};
    format(image, name.c_str());
    const auto bits = std::bit_cast<uint64_t>(split);
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    for (int i = 0; i < 8; ++i)
        out.put(char(bits >> (8 * i) & 0xFF));
    reset_data_model();
}

std::vector<uint8_t> ProgramTest::file_bytes(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace test
