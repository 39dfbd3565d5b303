// The command loop: quitting, the boxes it shows itself, help requests and
// the memory dump viewer.
#include "app/program_test.h"

#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::row_of;

// Rows, boxes and cursor are examined in looks queued among the keys. Locals that the looks hold
// by reference must live until run() returns, and are filled only when the script gets to them.
class MainScreen : public test::ProgramTest {
  protected:
    // All 25 rows as the look sees them.
    void snapshot(std::array<std::string, 25>& rows) {
        // Fills rows during run(), so the result can be used in later looks but not while the
        // script is being put together.
        screen.look([this, &rows] {
            for (int r = 0; r < 25; ++r)
                rows[size_t(r)] = screen.row_text(r);
        });
    }
    bool shown(int row, const std::string& text) const {
        return screen.row_text(row).find(text) != std::string::npos;
    }
    // Dealer: the default split becomes 12.5 MHz in the hardware form.
    void change_split() {
        // Relies on the dealer's form, where the first Down reaches the split; as manufacturer it
        // would reach another row.
        screen.alt('e');
        screen.type("h");
        screen.keys({key::down, key::enter});
        screen.type("12.5");
        screen.keys({key::enter, key::esc});
    }
};

// A machine on which one look at the monotonic clock takes 10 us: a
// calibration loop that looks once a pass makes 100 passes a millisecond.
class SlowClock final : public platform::Clock {
  public:
    explicit SlowClock(platform::ManualClock& base) : base_(base) {}
    // The time moves before it is read, so each call answers 10 us more than the last and a
    // waiting loop comes to its end. The other two calls go straight to the base clock.
    int64_t now_us() override {
        base_.advance_us(10);
        return base_.now_us();
    }
    int64_t ms_since_midnight() override { return base_.ms_since_midnight(); }
    void sleep_us(int64_t us) override { base_.sleep_us(us); }

  private:
    platform::ManualClock& base_;
};

TEST_F(MainScreen, CountsLoopPassesPerMillisecondAtEveryStartOfTheScreen) {
    SlowClock slow(platform_.clock);
    // The platform now uses a local object, so the fixture's own clock has to be put back before
    // this function returns.
    platform::set_clock(&slow);
    expect_missing_file("noname.ch");
    screen.look([this] {
        EXPECT_NEAR(settings.count_1ms, 100, 1);
        // Clears the first result, so that the second look can find about 100 only if the loop was
        // counted again.
        settings.count_1ms = 0;
    });
    // A new display type builds the screen again, and counts again.
    screen.alt('e');
    screen.type("s");
    // Space chooses the other display type and Esc leaves the menu, which is the point where the
    // screen is built again.
    screen.keys({key::space, key::esc});
    screen.look([this] { EXPECT_NEAR(settings.count_1ms, 100, 1); });
    quit();
    EXPECT_EQ(run(), 0);
    platform::set_clock(&platform_.clock);
}

TEST_F(MainScreen, ExitWithoutChangesQuitsAtOnce) {
    expect_missing_file("noname.ch");
    quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(MainScreen, ExitWithChangesAsksAndNoKeepsEverything) {
    expect_missing_file("noname.ch");
    change_split();
    std::array<std::string, 25> before;
    // Taken after the change, so that the comparison below also shows the new split surviving the
    // answer no.
    snapshot(before);
    quit();
    screen.look([this] {
        EXPECT_TRUE(shown(9, "DATA CHANGED,"));
        EXPECT_TRUE(shown(10, "QUIT WITHOUT SAVING?"));
    });
    screen.type("n");
    screen.look([this, &before] {
        for (int r = 1; r < 25; ++r)
            EXPECT_EQ(screen.row_text(r), before[size_t(r)]) << "row " << r;
        EXPECT_EQ(doc.hardware.split, 12.5);
        EXPECT_EQ(doc.data_edited, 1);
    });
    // The same question must come again: an answer of no has not cleared the mark for unsaved
    // changes.
    quit();
    screen.type("y");
    EXPECT_EQ(run(), 0);
}

TEST_F(MainScreen, CtrlBreakAndInfoShowTheirBoxesUntilAKey) {
    const struct {
        // Queues the keys that open the box, not the box itself, so it is called between the
        // snapshot and the look.
        std::function<void()> open;
        int row;
        const char* text;
    } cases[] = {
        {[this] { screen.ctrl_break(); }, 11, "   DON'T DO THAT, .."},
        {[this] {
             screen.alt('h');
             screen.type("i");
         },
         7, " TAVO Ver 2.12 (Dec  8 1995)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expect_missing_file("noname.ch");
        std::array<std::string, 25> before;
        snapshot(before);
        c.open();
        screen.look([this, &c] { EXPECT_TRUE(shown(c.row, c.text)) << screen.row_text(c.row); });
        // An ordinary letter has to close the box and be used up by it, leaving the rows as they
        // were before.
        screen.type("x");
        screen.look([this, &before] {
            for (int r = 1; r < 24; ++r)
                EXPECT_EQ(screen.row_text(r), before[size_t(r)]) << "row " << r;
        });
        quit();
        EXPECT_EQ(run(), 0);
    }
}

TEST_F(MainScreen, HelpRequestsShowTheirTopics) {
    // F1 in a menu asks for the topic of the highlighted option: the first under FILE is 2, and
    // three Downs make it 5. Inside the configuration menu and the hardware form the topic follows
    // the row the bar is on.
    const struct {
        std::vector<std::string> args;
        char menu; // 0: the main screen itself
        std::vector<uint16_t> keys;
        const char* topic;
    } cases[] = {
        {{}, 'f', {key::f1}, "TOPIC 2 "},
        {{}, 'f', {key::down, key::down, key::down, key::f1}, "TOPIC 5 "},
        {{}, 'e', {key::down, key::f1}, "TOPIC 7 "},
        {{}, 'r', {key::down, key::f1}, "TOPIC 9 "},
        {{}, 'h', {key::down, key::enter}, "TOPIC 1 "},
        {{}, 0, {key::f1}, "TOPIC 100"},
        {{}, 0, {key::right, key::f1}, "TOPIC 101"},
        {{}, 'e', {key::enter, key::down, key::f1}, "TOPIC 61"},
        {{"-m"}, 'e', {key::down, key::enter, key::down, key::down, key::f1}, "TOPIC 72"},
        {{}, 'e', {key::down, key::enter, key::down, key::f1}, "TOPIC 77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        expect_missing_file("noname.ch");
        if (c.menu) screen.alt(c.menu);
        for (uint16_t k : c.keys)
            screen.key(k);
        // The viewer's first text line: row 6 from column 11.
        const std::string topic = c.topic;
        // The length comes from the expected text, so the blank after a single digit is compared
        // too and topic 2 cannot pass for one in the twenties.
        screen.look([this, topic] { EXPECT_EQ(screen.text(6, 11, int(topic.size())), topic); });
        // Closes the viewer. In the three rounds named below the menu or form under it is still
        // open and takes an Esc of its own.
        screen.key(key::esc);
        // Out of the configuration menu or the hardware form.
        if (topic == "TOPIC 61" || topic == "TOPIC 72" || topic == "TOPIC 77") screen.key(key::esc);
        quit();
        EXPECT_EQ(run(c.args), 0);
    }
}

TEST_F(MainScreen, HelpOnAHelpMenuOptionShowsNothing) {
    expect_missing_file("noname.ch");
    std::array<std::string, 25> before;
    snapshot(before);
    screen.alt('h');
    screen.key(key::f1);
    // The snapshot is from before the menu was opened, so F1 must have taken the menu down as well
    // as shown no topic.
    screen.look([this, &before] {
        for (int r = 1; r < 24; ++r)
            EXPECT_EQ(screen.row_text(r), before[size_t(r)]) << "row " << r;
    });
    quit();
    EXPECT_EQ(run(), 0);
}

// The dump's rows from the box's inside, row 8 column 11 of the screen.
std::string dump_row(const std::array<uint8_t, eeprom_size>& image, int row) {
    // Eight characters for a one-digit row, such as "  0X    ". With 16 bytes of three characters
    // each, that makes the 56 columns of the box.
    char label[16];
    std::snprintf(label, sizeof label, "  %dX    ", row);
    std::string text = label;
    // Stops at the end of the image; when the last row is not full, the resize below fills it with
    // blanks.
    for (int i = row * 16; i < row * 16 + 16 && i < int(eeprom_size); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", image[size_t(i)]);
        text += byte;
    }
    text.resize(56, ' ');
    return text;
}

TEST_F(MainScreen, DumpViewerShowsTheImageAndPutsTheScreenBack) {
    // Before any load the dump has to be all zeros; after one it has to equal the first
    // eeprom_size bytes of the file.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "after a load" : "before any load");
        std::vector<std::string> args;
        if (loaded) {
            write_uhf_file("one.ch", 5.0);
            args = {"one"};
        } else {
            expect_missing_file("noname.ch");
        }
        std::array<std::string, 25> before;
        snapshot(before);
        int cursor_row = 0, cursor_col = 0;
        screen.look([this, &cursor_row, &cursor_col] {
            cursor_row = screen.cursor_row();
            cursor_col = screen.cursor_col();
        });
        // One check serves three looks: after F9, after a letter and after PgUp. Neither of the
        // last two keys may close the box or move its rows.
        const auto check_dump = [this, loaded] {
            std::array<uint8_t, eeprom_size> image{};
            if (loaded) {
                const std::vector<uint8_t> bytes = file_bytes("one.ch");
                // Needs a file of at least eeprom_size bytes, which the program's own encoder has
                // written here.
                std::copy_n(bytes.begin(), eeprom_size, image.begin());
            }
            EXPECT_EQ(screen.text(9, 11, 56),
                      " ADDR   +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F ");
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(screen.text(11 + r, 11, 56), dump_row(image, r)) << "row " << r;
            EXPECT_EQ(screen.text(17, 41, 21), " Press 'ESC' to Exit ");
            EXPECT_TRUE(screen.row_text(7).find("[ Radio EEPROM Data ]") != std::string::npos);
            EXPECT_FALSE(screen.cursor_visible());
        };
        screen.key(key::f9);
        screen.look(check_dump);
        screen.type("x");
        screen.look(check_dump);
        screen.key(key::pgup);
        screen.look(check_dump);
        screen.key(key::esc);
        // Esc has to restore all 25 rows, row 0 included, and put the cursor back where it stood
        // before the viewer hid it.
        screen.look([this, &before, &cursor_row, &cursor_col] {
            for (int r = 0; r < 25; ++r)
                EXPECT_EQ(screen.row_text(r), before[size_t(r)]) << "row " << r;
            EXPECT_EQ(screen.cursor_row(), cursor_row);
            EXPECT_EQ(screen.cursor_col(), cursor_col);
        });
        quit();
        EXPECT_EQ(run(args), 0);
    }
}

} // namespace
