// The hardware form, run from EDIT, HARDWARE of the whole program.
#include "app/program_test.h"

#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::row_of;

// The form's row k is on screen row 5 + k, its text from column 7.
constexpr int form_row(int k) {
    return 5 + k;
}
// Holds for the MONO colours only, so highlighted() serves runs that have not switched to COLOR.
constexpr uint8_t mono_highlight = 0x70;

// Builds the 28 characters that row() reads: the label filled up to 15, the value, then blanks.
// "IF" with "45.1MHz" gives 2 + 13 blanks + 7 + 6 blanks.
std::string form_text(const std::string& label, const std::string& value) {
    std::string t = label;
    t.resize(15, ' ');
    t += value;
    t.resize(28, ' ');
    return t;
}

class HardwareForm : public test::ProgramTest {
  protected:
    void open_form() {
        screen.alt('e');
        screen.type("h");
    }
    std::string row(int k) const { return screen.text(form_row(k), 7, 28); }
    // Tests the last column of the row text, 7 + 28 - 1 = 34. Answers the first highlighted row,
    // or 0 when none is.
    int highlighted() const {
        for (int k = 1; k <= 8; ++k)
            if (screen.attr_at(form_row(k), 34) == mono_highlight) return k;
        return 0;
    }
    // Leaves the form, then quits, saying yes to dropping the changes.
    void leave_and_quit_changed() {
        // Needs a run in which the data has changed, for otherwise no question comes up to take
        // the "y".
        screen.key(key::esc);
        quit();
        screen.type("y");
    }
};

// The dealer's bar goes from row 1 to row 8 and round to 1 again. The manufacturer's passes rows 2
// to 6 as well, but steps over row 7, which has no text.
TEST_F(HardwareForm, DealerReachesOnlyTheBandAndTheSplit) {
    const struct {
        std::vector<std::string> args;
        std::vector<int> rows; // highlighted after opening and after each Down
    } cases[] = {
        {{}, {1, 8, 1}},
        {{"-m"}, {1, 2, 3, 4, 5, 6, 8, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "dealer" : "manufacturer");
        expect_missing_file("noname.ch");
        open_form();
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The first expected row is the one highlighted on opening, so it is checked before
            // any Down is sent.
            if (i > 0) screen.key(key::down);
            const int expected = c.rows[i];
            screen.look([this, expected] { EXPECT_EQ(highlighted(), expected); });
        }
        // Moving the bar changes no data, so the program quits without a question here.
        screen.key(key::esc);
        quit();
        EXPECT_EQ(run(c.args), 0);
    }
}

TEST_F(HardwareForm, BandChangeLoadsTheBandDefaultsAndResetsTheChannels) {
    expect_missing_file("noname.ch");
    open_form();
    // Space on the band row asks before it changes anything. The first pass answers no and must
    // find VHF and the unchanged mark; the second answers yes.
    screen.key(key::space);
    screen.look([this] {
        EXPECT_NE(screen.row_text(7).find(" CHANGE FREQUENCY BAND? "), std::string::npos);
        EXPECT_NE(screen.row_text(8).find(" FREQUENCIES WILL BE INVALID "), std::string::npos);
    });
    screen.type("n");
    screen.look([this] {
        EXPECT_EQ(row(1), form_text("FREQ BAND", "VHF"));
        EXPECT_EQ(doc.data_edited, 0);
    });
    screen.key(key::space);
    screen.type("y");
    // The band brings its own defaults along: the IF, for instance, goes from 21.4 for VHF to 45.1
    // for UHF.
    screen.look([this] {
        EXPECT_EQ(row(1), form_text("FREQ BAND", "UHF"));
        EXPECT_EQ(row(2), form_text("PRESCALAR", "1/64"));
        EXPECT_EQ(row(3), form_text("CHAN STEP", "10.0,12.5KHZ"));
        EXPECT_EQ(row(4), form_text("IF", "45.1MHz"));
        EXPECT_EQ(row(5), form_text("LOCAL OFFSET", "LOWER"));
        EXPECT_EQ(row(6), form_text("REF OSC", "INT"));
        EXPECT_EQ(row(7), form_text("", ""));
        EXPECT_EQ(row(8), form_text("DEFAULT SPLIT", "  5.0MHZ"));
    });
    screen.key(key::esc);
    screen.look([this] {
        // Channel 1 gets a start frequency in the new band and the next five are empty, since the
        // old frequencies do not fit it.
        EXPECT_EQ(screen.text(13, 16, 9), "450.00000");
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ(screen.text(13 + i, 16, 9), "---.-----") << "channel " << i + 1;
        EXPECT_EQ(screen.row_text(4), row_of({{1, "FILE"},
                                              {13, "noname.ch"},
                                              {29, "SPACING"},
                                              {40, "10.0,12.5KHZ"},
                                              {56, "PRIVILEGE"},
                                              {67, "DEALER"}}));
        // The header writes MHZ where the form's IF row writes MHz, so the two texts cannot share
        // one expected string.
        EXPECT_EQ(screen.row_text(5), row_of({{29, "IF"}, {40, "45.1MHZ"}}));
        EXPECT_EQ(screen.row_text(6), row_of({{1, "FREQ BAND"},
                                              {13, "UHF"},
                                              {29, "PRESCALAR"},
                                              {40, "1/64"},
                                              {56, "COM PORT"},
                                              {67, "COM1"}}));
        EXPECT_EQ(screen.row_text(7), row_of({{1, "FREQ RANGE"},
                                              {13, "400 - 512MHZ"},
                                              {29, "REF OSC"},
                                              {40, "INT"},
                                              {56, "PRINTER"},
                                              {67, "LPT1"}}));
        EXPECT_EQ(test::header_colour_faults(screen), "");
    });
    quit();
    screen.type("y");
    EXPECT_EQ(run(), 0);
}

TEST_F(HardwareForm, EditFieldsStoreWithinTheirLimits) {
    // Values beyond a limit are stored as the limit: -150 becomes -99.9, and 150 becomes 99.9, as
    // does 9999 for the IF. 4.56 is rounded to 4.6. The rows with 'i' and 'I' show that the hot
    // key works in either case and needs no Enter.
    const struct {
        std::vector<std::string> args;
        std::vector<uint16_t> to_field; // from the first row
        const char* typed;
        int row;
        std::string shown;
        // A pointer to member, so that one loop can check the split in some rounds and the IF in
        // others.
        double Hardware::*field;
        double stored;
    } cases[] = {
        {{},
         {key::down, key::enter},
         "-150",
         8,
         form_text("DEFAULT SPLIT", "-99.9MHZ"),
         &Hardware::split,
         -99.9},
        {{},
         {key::down, key::enter},
         "150",
         8,
         form_text("DEFAULT SPLIT", " 99.9MHZ"),
         &Hardware::split,
         99.9},
        {{},
         {key::down, key::enter},
         "12.5",
         8,
         form_text("DEFAULT SPLIT", " 12.5MHZ"),
         &Hardware::split,
         12.5},
        {{"-m"},
         {platform::key_for_char('i')},
         "9999",
         4,
         form_text("IF", "99.9MHz"),
         &Hardware::if_freq,
         99.9},
        {{"-m"},
         {platform::key_for_char('i')},
         "4.56",
         4,
         form_text("IF", " 4.6MHz"),
         &Hardware::if_freq,
         4.6},
        {{"-m"},
         {platform::key_for_char('I')},
         "45.5",
         4,
         form_text("IF", "45.5MHz"),
         &Hardware::if_freq,
         45.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        expect_missing_file("noname.ch");
        open_form();
        for (uint16_t k : c.to_field)
            screen.key(k);
        screen.type(c.typed);
        screen.key(key::enter);
        // The look gets copies of its own; it runs later, when run() plays the script.
        const int row_number = c.row;
        const std::string shown = c.shown;
        screen.look([this, row_number, shown] { EXPECT_EQ(row(row_number), shown); });
        leave_and_quit_changed();
        EXPECT_EQ(run(c.args), 0);
        // Compared exactly: the rounding has to reach the stored value, not just the text. 4.56
        // merely shown as 4.6 would fail here.
        EXPECT_EQ(doc.hardware.*c.field, c.stored);
    }
}

// Opening the IF field is enough to mark the data as changed. Esc keeps 21.4, yet data_edited is 1
// and quitting asks its question.
TEST_F(HardwareForm, EscapeFromTheIfFieldStillMarksTheDataChanged) {
    const struct {
        const char* how;
        // Three Downs lead the manufacturer from row 1 to row 4, so both ways open the same
        // editor.
        std::vector<uint16_t> keys;
    } ways[] = {
        {"hot key", {platform::key_for_char('i')}},
        {"Enter on the row", {key::down, key::down, key::down, key::enter}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        expect_missing_file("noname.ch");
        open_form();
        for (uint16_t k : w.keys)
            screen.key(k);
        // The IF editor is open on its row, the cursor in its field.
        screen.look([this] {
            EXPECT_EQ(highlighted(), 4);
            EXPECT_EQ(platform::console().cursor_row(), form_row(4));
        });
        // This Esc closes only the field; the one in leave_and_quit_changed() then closes the
        // form.
        screen.key(key::esc);
        screen.look([this] {
            EXPECT_EQ(row(4), form_text("IF", "21.4MHz"));
            EXPECT_EQ(doc.data_edited, 1);
        });
        leave_and_quit_changed();
        EXPECT_EQ(run({"-m"}), 0);
        EXPECT_EQ(doc.hardware.if_freq, 21.4);
    }
}

TEST_F(HardwareForm, SpaceTogglesEveryTwoValuedRow) {
    expect_missing_file("noname.ch");
    open_form();
    // Starts at row 2, because Space on the band in row 1 would bring up its question instead. The
    // mark is looked at after this first toggle, before later rows could set it.
    screen.keys({key::down, key::space});
    screen.look([this] { EXPECT_EQ(doc.data_edited, 1); });
    // CHAN STEP, IF (where Space does nothing), LOCAL OFFSET, REF OSC.
    for (int k = 3; k <= 6; ++k)
        screen.keys({key::down, key::space});
    // Rows 2, 3, 5 and 6 have each been switched once from their VHF defaults, while the IF still
    // has its 21.4.
    screen.look([this] {
        EXPECT_EQ(row(2), form_text("PRESCALAR", "1/128"));
        EXPECT_EQ(row(3), form_text("CHAN STEP", "10.0,12.5KHZ"));
        EXPECT_EQ(row(4), form_text("IF", "21.4MHz"));
        EXPECT_EQ(row(5), form_text("LOCAL OFFSET", "UPPER"));
        EXPECT_EQ(row(6), form_text("REF OSC", "INT"));
    });
    leave_and_quit_changed();
    EXPECT_EQ(run({"-m"}), 0);
}

} // namespace
