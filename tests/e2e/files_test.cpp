// Saving and loading data files through the file selector, and printing.
#include "e2e/session.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <sys/stat.h>

namespace e2e {
namespace {

// Row 24 shows this hint when no menu or dialog is open, so waiting for it tells that a dialog has
// closed.
const std::string title_line = "    F3 for DCS Compliment     F10 for Menus";
const std::string ch2_on = "        CH-2    150.12500     off    off      150.12500     off    off";
const std::string ch2_off =
    "        CH-2    ---.-----    -----   ---      ---.-----    -----   ---";

// The selector's time and date of a file, as DOS would stamp it.
std::string stamp(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "no file";
    std::tm t{};
    ::localtime_r(&st.st_mtime, &t);
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Midnight stays 0 and noon 12, so 00:05 reads " 0:05 AM", 12:05 reads "12:05 PM" and 13:05
    // reads " 1:05 PM".
    const int hour = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
    char text[40];
    // tm_year counts from 1900 and is printed as it stands, so 2025 gives 125. The bar is no part
    // of the screen's text: the caller cuts the stamp there into time and date.
    std::snprintf(text, sizeof text, "%2d:%02d %s|%s %2d %2d", hour, t.tm_min,
                  t.tm_hour >= 12 ? "PM" : "AM", months[t.tm_mon], t.tm_mday, t.tm_year);
    return text;
}

// Opens FILES with the hot letter of SAVE (s) or OPEN (o).
testing::AssertionResult open_selector(Session& s, const char* letter) {
    s.keys({"M-f"});
    // The menu has to be up first, since the letter picks an entry in it.
    if (auto r = s.wait_row(24, "  Load screen data from disk"); !r) return r;
    s.keys({letter});
    return s.wait_text("<Files -");
}

TEST(DataFiles, SaveAsksBeforeOverwritingAndOpenBringsTheChannelsBack) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"Down"});
    s.type("150.125");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_row(14, ch2_on));

    ASSERT_TRUE(open_selector(s, "s"));
    const std::vector<std::string> selector = s.screen();
    const std::string cwd = fs::canonical(s.dir()).string();
    // A path that takes up the field's 35 columns or more is not compared.
    if (cwd.size() < 35) {
        EXPECT_EQ(columns(selector[7], 14, 35), columns(cwd, 0, 35));
    }
    EXPECT_EQ(columns(selector[9], 10, 41), "║ ■══<Files -  1>═╗      ┌───<Name>─────┐");
    EXPECT_EQ(columns(selector[10], 10, 41), "║ ║ ■..           ↑      │ *.ch         │");
    EXPECT_EQ(columns(selector[11], 10, 17), "║ ║  ············");
    // The name field starts as *.ch; the wait below for radio1.ch in the heading proves that the
    // typed name replaced the pattern.
    s.keys({"M-n", "C-Home"});
    s.type("radio1.ch");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_text(" SAVES OK "));
    ASSERT_TRUE(
        s.wait_row(4, " FILE        radio1.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER"));
    const fs::path saved = s.dir() / "radio1.ch";
    const std::optional<std::string> bytes = read_file(saved);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 78u);
    // The name is stored in 8 bytes and the extension in 3, each padded with zeros. The length 11
    // is given because the string would otherwise end at the literal's first zero.
    EXPECT_EQ(bytes->substr(58, 11), std::string("radio1\0\0ch\0", 11));
    // Byte 69 holds the low eight bits of the sum of bytes 0 to 68: a total of 1000 is stored as
    // 232.
    unsigned sum = 0;
    for (size_t i = 0; i < 69; ++i)
        sum += uint8_t((*bytes)[i]);
    EXPECT_EQ(uint8_t((*bytes)[69]), uint8_t(sum));

    // Saving over it again is refused when the answer is no.
    s.keys({"Space"});
    // CH-2 is now off on the screen but in use in the file, so its return at the end shows that
    // the file was loaded.
    ASSERT_TRUE(s.wait_row(14, ch2_off));
    ASSERT_TRUE(open_selector(s, "s"));
    s.keys({"Down"});
    ASSERT_TRUE(
        s.wait_until([](const auto& rows) { return columns(rows[10], 37, 12) == "radio1.ch   "; },
                     "radio1.ch in the name field"));
    const std::string when = stamp(saved);
    // The 13 columns hold "Time " and eight characters of time; the 15 on the next row hold "Date
    // " and ten, such as "JAN  5 125".
    EXPECT_EQ(columns(s.row(12), 36, 13), "Time " + when.substr(0, when.find('|')));
    EXPECT_EQ(columns(s.row(13), 36, 15), "Date " + when.substr(when.find('|') + 1));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_text("***   WARNING   ***"));
    EXPECT_TRUE(s.wait_text("<radio1.ch> EXISTS! OVERWRITE?"));
    s.keys({"n"});
    ASSERT_TRUE(s.wait_row(24, title_line));
    EXPECT_EQ(read_file(saved), bytes);

    // A name that is not there is refused; the dialog stays.
    ASSERT_TRUE(open_selector(s, "o"));
    s.keys({"M-n", "C-Home"});
    s.type("nothere.ch");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_text("CAN'T FIND FILE"));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_gone("CAN'T FIND FILE"));
    EXPECT_TRUE(s.wait_text("<Files -"));

    // Chosen from the list, the saved file gives back CH-2.
    s.keys({"M-f", "Down", "Enter"});
    // Within the dialog M-f goes to the file list, not to the FILES menu, and Down passes the ..
    // entry.
    ASSERT_TRUE(s.wait_row(14, ch2_on));
    EXPECT_EQ(s.row(4),
              " FILE        radio1.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER");
    EXPECT_EQ(s.row(24), title_line);
}

TEST(Print, TheReportReachesThePrinterFileWithCrLfLineEnds) {
    Session s;
    const fs::path printer = s.root() / "lpt1";
    // An empty file is put in place, so reading "" after the answer no proves that nothing was
    // printed.
    std::ofstream{printer};
    ASSERT_TRUE(s.to_main_screen());

    s.keys({"M-f"});
    ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
    s.keys({"p"});
    ASSERT_TRUE(s.wait_text("SET UP PRINTER"));
    s.keys({"n"});
    ASSERT_TRUE(s.wait_row(24, title_line));
    EXPECT_EQ(read_file(printer), "");

    s.keys({"M-f"});
    ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
    s.keys({"p"});
    ASSERT_TRUE(s.wait_text("SET UP PRINTER"));
    s.keys({"y"});
    const std::optional<std::string> report = s.wait_file(printer);
    ASSERT_TRUE(report);
    ASSERT_TRUE(s.wait_gone("PRINTING ... PLEASE WAIT"));
    // The file is read again once the notice has gone, so that the checks below see the report as
    // it is when printing is over.
    const std::string text = *read_file(printer);
    EXPECT_TRUE(text.starts_with(
        "\r\n\r\n\r\n     ***********************************************************\r\n"
        "     ******       Ostrel RQ-540 Portable Transceiver      ******\r\n"));
    for (const char* line : {
             "                                                   File Name: noname.ch   \r\n",
             "     Band                     :  VHF (134.0 .. 174.0MHz)\r\n",
             "     First IF                 :  21.4MHz (LOWER side)\r\n",
             "    CH-1    134.00000    off    off      134.00000     off    off\r\n\r\n",
             "    CH-6    ---.-----   -----   ---      ---.-----    -----   ---\r\n\r\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The rule is 52 single 0xC4 bytes, the horizontal line of code page 437, not UTF-8 sequences.
    EXPECT_NE(text.find("            " + std::string(52, '\xC4') + "-\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\f\r\n"));
    // The test for at > 0 keeps text[at - 1] in range if the very first byte is a line feed.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at byte " << at;
}

} // namespace
} // namespace e2e
