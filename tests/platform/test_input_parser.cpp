#include "platform/input_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::InputEvent;
using platform::InputParser;

namespace {

constexpr int64_t ms = 1000;

// Takes every event, letting time run on while the parser holds one back.
std::vector<InputEvent> take_all(InputParser& p, int64_t t) {
    std::vector<InputEvent> out;
    InputEvent e;
    for (int64_t at = t; at >= 0; at = p.next_at_us(at))
        while (p.next(e, at))
            out.push_back(e);
    return out;
}

// Feeds `bytes` one at a time, 1 ms apart, then lets a second pass.
std::vector<InputEvent> parse(std::string_view bytes) {
    InputParser p;
    int64_t t = 0;
    for (char b : bytes) {
        p.feed(std::string_view(&b, 1), t);
        t += ms;
        p.expire(t);
    }
    t += 1000 * ms;
    p.expire(t);
    return take_all(p, t);
}

std::vector<uint16_t> keys_of(const std::vector<InputEvent>& events) {
    std::vector<uint16_t> out;
    for (const InputEvent& e : events)
        out.push_back(e.kind == InputEvent::key ? e.word : uint16_t(0xFFFF));
    return out;
}

std::vector<uint16_t> take_keys(InputParser& p) {
    return keys_of(take_all(p, 0));
}

struct KeyCase {
    const char* bytes;
    uint16_t word;
    uint8_t shift;
};

class KeySequence : public testing::TestWithParam<KeyCase> {};

TEST_P(KeySequence, GivesTheBiosKeyWord) {
    const KeyCase& c = GetParam();
    const std::vector<InputEvent> events = parse(c.bytes);
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(events[0].kind, InputEvent::key);
    EXPECT_EQ(events[0].word, c.word) << std::hex << events[0].word;
    EXPECT_EQ(events[0].shift, c.shift);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeySequence,
    testing::Values(
        // plain characters and the control keys
        KeyCase{"a", 0x1E61, 0}, KeyCase{"A", 0x1E41, 0}, KeyCase{" ", 0x3920, 0},
        KeyCase{"\r", 0x1C0D, 0}, KeyCase{"\t", 0x0F09, 0}, KeyCase{"\x7f", 0x0E08, 0},
        KeyCase{"\x08", 0x0E08, 0}, KeyCase{"\x01", 0x1E01, 0x04},
        KeyCase{"\x13", 0x1F13, 0x04}, // Ctrl-S arrives as a key
        // Alt+key as ESC then the key
        KeyCase{"\x1br", 0x1300, 0x08},
        KeyCase{"\x1b"
                "1",
                0x7800, 0x08},
        KeyCase{"\x1b\r", 0x1C00, 0x08},
        // F1: xterm, PuTTY, Linux console; other function keys
        KeyCase{"\x1bOP", 0x3B00, 0}, KeyCase{"\x1b[11~", 0x3B00, 0}, KeyCase{"\x1b[[A", 0x3B00, 0},
        KeyCase{"\x1b[[E", 0x3F00, 0}, KeyCase{"\x1bOS", 0x3E00, 0}, KeyCase{"\x1b[21~", 0x4400, 0},
        KeyCase{"\x1b[24~", 0x8600, 0}, KeyCase{"\x1b[1;2P", 0x5400, 0x02},
        KeyCase{"\x1b[15;5~", 0x6200, 0x04}, KeyCase{"\x1b[21;3~", 0x7100, 0x08},
        KeyCase{"\x1bO5P", 0x5E00, 0x04},
        // Home and End: xterm CSI and SS3, screen/tmux and Linux, rxvt
        KeyCase{"\x1b[H", 0x4700, 0}, KeyCase{"\x1bOH", 0x4700, 0}, KeyCase{"\x1b[1~", 0x4700, 0},
        KeyCase{"\x1b[7~", 0x4700, 0}, KeyCase{"\x1b[F", 0x4F00, 0}, KeyCase{"\x1bOF", 0x4F00, 0},
        KeyCase{"\x1b[4~", 0x4F00, 0}, KeyCase{"\x1b[8~", 0x4F00, 0},
        KeyCase{"\x1b[1;5H", 0x7700, 0x04}, KeyCase{"\x1b[1;5F", 0x7500, 0x04},
        KeyCase{"\x1b[7^", 0x7700, 0x04}, KeyCase{"\x1b[8^", 0x7500, 0x04},
        // the cursor block
        KeyCase{"\x1b[A", 0x4800, 0}, KeyCase{"\x1bOB", 0x5000, 0},
        KeyCase{"\x1b[1;5D", 0x7300, 0x04}, KeyCase{"\x1b[1;5C", 0x7400, 0x04},
        KeyCase{"\x1bOd", 0x7300, 0x04}, KeyCase{"\x1b[1;3A", 0x9800, 0x08},
        KeyCase{"\x1b[1;2D", 0x4B00, 0x02}, KeyCase{"\x1b[3~", 0x5300, 0},
        KeyCase{"\x1b[2~", 0x5200, 0}, KeyCase{"\x1b[5~", 0x4900, 0}, KeyCase{"\x1b[6~", 0x5100, 0},
        KeyCase{"\x1b[5;5~", 0x8400, 0x04}, KeyCase{"\x1b[3$", 0x5300, 0x02},
        KeyCase{"\x1b[Z", 0x0F00, 0x02},
        // a character beyond ASCII typed in a UTF-8 terminal
        KeyCase{"\xc3\xa9", 0x0082, 0}));

TEST(InputParser, CtrlCIsBreakAndNoKey) {
    const std::vector<InputEvent> events = parse("x\x03y");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].word, 0x2D78);
    EXPECT_EQ(events[1].kind, InputEvent::brk);
    EXPECT_EQ(events[2].word, 0x1579);
}

TEST(InputParser, ACharacterCodePage437LacksIsRefusedNotDropped) {
    const std::vector<InputEvent> events = parse("a\xe2\x82\xac\xe2\x99\xa5"
                                                 "b"); // euro, heart
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].word, 0x1E61);
    EXPECT_EQ(events[1].kind, InputEvent::unshowable);
    // The heart is a picture for the control code 03, which is no character to type.
    EXPECT_EQ(events[2].kind, InputEvent::unshowable);
    EXPECT_EQ(events[3].word, 0x3062);
}

TEST(InputParser, UnknownSequencesAreSwallowedWhole) {
    // A device attributes reply, a focus report, an unknown key and a
    // sequence broken off by a new ESC leave only the keys around them.
    EXPECT_EQ(keys_of(parse("a\x1b[?1;2c\x1b[I\x1b[99~\x1b[1;\x1b[Ab")),
              (std::vector<uint16_t>{0x1E61, 0x4800, 0x3062}));
}

TEST(InputParser, LoneEscWaitsForTheDelay) {
    InputParser p(10 * ms);
    p.feed("\x1b", 0);
    EXPECT_EQ(p.deadline_us(), 10 * ms);
    p.expire(9 * ms);
    EXPECT_TRUE(take_keys(p).empty());
    p.expire(10 * ms);
    EXPECT_EQ(take_keys(p), std::vector<uint16_t>{0x011B});
    EXPECT_EQ(p.deadline_us(), -1);
}

TEST(InputParser, EscThenLetterIsAltOnlyWithinTheDelay) {
    InputParser p(10 * ms);
    p.feed("\x1b", 0);
    p.expire(4 * ms);
    p.feed("r", 4 * ms);
    EXPECT_EQ(take_keys(p), std::vector<uint16_t>{0x1300});

    p.feed("\x1b", 100 * ms);
    p.expire(115 * ms);
    p.feed("r", 115 * ms);
    EXPECT_EQ(take_keys(p), (std::vector<uint16_t>{0x011B, 0x1372}));
}

TEST(InputParser, SequenceSplitAcrossReadsHoldsWhileBytesKeepComing) {
    // Each gap is shorter than the delay, the whole sequence longer.
    InputParser p(10 * ms);
    p.feed("\x1b[", 0);
    p.expire(8 * ms);
    p.feed("1;", 8 * ms);
    p.expire(16 * ms);
    p.feed("5", 16 * ms);
    p.expire(24 * ms);
    p.feed("D", 24 * ms);
    EXPECT_EQ(take_keys(p), std::vector<uint16_t>{0x7300});
}

TEST(InputParser, IncompleteSequenceAtTheDelay) {
    // ESC [ alone is Esc and '['; a longer fragment is dropped.
    InputParser p(10 * ms);
    p.feed("\x1b[", 0);
    p.expire(10 * ms);
    EXPECT_EQ(take_keys(p), (std::vector<uint16_t>{0x011B, 0x1A5B}));
    p.feed("\x1b[1;5", 20 * ms);
    p.expire(30 * ms);
    p.feed("x", 30 * ms);
    EXPECT_EQ(take_keys(p), std::vector<uint16_t>{0x2D78});
}

TEST(InputParser, EscDelayFromEnvironment) {
    struct {
        const char* value;
        int64_t us;
    } cases[] = {{nullptr, 10 * ms}, {"25", 25 * ms},  {"0", 0},          {"abc", 10 * ms},
                 {"-5", 10 * ms},    {"12x", 10 * ms}, {"99999", 10 * ms}};
    for (const auto& c : cases)
        EXPECT_EQ(InputParser::esc_delay_from_env(c.value), c.us) << (c.value ? c.value : "null");
}

struct Mouse {
    int row, col, buttons;
    bool operator==(const Mouse&) const = default;
};

std::vector<Mouse> mouse_of(const std::vector<InputEvent>& events) {
    std::vector<Mouse> out;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::mouse) out.push_back({e.row, e.col, e.buttons});
    return out;
}

void PrintTo(const Mouse& m, std::ostream* os) {
    *os << "(" << m.row << "," << m.col << " b" << m.buttons << ")";
}

TEST(InputParser, SgrPressDragRelease) {
    EXPECT_EQ(mouse_of(parse("\x1b[<0;11;6M"     // left pressed at column 10, row 5
                             "\x1b[<32;14;7M"    // dragged
                             "\x1b[<0;14;7m"     // released
                             "\x1b[<2;80;25M"    // right pressed in the last cell
                             "\x1b[<2;80;25m")), // and released
              (std::vector<Mouse>{{5, 10, 1}, {6, 13, 1}, {6, 13, 0}, {24, 79, 2}, {24, 79, 0}}));
}

TEST(InputParser, MiddleButtonCountsAsLeft) {
    EXPECT_EQ(mouse_of(parse("\x1b[<1;3;4M"    // middle pressed
                             "\x1b[<0;3;4M"    // left pressed too
                             "\x1b[<1;3;4m"    // middle released: left still held
                             "\x1b[<0;3;4m")), // left released
              (std::vector<Mouse>{{3, 2, 1}, {3, 2, 1}, {3, 2, 0}}))
        << "reports with the same buttons held come as one";
}

TEST(InputParser, WheelAndPressesBesideTheScreenAreIgnored) {
    // On a larger terminal: a press at column 100 is no click, a drag out
    // of the screen stays at its edge, and the release is never lost.
    EXPECT_EQ(mouse_of(parse("\x1b[<64;5;5M\x1b[<65;5;5M"
                             "\x1b[<0;101;5M\x1b[<0;101;5m"
                             "\x1b[<0;5;5M\x1b[<32;120;40M\x1b[<0;120;40m")),
              (std::vector<Mouse>{{4, 4, 1}, {24, 79, 1}, {24, 79, 0}}));
}

TEST(InputParser, X10MouseReports) {
    // Terminals without SGR reports (older screen) send ESC [ M and three
    // bytes, each + 32; button 3 is a release.
    EXPECT_EQ(mouse_of(parse("\x1b[M *&\x1b[M#*&")), (std::vector<Mouse>{{5, 9, 1}, {5, 9, 0}}));
}

TEST(InputParser, MouseReportRightAfterEsc) {
    const std::vector<InputEvent> events = parse("\x1b\x1b[<0;11;6M");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].word, 0x011B);
    EXPECT_EQ(mouse_of(events), (std::vector<Mouse>{{5, 10, 1}}));

    // The same when Esc was read on its own just before.
    InputParser p;
    p.feed("\x1b", 0);
    p.expire(2 * ms);
    p.feed("\x1b[<0;11;6M", 2 * ms);
    p.expire(1000 * ms);
    EXPECT_EQ(take_keys(p), (std::vector<uint16_t>{0x011B, 0xFFFF}));
}

TEST(InputParser, MouseChangesComeOutSpacedForPolling) {
    // A click, a drag and a key read in one go: the release waits so that a
    // program polling the mouse state sees the press; the moves of the drag
    // come as one; the key keeps its place behind the mouse.
    InputParser p;
    p.feed("\x1b[<0;2;2M\x1b[<0;2;2m\x1b[<0;5;5M\x1b[<32;6;5M\x1b[<32;7;5M\x1b[<0;7;5mq", 0);
    InputEvent e;
    ASSERT_TRUE(p.next(e, 0));
    EXPECT_EQ(e.buttons, 1);
    EXPECT_FALSE(p.next(e, InputParser::mouse_spacing_us - 1));
    EXPECT_EQ(p.next_at_us(0), InputParser::mouse_spacing_us);
    const std::vector<InputEvent> rest = take_all(p, InputParser::mouse_spacing_us);
    EXPECT_EQ(mouse_of(rest), (std::vector<Mouse>{{1, 1, 0}, {4, 4, 1}, {4, 6, 1}, {4, 6, 0}}));
    ASSERT_EQ(rest.size(), 5u);
    EXPECT_EQ(rest[4].word, 0x1071);
}

} // namespace
