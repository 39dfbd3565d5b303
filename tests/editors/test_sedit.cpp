/*
 * Tests the string editor underneath the fields by feeding it queued keys on a headless console
 * and comparing the text, the cursor, the beeps and the cells after one edit call. Most behaviour
 * is held in a table whose entries run through the same test body. The separate tests cover what
 * one such pass cannot: a key handed over in the call itself, state that lasts from one call to
 * the next, and the cells beside the field.
 */
#include "editors/sedit.h"

#include "platform/keys.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int field_row = 5, field_col = 10;

uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

// Start state, keys and expected outcome of one edit. The table fills the fields by position, so
// their order here must match its entries.
struct EditCase {
    const char* name;
    const char* text;
    int maxlen;
    int insert;
    int start;
    std::vector<uint16_t> keys;
    const char* after; // the caller's text on return
    // In the table 0 stands for Esc, 1 for Enter, 2 for Up and 3 for Down.
    int result;
    int pos;
    int beeps;
    const char* shown; // the field's cells on return, maxlen wide
};

class StringEditor : public ::testing::TestWithParam<EditCase> {
  protected:
    // Built anew for each test, so no keys, beeps or screen contents carry over.
    test::HeadlessPlatform pc;
};

TEST_P(StringEditor, KeysActOnTextCursorAndScreen) {
    const EditCase& c = GetParam();
    zStringEditor ed(c.maxlen, c.insert);
    ASSERT_EQ(ed.status, 0);
    // Zero-filled with one place more than maxlen: the copy below brings no terminator of its own,
    // and the editor may lengthen the text up to maxlen.
    std::vector<char> text(size_t(c.maxlen) + 1);
    std::copy_n(c.text, std::char_traits<char>::length(c.text), text.begin());
    for (uint16_t k : c.keys)
        pc.screen.key(k);

    EXPECT_EQ(ed.edit(field_row, field_col, text.data(), 1, c.start), c.result);
    EXPECT_STREQ(text.data(), c.after);
    EXPECT_EQ(ed.pos, c.pos);
    EXPECT_EQ(pc.screen.beeps(), c.beeps);
    EXPECT_EQ(pc.screen.text(field_row, field_col, c.maxlen), c.shown);
    EXPECT_EQ(pc.screen.cursor_row(), field_row);
    EXPECT_EQ(pc.screen.cursor_col(), field_col + c.pos);
    // The key that ends the edit is the last one queued, so anything left over means that the edit
    // stopped too early.
    EXPECT_TRUE(pc.screen.script_empty());
}

using namespace key;
// EscRestoresTextButNotScreen, traced in insert mode: X gives XABCD, Del removes the A for XBCD,
// End goes to 4 and Backspace leaves XBC with the cursor at 3. Esc then gives the caller ABCD
// back, while the cells still show XBC. Ending with Enter, Up or Down cuts trailing blanks from
// the text without moving the cursor, so four blanks become an empty text with the cursor still at
// 2.
const EditCase edit_cases[] = {
    {"CtrlRightStopsAtNextWord",
     "AB  CD",
     8,
     0,
     0,
     {ctrl_right, enter},
     "AB  CD",
     1,
     4,
     0,
     "AB  CD  "},
    {"CtrlLeftGoesBackOverBlanks",
     "AB  CD",
     8,
     0,
     4,
     {ctrl_left, enter},
     "AB  CD",
     1,
     0,
     0,
     "AB  CD  "},
    {"CtrlRightAtEndBeeps", "AB", 4, 0, 2, {ctrl_right, enter}, "AB", 1, 2, 1, "AB  "},
    {"LeftAtStartBeeps", "AB", 4, 0, 0, {left, enter}, "AB", 1, 0, 1, "AB  "},
    {"HomeEndLeftRight",
     "ABC",
     4,
     0,
     0,
     {end, left, left, home, right, enter},
     "ABC",
     1,
     1,
     0,
     "ABC "},
    {"OverwriteAtMaxlenBeeps", "ABCD", 4, 0, 4, {ch('X'), enter}, "ABCD", 1, 4, 1, "ABCD"},
    {"OverwriteAppendsUpToMaxlen",
     "ABC",
     4,
     0,
     3,
     {ch('X'), ch('Y'), enter},
     "ABCX",
     1,
     4,
     1,
     "ABCX"},
    {"OverwriteReplaces", "ABCD", 4, 0, 1, {ch('x'), enter}, "AxCD", 1, 2, 0, "AxCD"},
    {"InsertShiftsTheTail", "ABC", 5, 1, 1, {ch('X'), enter}, "AXBC", 1, 2, 0, "AXBC "},
    {"InsertIntoFullTextBeeps", "ABCD", 4, 1, 1, {ch('X'), enter}, "ABCD", 1, 1, 1, "ABCD"},
    {"DelInOverwriteBlanksAndMoves", "ABCD", 4, 0, 1, {del, enter}, "A CD", 1, 2, 0, "A CD"},
    {"DelInOverwriteAtEndOfFullTextBeeps", "ABCD", 4, 0, 4, {del, enter}, "ABCD", 1, 4, 1, "ABCD"},
    {"DelInInsertRemoves", "ABCD", 6, 1, 1, {del, enter}, "ACD", 1, 1, 0, "ACD   "},
    {"BackspaceInInsertRemoves", "ABCD", 6, 1, 2, {backspace, enter}, "ACD", 1, 1, 0, "ACD   "},
    {"BackspaceInOverwriteBlanks", "ABCD", 6, 0, 2, {backspace, enter}, "A CD", 1, 1, 0, "A CD  "},
    {"BackspaceAtStartDelAtEndSilent",
     "AB",
     4,
     1,
     0,
     {backspace, end, del, enter},
     "AB",
     1,
     2,
     0,
     "AB  "},
    {"CtrlHomeDeletesLeftOfCursor",
     "ABCDEF",
     8,
     1,
     2,
     {ctrl_home, enter},
     "CDEF",
     1,
     0,
     0,
     "CDEF    "},
    {"CtrlEndDeletesToEnd", "ABCDEF", 8, 1, 2, {ctrl_end, enter}, "AB", 1, 2, 0, "AB      "},
    {"RefusedCharacterBeeps", "AB", 4, 1, 0, {f1, 0x80E1, enter}, "AB", 1, 0, 2, "AB  "},
    {"EnterOnBlanksGivesEmptyText", "    ", 4, 0, 2, {enter}, "", 1, 2, 0, "    "},
    {"UpTrimsAndEnds", "AB  ", 4, 0, 0, {up}, "AB", 2, 0, 0, "AB  "},
    {"DownTrimsAndEnds", "AB  ", 4, 0, 1, {down}, "AB", 3, 1, 0, "AB  "},
    {"EscRestoresTextButNotScreen",
     "ABCD",
     6,
     1,
     0,
     {ch('X'), del, end, backspace, esc},
     "ABCD",
     0,
     3,
     0,
     "XBC   "},
    {"StartBeyondTextIsClamped", "AB", 6, 1, 5, {ch('X'), enter}, "ABX", 1, 3, 0, "ABX   "},
};

INSTANTIATE_TEST_SUITE_P(Keys, StringEditor, ::testing::ValuesIn(edit_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class StringEditorCalls : public ::testing::Test {
  protected:
    test::HeadlessPlatform pc;
};

// A key passed as the last argument is applied without touching the queue, and the call returns at
// once with sedit_single. The caller can then go on from pos with a normal edit.
TEST_F(StringEditorCalls, SingleKeyIsAppliedAtOnceAndLeavesPosAfterIt) {
    zStringEditor ed(9, 0);
    char text[10] = "146.52000";
    pc.screen.key(key::enter); // must stay unread

    EXPECT_EQ(ed.edit(field_row, field_col, text, 1, 0, ch('4')), sedit_single);
    EXPECT_STREQ(text, "446.52000");
    EXPECT_EQ(ed.pos, 1);
    EXPECT_EQ(pc.screen.text(field_row, field_col, 9), "446.52000");
    EXPECT_EQ(pc.screen.cursor_col(), field_col + 1);
    EXPECT_FALSE(pc.screen.script_empty());
}

// Ins switches the editor from overwriting to inserting, and the mode stays in the object: the
// second call inserts its Y without another Ins. Esc returns to the text as that call found it,
// XAB, and not to the AB from before the first.
TEST_F(StringEditorCalls, InsModeCarriesOverAndEscUndoesOnlyTheCurrentCall) {
    zStringEditor ed(6, 0);
    char text[7] = "AB";
    pc.screen.key(key::ins);
    pc.screen.key(ch('X'));
    pc.screen.key(key::enter);
    ASSERT_EQ(ed.edit(field_row, field_col, text, 1, 0), sedit_enter);
    EXPECT_STREQ(text, "XAB");
    EXPECT_NE(ed.insert, 0);

    pc.screen.key(ch('Y'));
    pc.screen.key(key::esc);
    EXPECT_EQ(ed.edit(field_row, field_col, text, 1, 0), sedit_esc);
    EXPECT_STREQ(text, "XAB");
    EXPECT_EQ(pc.screen.text(field_row, field_col, 6), "YXAB  ");
}

TEST_F(StringEditorCalls, EmptyTextIsShownAsBlankField) {
    zStringEditor ed(5, 0);
    char text[6] = "";
    pc.screen.set_write_pos(field_row, field_col);
    // Seven marks are written but the field is 5 wide, so the last two show whether the editor
    // blanks more cells than its own.
    for (int i = 0; i < 7; ++i)
        pc.screen.write_char('#');
    pc.screen.key(key::enter);

    ed.edit(field_row, field_col, text, 1, 0);
    EXPECT_EQ(pc.screen.text(field_row, field_col, 7), "     ##");
}

} // namespace
