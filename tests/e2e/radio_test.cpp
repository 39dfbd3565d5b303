// Reading and writing the memory image over a pseudo-terminal with the radio
// stand-in at the other end.
#include "e2e/session.h"
#include "support/programs/radio_sim.h"

namespace e2e {
namespace {

std::string com1(const Session& s) {
    return (s.root() / "com1").string();
}

// What the one backup of that kind ("read", "write") holds; nothing when
// there is none or more than one. Its name ends with the port's, com1.
std::optional<std::string> only_backup(const Session& s, std::string_view kind) {
    const std::string ending = "-" + std::string(kind) + "-com1.ch";
    std::optional<std::string> found;
    int count = 0;
    std::error_code ignored;
    for (const auto& f :
         fs::directory_iterator(s.root() / "home/.local/share/tavo/backups", ignored))
        if (f.path().filename().string().ends_with(ending)) {
            ++count;
            found = read_file(f.path());
        }
    return count == 1 ? found : std::nullopt;
}

TEST(Radio, ReadsAnImageOverChangedDataAndWritesItBackUnchanged) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    const fs::path sent = write_data_file(s.root() / "site7.ch", site7());

    // Changed data: the read asks before replacing it.
    s.keys({"Down", "Space"});
    ASSERT_TRUE(
        s.wait_row(14, "        CH-2    134.00000     off    off      134.00000     off    off"));

    RadioSim radio({"--send", sent.string(), "--link", com1(s)});
    ASSERT_FALSE(radio.device().empty()) << radio.output();
    s.keys({"M-r"});
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
    s.keys({"u"});
    ASSERT_TRUE(s.wait_text("U P L O A D    F U N C T I O N"));
    EXPECT_TRUE(s.wait_text("Switch OFF, select Ch 6, and while holding"));
    EXPECT_TRUE(s.wait_text("PTT Switch, switch back ON and select Ch 1."));
    EXPECT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
    s.keys({"Space"});
    ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
    radio.tell();
    ASSERT_TRUE(s.wait_text("100%"));
    ASSERT_TRUE(s.wait_text("OVERWRITE ORIGINAL DATA?"));
    s.keys({"y"});
    ASSERT_TRUE(
        s.wait_row(4, " FILE        SITE7.CH        SPACING    10.0,12.5KHZ    PRIVILEGE  DEALER"));
    EXPECT_EQ(s.row(5), "                             IF         45.1MHZ");
    EXPECT_EQ(s.row(6), " FREQ BAND   UHF             PRESCALAR  1/64            COM PORT   COM1");
    EXPECT_EQ(s.row(7), " FREQ RANGE  400 - 512MHZ    REF OSC    INT             PRINTER    LPT1");
    EXPECT_EQ(s.row(13), "        CH-1    450.00000    100.0   off      455.00000    100.0   off");
    EXPECT_EQ(s.row(14), "        CH-2    446.12500     off    023      446.12500     off    047");
    EXPECT_EQ(s.row(15), "        CH-3    ---.-----    -----   ---      ---.-----    -----   ---");
    EXPECT_EQ(radio.finish(), 0) << radio.output();
    // The image read is kept as it crossed the line, with the split in force
    // when it came (VHF's simplex: the wire carries no split).
    const std::optional<std::string> kept = only_backup(s, "read");
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, read_file(sent)->substr(0, 70) + std::string(8, '\0'));

    // Written back by a radio now behind the same port, the image is the
    // one read, byte for byte.
    const fs::path received = s.root() / "received.ch";
    // The pacing is timed on this side of the line: a busy machine may see a
    // byte a little late, and the next one that much early.
    RadioSim radio2({"--receive", received.string(), "--raw", "--jitter", "15", "--link", com1(s)});
    ASSERT_FALSE(radio2.device().empty()) << radio2.output();
    s.keys({"M-r"});
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
    s.keys({"d"});
    // The switch sequence covers the box's title until Space.
    ASSERT_TRUE(s.wait_text(" Release PTT Switch, then press [SPACE]."));
    s.keys({"Space"});
    ASSERT_TRUE(s.wait_text("D O W N L O A D   F U N C T I O N"));
    ASSERT_TRUE(s.wait_text("100%"));
    EXPECT_EQ(radio2.finish(), 0) << radio2.output();
    const std::optional<std::string> image = read_file(received);
    ASSERT_TRUE(image);
    const Image want = site7();
    EXPECT_EQ(*image, std::string(want.begin(), want.end()));
    const std::optional<std::string> written = only_backup(s, "write");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->substr(0, 70), *image);
    ASSERT_TRUE(s.wait_gone("D O W N L O A D"));
    EXPECT_EQ(s.row(4),
              " FILE        SITE7.CH        SPACING    10.0,12.5KHZ    PRIVILEGE  DEALER");
}

struct Failure {
    const char* what;
    std::vector<std::string> radio; // no radio: nothing at the port
    bool pulled_out;                // the lead goes while the radio is awaited
    // Each shown, or with several lines, one of them.
    std::vector<std::string> shown;
};

TEST(Radio, AFailedReadShowsWhyAndKeepsTheData) {
    const std::vector<Failure> failures = {
        {"no device", {}, false, {"PROBLEM WITH COM PORT"}},
        {"wrong sum", {"--bad-sum"}, false, {"CHECKSUM ERROR"}},
        {"radio falls silent", {"--silent-after", "30"}, false, {"CHECK THE LEAD IS"}},
        // The port reports the loss as a failed start or a broken line,
        // whichever it sees first.
        {"lead pulled out", {}, true, {"TIME OUT", "CHECK THE LEAD IS"}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        Session s;
        ASSERT_TRUE(s.to_main_screen());
        std::optional<RadioSim> radio;
        if (!f.radio.empty() || f.pulled_out) {
            std::vector<std::string> args = {
                "--send", write_data_file(s.root() / "site7.ch", site7()).string(), "--link",
                com1(s)};
            args.insert(args.end(), f.radio.begin(), f.radio.end());
            radio.emplace(args);
            ASSERT_FALSE(radio->device().empty()) << radio->output();
        }
        s.keys({"M-r"});
        ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
        s.keys({"u"});
        if (radio) {
            ASSERT_TRUE(s.wait_text("Release PTT Switch, then press [SPACE]."));
            s.keys({"Space"});
            ASSERT_TRUE(s.wait_text("Move CH selector from Ch 1 to Ch 2"));
            if (f.pulled_out)
                radio->stop();
            else
                radio->tell();
        }
        const auto showing = [&](const std::vector<std::string>& rows) {
            for (const std::string& text : f.shown)
                for (const std::string& r : rows)
                    if (r.find(text) != std::string::npos) return true;
            return false;
        };
        ASSERT_TRUE(s.wait_until(showing, "the failure"));
        if (f.shown.front() == "CHECK THE LEAD IS") {
            EXPECT_TRUE(s.wait_text("CONNECTED TO COM1"));
        }
        // A failure of the line says on the message line what the line did,
        // and the next step.
        if (f.shown.back() == "CHECK THE LEAD IS") {
            EXPECT_TRUE(s.wait_until(
                [](const auto& rows) {
                    return rows.size() > 24 && rows[24].starts_with("  ") &&
                           rows[24].find("; try rq540 doctor") != std::string::npos;
                },
                "the reason on row 24"))
                << s.row(24);
        }
        s.keys({"Enter"});
        ASSERT_TRUE(
            s.wait_until([&](const auto& rows) { return !showing(rows); }, "the box closed"));
        ASSERT_TRUE(s.wait_row(24, "    F3 for DCS Compliment     F10 for Menus"));
        EXPECT_EQ(s.row(4),
                  " FILE        noname.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER");
        EXPECT_EQ(s.row(13),
                  "        CH-1    134.00000     off    off      134.00000     off    off");
    }
}

} // namespace
} // namespace e2e
