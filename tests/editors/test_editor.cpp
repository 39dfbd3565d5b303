/*
 * Runs the typed field editors on a headless console, where a test queues its input first and then
 * makes one edit call that consumes it. The outcome is read from the return code, the caller's
 * variable, the cells of the field and the count of beeps. An editor's character filter is also
 * called directly, without a screen. The last group queues mouse, break and timer events to check
 * which of them end an edit and what remains in the event queue afterwards.
 */
#include "editors/editor.h"

#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/box.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int field_row = 7, field_col = 20;

// The cast keeps characters above 0x7F from turning negative on their way to the key code.
uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

class FieldEditors : public test::ToolkitTest {
  protected:
    // Queues the keys in order; they are read once an edit runs, so the list has to include the
    // key that ends it.
    void keys(std::initializer_list<uint16_t> words) {
        for (uint16_t k : words)
            screen().key(k);
    }
    std::string field(int width) { return screen().text(field_row, field_col, width); }
};

TEST_F(FieldEditors, FreqOpeningDigitReplacesFirstCharacterAndEnterStores) {
    Freq_editor ed(9, 0);
    double mhz = 146.52;
    const int hidden = screen().mouse_hide_count();
    keys({key::enter});

    EXPECT_EQ(ed.edit(field_row, field_col, &mhz, ch('4')), sedit_enter);
    EXPECT_DOUBLE_EQ(mhz, 446.52);
    EXPECT_EQ(ed.pos, 1);
    EXPECT_EQ(field(9), "446.52000");
    EXPECT_EQ(screen().mouse_hide_count(), hidden);
    EXPECT_FALSE(screen().cursor_visible());
}

TEST_F(FieldEditors, FieldInsideAFreshBoxIsDrawnInTheBoxColours) {
    constexpr signed char box_attrs[6] = {1, 0x1E, 0x70, 0x18, 0x1C, 0};
    screen().set_attr(0x07);
    // The box is 3 rows by 11 columns, placed one cell up and left of the field, so its inside is
    // exactly the field's 9 cells. They must take 0x1E from the box's attributes and not the 0x07
    // set before it.
    zBox box(field_row - 1, field_col - 1, 3, 11, box_attrs);
    Freq_editor ed(9, 0);
    double mhz = 146.52;
    keys({key::enter});

    ed.edit(field_row, field_col, &mhz);
    EXPECT_EQ(field(9), "146.52000");
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(screen().attr_at(field_row, field_col + c), 0x1E) << "col " << c;
}

// The 4 gives 446.52000 and moves the cursor to the second digit, where the 9 would make it
// 496.52. Esc undoes the 9 but not the opening key, so the variable changes even though the edit
// was abandoned.
TEST_F(FieldEditors, FreqEscKeepsTheOpeningKey) {
    Freq_editor ed(9, 0);
    double mhz = 146.52;
    keys({ch('9'), key::esc});

    EXPECT_EQ(ed.edit(field_row, field_col, &mhz, ch('4')), sedit_esc);
    EXPECT_DOUBLE_EQ(mhz, 446.52);
}

TEST_F(FieldEditors, PositiveRealRefusesMinusAndRealAcceptsIt) {
    Pos_Double_editor pos_ed(4, 0);
    double if_mhz = 21.4;
    keys({ch('-'), key::enter});
    EXPECT_EQ(pos_ed.edit(field_row, field_col, &if_mhz, 1), sedit_enter);
    EXPECT_EQ(field(4), "21.4");
    EXPECT_DOUBLE_EQ(if_mhz, 21.4);
    // The refused minus causes this one beep. The count runs on through the test, so the same 1
    // further down means that the second editor refused nothing.
    EXPECT_EQ(screen().beeps(), 1);

    Double_editor ed(5, 0);
    double split = 5.0;
    keys({ch('-'), ch('5'), ch('.'), ch('2'), key::enter});
    EXPECT_EQ(ed.edit(field_row, field_col, &split, 1), sedit_enter);
    EXPECT_DOUBLE_EQ(split, -5.2);
    EXPECT_EQ(screen().beeps(), 1);
}

TEST_F(FieldEditors, IntegersConvertBack) {
    Number_editor number(5, 0);
    int16_t n = 123;
    // Three blanks wipe out the digits of 123, and a blank field converts to 0.
    keys({ch(' '), ch(' '), ch(' '), key::enter});
    EXPECT_EQ(number.edit(field_row, field_col, &n), sedit_enter);
    EXPECT_EQ(n, 0);

    Number_editor negative(5, 0);
    n = 7;
    // Down stores the number as Enter does; the return code alone tells the caller which way to
    // move.
    keys({ch('-'), ch('4'), ch('2'), key::down});
    EXPECT_EQ(negative.edit(field_row, field_col, &n), sedit_down);
    EXPECT_EQ(n, -42);

    // Read as a long; only the low 16 bits are kept.
    Unsigned_editor u(5, 0);
    uint16_t v = 0;
    keys({ch('7'), ch('0'), ch('0'), ch('0'), ch('0'), key::enter});
    EXPECT_EQ(u.edit(field_row, field_col, &v), sedit_enter);
    // 70000 - 65536 leaves 4464.
    EXPECT_EQ(v, 70000 & 0xFFFF);
}

// The a and b overwrite XY as capitals, the point between them beeps and takes no place, and
// blanks fill the tag to its 8 characters. The array needs a ninth for the terminator.
TEST_F(FieldEditors, TagUpperCasesRefusesPointAndFillsWithBlanks) {
    TagEditor ed(8, 0);
    char tag[9] = "XY";
    keys({ch('a'), ch('.'), ch('b'), key::enter});

    EXPECT_EQ(ed.edit(field_row, field_col, tag), sedit_enter);
    EXPECT_STREQ(tag, "AB      ");
    EXPECT_EQ(screen().beeps(), 1);
    EXPECT_EQ(field(8), "AB      ");
}

// Unlike the number editors, a text editor gives up the opening key as well on Esc: the J never
// reaches HELLO.
TEST_F(FieldEditors, TextEditorsLeaveTheValueOnEsc) {
    TagEditor tag_ed(8, 0);
    char tag[9] = "XY";
    keys({ch('a'), key::esc});
    EXPECT_EQ(tag_ed.edit(field_row, field_col, tag), sedit_esc);
    EXPECT_STREQ(tag, "XY");

    MsgEditor msg_ed(16, 0);
    char msg[17] = "HELLO";
    keys({key::esc});
    EXPECT_EQ(msg_ed.edit(field_row, field_col, msg, ch('J')), sedit_esc);
    EXPECT_STREQ(msg, "HELLO");
}

// One editor with characters its filter must let through and characters it must stop. The editor
// comes from a function, so a test builds and owns a new one.
struct FilterCase {
    const char* name;
    std::function<std::unique_ptr<zStringEditor>()> make;
    std::string accepted;
    std::string refused;
};

class FieldFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FieldFilters, AcceptOnlyTheirCharacters) {
    const FilterCase& c = GetParam();
    const auto ed = c.make();
    for (char a : c.accepted)
        EXPECT_NE(ed->filter(uint8_t(a), "", 0), 0) << "'" << a << "'";
    // Refused characters are reported as numbers because several of them cannot be printed.
    for (char r : c.refused)
        EXPECT_EQ(ed->filter(uint8_t(r), "", 0), 0) << int(uint8_t(r));
}

// Has to stand before the table: objects at namespace scope are initialised in the order they
// appear in the file, and the table's entries are built from this string.
const std::string digits = "0123456789";
const FilterCase filter_cases[] = {
    {"Freq", [] { return std::make_unique<Freq_editor>(9, 0); }, digits + ". ", "-+eE,a\x80\xB0"},
    {"Number", [] { return std::make_unique<Number_editor>(6, 0); }, digits + " -+", ".a\xB1"},
    {"Unsigned", [] { return std::make_unique<Unsigned_editor>(6, 0); }, digits + " ", "-+.\xB1"},
    {"Double", [] { return std::make_unique<Double_editor>(5, 0); }, digits + ". -+", "eE,\xAE"},
    {"PosDouble", [] { return std::make_unique<Pos_Double_editor>(4, 0); }, digits + ". ",
     "-+e\xAE"},
    {"NTag", [] { return std::make_unique<NTagEditor>(7, 0); }, digits, "aA .-"},
    {"Tag", [] { return std::make_unique<TagEditor>(8, 0); }, "AZaz09 -_/,@$",
     "!#%&.;:[]~\x7F\xA1"},
    {"Msg", [] { return std::make_unique<MsgEditor>(16, 0); }, " !#%&.;:[]~azAZ09", "\x7F\x80\x1F"},
};

// The entry's name becomes part of the test's name, where only letters, digits and underscores
// work.
INSTANTIATE_TEST_SUITE_P(Editors, FieldFilters, ::testing::ValuesIn(filter_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Each of these ends an edit like Esc; the events before it are dropped and
// the key after it stays.
struct EndingCase {
    const char* name;
    std::function<void(platform::HeadlessConsole&)> script;
};

class EditEndings : public test::ToolkitTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EditEndings, EndTheEditLikeEsc) {
    Freq_editor ed(9, 0);
    double mhz = 146.52;
    screen().mouse(3, 3);
    screen().click(3, 3);
    screen().mouse(4, 4);
    // Leaves the right button held down, which gives the RightRelease case a button to release.
    screen().mouse(4, 4, platform::mouse_right);
    GetParam().script(screen());
    screen().pause_ms(100);
    screen().key(ch('z'));

    EXPECT_EQ(ed.edit(field_row, field_col, &mhz, ch('4')), sedit_esc);
    EXPECT_DOUBLE_EQ(mhz, 446.52);
    // Getting z first proves two things: the edit stopped before reading it, and no older mouse
    // event was left in front of it.
    const zEvent after = zEQ.get(ev_all, 1);
    EXPECT_EQ(after.kind, ev_key);
    EXPECT_EQ(uint16_t(after.code), ch('z'));
}

const EndingCase ending_cases[] = {
    {"RightRelease", [](platform::HeadlessConsole& s) { s.mouse(4, 4, 0); }},
    {"Break", [](platform::HeadlessConsole& s) { s.ctrl_break(); }},
    {"Timer",
     [](platform::HeadlessConsole& s) {
         zEQ.set_timer(2);
         s.pause_ms(500);
     }},
};

INSTANTIATE_TEST_SUITE_P(Events, EditEndings, ::testing::ValuesIn(ending_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
