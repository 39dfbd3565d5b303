/*
 * Supplies the shared ground for tests that run the whole program in-process against a scripted
 * screen. The constructor writes a help file, run calls tavo_main on a fresh state, and the
 * expectations queued on the screen beforehand are checked as the program goes. The remaining
 * helpers build expected screen rows, check header colours, and write or read files in the working
 * directory.
 */
#include "app/program_test.h"

#include "app/entry.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace test {

// Each piece replaces as many blanks as it has characters, so the row keeps the screen's width as
// long as the pieces fit. Where pieces overlap, the later one wins.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row(platform::screen_cols, ' ');
    for (const auto& [col, text] : pieces)
        row.replace(size_t(col), text.size(), text);
    return row;
}

// Returns one line per wrongly coloured cell, so an empty string means a match and a failed
// comparison names the places. On row 3, for example, column 12 must be normal and column 13
// bright.
std::string header_colour_faults(const platform::Console& screen) {
    constexpr uint8_t highlight = 0x70, normal = 0x07, bright = 0x0F;
    // The labels start at columns 1, 29 and 56, their values at 13, 40 and 67.
    const auto expected = [](int row, int col) {
        if (row == 2) return highlight;
        const bool value = (col >= 13 && col < 29) || (col >= 40 && col < 56) || col >= 67;
        return value ? bright : normal;
    };
    std::string faults;
    for (int r = 2; r <= 7; ++r)
        for (int c = 0; c < platform::screen_cols; ++c) {
            const platform::cell_t cell = screen.read_cell(r, c);
            // Blanks are passed over whatever their colour.
            if (platform::cell_char(cell) == ' ') continue;
            if (platform::cell_attr(cell) != expected(r, c))
                faults += "row " + std::to_string(r) + " column " + std::to_string(c) + "\n";
        }
    return faults;
}

void ProgramTest::write_help_file() {
    // Binary mode keeps the line ends as the two bytes written here on any platform.
    std::ofstream out("TAVO.HLP", std::ios::binary);
    for (int topic : {1,  2,  3,  4,  5,  6,  7,  8,   9,   60,  61,  62,  70,
                      71, 72, 73, 74, 75, 76, 77, 100, 101, 102, 103, 104, 105})
        out << "\\" << topic << "\r\nTOPIC " << topic << "\r\n";
}

ProgramTest::ProgramTest() {
    write_help_file();
}

int ProgramTest::run(std::vector<std::string> args) {
    // Inserted before the pointers are gathered, since growing the vector may move the strings
    // they point into.
    args.insert(args.begin(), "tavo");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null is not counted in the argc passed below, as for a real main.
    argv.push_back(nullptr);
    // Each run is a program of its own, started on a state of its own.
    state = ProgramState{};
    const int status = tavo_main(int(args.size()), argv.data(), state);
    EXPECT_TRUE(screen.script_empty()) << "the program ended before the script did";
    return status;
}

void ProgramTest::expect_missing_file(const std::string& name) {
    // A long name runs past the screen's edge.
    const std::string line = ("    " + name).substr(0, platform::screen_cols - 27);
    // `line` is captured by value, so the check has its own text however late the script runs it.
    screen.look([this, line] {
        EXPECT_EQ(screen.text(9, 27, 20), "PROBLEM OPENING FILE");
        EXPECT_EQ(screen.text(10, 27, int(line.size())), line);
    });
    dismiss();
}

// Writes a formatted document for band 1 with channel 0 at 451.0 both ways, followed by `split` as
// eight extra bytes.
void ProgramTest::write_uhf_file(const std::string& name, double split) {
    Document file;
    file.hardware.band = 1;
    file.hardware.set_defaults(1);
    file.globals.init(1);
    file.globals.chan[0].rx_freq = file.globals.chan[0].tx_freq = 451.0;
    const Image image = file.format(name.c_str(), Settings{}.privilege);
    const auto bits = std::bit_cast<uint64_t>(split);
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // Low byte first whatever the host's byte order: 5.0 has the bits 0x4014000000000000 and is
    // written as six zero bytes, then 0x14 and 0x40.
    for (int i = 0; i < 8; ++i)
        out.put(char(bits >> (8 * i) & 0xFF));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ProgramTest::file_bytes(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace test
