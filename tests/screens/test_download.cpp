/*
 * Runs the whole download screen against a fake serial port and checks the bytes, their timing and
 * what the operator sees. Keys are queued first; download then shows the instructions, waits for
 * Space, builds the image and sends its 70 bytes. The fixture's film keeps the screen's frames
 * with their times, so the tests look for passing states such as the progress line after the call
 * has returned. A refused send or a lost line must end in a message and an alarm, with the port
 * already closed.
 */
#include "screens/transfers/transfers.h"
#include "link/start_up_image.h"

#include "model/document.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "transfer_fixture.h"
#include "screens/transfers/transfer_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using test::Frame;
using test::Image;

// Screen positions of the transfer box's inside (box at row 6, column 20).
constexpr int title_row = 8, progress_row = 13;
const std::string title = "D O W N L O A D   F U N C T I O N";
const std::string steps_line = " Switch OFF, select Ch 6, and while holding";
constexpr int download_high = 0x4F;

// The image expected on the line. The stored image starts out different, so a match shows that
// download built this one.
const Image start_up = test::start_up_image;

// The cast keeps characters above 127 from turning negative on the way to a key code.
uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

class Download : public test::TransferTest {
  protected:
    // A filler that tells a freshly built image from one left untouched.
    Download() { doc.eeprom_data.fill(0xEE); }
    bool box_shown(const Frame& f) const {
        return f.text(title_row, 24, int(title.size())) == title;
    }
    // When the operator's Space took the instructions away.
    int64_t space_time() const {
        // Takes the first frame without the instructions after one that had them. Frames from
        // before they appeared also lack them, hence the flag.
        bool steps_seen = false;
        for (const Frame& f : film.frames) {
            const bool steps = f.text(9, 18, int(steps_line.size())) == steps_line;
            if (steps_seen && !steps) return f.time_us;
            steps_seen |= steps;
        }
        // A non-fatal failure: the caller goes on with 0, and this message explains the odd
        // lead-in that results.
        ADD_FAILURE() << "the instructions never came and went";
        return 0;
    }
};

TEST_F(Download, SendsTheImageAfterASecondThenEveryTwentyMilliseconds) {
    doc.data_edited = 1;
    Image objects_before;
    objects_before = doc.format("x", settings.privilege);
    press(key::space);
    download(doc, settings);

    // The stored image was all 0xEE, so these bytes come from the build after Space.
    EXPECT_EQ(radio.sent_bytes(), test::bytes(start_up));
    EXPECT_EQ(doc.eeprom_data, start_up) << "the image sent stays the current one";
    const auto& sent = radio.sent();
    // Fatal on a mismatch, as the lines below index into the list.
    ASSERT_EQ(sent.size(), 70u);
    const int64_t lead_in = sent[0].time_us - space_time();
    // Times are in microseconds: the first byte goes 1 to 1.05 s after Space, and the gaps between
    // bytes are 20 to 30 ms.
    EXPECT_GE(lead_in, 1'000'000);
    EXPECT_LT(lead_in, 1'050'000);
    for (size_t i = 1; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(sent[i].time_us - sent[i - 1].time_us, 20'000);
        EXPECT_LT(sent[i].time_us - sent[i - 1].time_us, 30'000);
    }
    EXPECT_EQ(radio.received(), 0u) << "nothing is read back";

    // A download changes neither the edited flag nor the file name, and the objects still format
    // to the same image.
    EXPECT_EQ(doc.data_edited, 1);
    EXPECT_STREQ(doc.curr_file, "noname.ch");
    Image objects_after;
    objects_after = doc.format("x", settings.privilege);
    EXPECT_EQ(objects_after, objects_before);
    EXPECT_TRUE(screen().script_empty());
    EXPECT_NE(screen().text(title_row, 24, int(title.size())), title);

    // The completed box stays about two seconds (36 ticks).
    const Frame* face = film.find(progress_row, 45, "(\x02)");
    ASSERT_NE(face, nullptr);
    EXPECT_GE(now_us() - face->time_us, 1'900'000);
    EXPECT_LE(now_us() - face->time_us, 2'000'000);
}

// A block every seventh byte over the empty bar, the percentage and a turn
// of the mark after every byte.
TEST_F(Download, ProgressLine) {
    press(key::space);
    download(doc, settings);

    // Before the first byte the bar is empty and the columns for mark and percentage are blank.
    const Frame* empty = film.find(progress_row, 33, std::string(10, '\xB0'));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(progress_row, 45, 8), std::string(8, ' '));

    std::vector<int> percentages, blocks;
    int turns = 0;
    std::string last_mark;
    for (const Frame& f : film.frames) {
        // Only frames with a percentage count, so the empty bar and the instructions are passed
        // over.
        if (!box_shown(f) || f.text(progress_row, 52, 1) != "%") continue;
        const std::string mark = f.text(progress_row, 45, 3);
        // A turn is a change of the three-character mark, unless the change is to the face.
        if (mark != last_mark && mark[1] != '\x02') ++turns;
        last_mark = mark;
        const int pct = std::stoi(f.text(progress_row, 49, 3));
        // Keeps the first frame of each percentage. One byte is worth 100 / 70, more than one
        // percent, so no two bytes share a value and index n holds the state after byte n + 1.
        if (!percentages.empty() && percentages.back() == pct) continue;
        percentages.push_back(pct);
        const std::string bar = f.text(progress_row, 33, 10);
        blocks.push_back(int(std::count(bar.begin(), bar.end(), '\xB2')));
        EXPECT_EQ(std::count(bar.begin(), bar.end(), '\xB0'), 10 - blocks.back());
    }
    ASSERT_EQ(percentages.size(), 70u);
    const auto after = [&](int index) { return std::pair{percentages[index], blocks[index]}; };
    // The percentage is rounded down and a new block starts with bytes 1, 8, 15 and so on. Byte 7
    // gives 700 / 70 = 10 with 1 block, byte 8 gives 800 / 70 = 11 with 2, and byte 64 gives 91
    // with all 10.
    EXPECT_EQ(after(0), std::pair(1, 1));
    EXPECT_EQ(after(6), std::pair(10, 1));
    EXPECT_EQ(after(7), std::pair(11, 2));
    EXPECT_EQ(after(34), std::pair(50, 5));
    EXPECT_EQ(after(62), std::pair(90, 9));
    EXPECT_EQ(after(63), std::pair(91, 10));
    EXPECT_EQ(after(69), std::pair(100, 10));
    // The last byte's mark gives way to the face before the screen is seen.
    EXPECT_EQ(turns, 69);
    // The last byte advances the phase too, although its mark is never filmed: 70 % 4 = 2.
    EXPECT_EQ(spinner_phase, 70 % 4);

    const Frame* face = film.find(progress_row, 45, "(\x02)");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->row(progress_row), std::string(20, ' ') + "\xBA" + std::string(12, ' ') +
                                           std::string(10, '\xB2') + "  (\x02) 100%" +
                                           std::string(6, ' ') + "\xBA" + std::string(20, ' '));
}

TEST_F(Download, EscAtTheInstructionsSendsNothing) {
    // Neither x nor Enter starts the transfer or leaves the instructions; Esc does the latter.
    press(ch('x'));
    press(key::enter);
    press(key::esc);
    download(doc, settings);
    EXPECT_TRUE(radio.sent().empty());
    Image untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(doc.eeprom_data, untouched) << "the image is built only after Space";
    EXPECT_NE(screen().text(title_row, 24, int(title.size())), title);
}

// A send that times out, or a lead pulled out, stops the transfer where it
// is; what was sent stays sent, and the freshly built image stays current.
TEST_F(Download, SendTimeOutSaysNotConnected) {
    // refused_from counts from 0 while the message counts from 1: 10 means that ten bytes go out
    // and byte 11 is reported.
    struct Case {
        size_t refused_from;
        bool pulled; // the device gone, refusing at once rather than after 1 s
        std::string bar;
        std::string why;
    };
    // The bar after ten bytes: the second block came with byte 8 and the third would come with
    // byte 15.
    const std::string ten = std::string(2, '\xB2') + std::string(8, '\xB0');
    for (const Case& c :
         {Case{0, false, std::string(10, '\xB0'), "byte 1 of 70 could not be sent within 1 s"},
          Case{10, false, ten, "byte 11 of 70 could not be sent within 1 s"},
          Case{10, true, ten, "the line ended at byte 11 of 70"}}) {
        SCOPED_TRACE(c.why);
        // A new port for each pass, so that refusals and sent bytes from the last one do not carry
        // over.
        platform::FakeSerial port_radio;
        test::Lead port_lead(port_radio);
        platform::set_serial(&port_lead);
        if (c.pulled)
            port_lead.hang_up_from_send(c.refused_from);
        else
            port_radio.refuse_sends_from(c.refused_from);
        // Without this, find could return the message frame of an earlier pass. The image is
        // refilled for the same reason, to show that this pass built it.
        film.frames.clear();
        doc.eeprom_data.fill(0xEE);
        const int bursts = screen().bursts();
        press(key::space);
        // The port is given back before the box waits for its key.
        screen().look([&port_radio] { EXPECT_FALSE(port_radio.is_open()); });
        press(ch('k'));
        download(doc, settings);

        const Frame* shown = film.find(10, 27, "       NOT CONNECTED      ");
        ASSERT_NE(shown, nullptr);
        // The message starts at column 27 with seven blanks, so column 34 is its first letter.
        EXPECT_EQ(shown->attr(10, 34), download_high);
        EXPECT_EQ(shown->text(progress_row, 33, 10), c.bar);
        const std::string reason = "  /dev/ttyS0: " + c.why + "; try rq540 doctor";
        EXPECT_EQ(shown->row(24), reason + std::string(80 - reason.size(), ' '));
        EXPECT_EQ(port_radio.sent().size(), c.refused_from);
        EXPECT_EQ(screen().bursts(), bursts + 2) << "the alarm: two notes";
        EXPECT_TRUE(screen().script_empty()) << "the key acknowledges the message";
        EXPECT_EQ(doc.eeprom_data, start_up);
        EXPECT_NE(screen().text(title_row, 24, int(title.size())), title);
    }
}

} // namespace
