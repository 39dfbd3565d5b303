/*
 * Runs upload() from the first key to the closed box, with a fake radio supplying the 70-byte
 * image and scripted keys playing the operator. Each test queues its bytes and keys first, since
 * upload() returns only when the whole exchange is over. What was on the screen meanwhile is then
 * looked up in the film, and the document is compared with either the sent image or the old values
 * set by the fixture. Tests that loop over cases share one document, film and spinner phase, so
 * they reset what the next case depends on.
 */
#include "screens/transfers/transfers.h"

#include "model/document.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "transfer_fixture.h"
#include "screens/transfers/transfer_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using test::Frame;
using test::Image;
using test::sample_image;

// The cast keeps a char above 0x7F from turning negative on its way to the key code.
uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

// Screen positions of the transfer box's inside (box at row 6, column 20).
constexpr int title_row = 8, line_row = 10, progress_row = 12;
const std::string title = "U P L O A D    F U N C T I O N";
constexpr int upload_high = 0x4F;

class Upload : public test::TransferTest {
  protected:
    Upload() {
        // Something to lose: the data a failed or declined read must leave.
        doc.eeprom_data.fill(0xEE);
        // The sample image carries 45.1 here and RADIO1.CH as its name, so a partial takeover
        // shows up against these values.
        doc.hardware.if_freq = 10.7;
        std::strcpy(doc.curr_file, "OLD.CH");
    }
    // Compares with the constructor's values, so it holds only while no earlier upload in the same
    // test has been accepted.
    void expect_data_kept() {
        Image kept;
        kept.fill(0xEE);
        EXPECT_EQ(doc.eeprom_data, kept);
        EXPECT_DOUBLE_EQ(doc.hardware.if_freq, 10.7);
        EXPECT_STREQ(doc.curr_file, "OLD.CH");
    }
    // The title stands in for the whole box: frames without it were taken before the box opened or
    // after it closed.
    bool box_shown(const Frame& f) const {
        return f.text(title_row, 24, int(title.size())) == title;
    }
};

TEST_F(Upload, TakesOverAVerifiedImage) {
    const Image image = sample_image();
    radio.radio_sends(test::bytes(image), 20'000);
    press(key::space);
    upload(doc, settings);

    EXPECT_EQ(doc.eeprom_data, image);
    EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
    EXPECT_DOUBLE_EQ(doc.hardware.if_freq, 45.1);
    EXPECT_EQ(doc.hardware.spacing, 1);
    EXPECT_EQ(doc.hardware.ref_osc, 1);
    // The image holds the digits 14 65 20 for channel 1, read as 146.520, and 15 00 00 for channel
    // 2. Channel 3 starts with 0x80 and comes out as not in use.
    EXPECT_DOUBLE_EQ(doc.globals.chan[0].rx_freq, 146.52);
    EXPECT_DOUBLE_EQ(doc.globals.chan[1].tx_freq, 150.0);
    EXPECT_EQ(doc.globals.chan[2].in_use, 0);
    EXPECT_EQ(doc.data_edited, 0);
    EXPECT_TRUE(radio.sent().empty()) << "reading sends nothing";
    EXPECT_EQ(radio.received(), 70u);
    EXPECT_TRUE(screen().script_empty());

    // Looks for the last of the three instruction lines, so the frame found already has the two
    // above it.
    const Frame* steps = film.find(13, 18, "Release PTT Switch, then press [SPACE].");
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->text(11, 18, 42), "Switch OFF, select Ch 6, and while holding");
    EXPECT_EQ(steps->text(12, 18, 43), "PTT Switch, switch back ON and select Ch 1.");
    EXPECT_TRUE(box_shown(*steps));

    const Frame* waiting = film.find(line_row, 22, "Move CH selector from Ch 1 to Ch 2");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->attr(line_row, 22), upload_high);
    // The row must be bare box, 20 + 1 + 36 + 1 + 22 = 80 columns, where the third instruction
    // line stood before.
    EXPECT_EQ(waiting->row(13),
              std::string(20, ' ') + "\xBA" + std::string(36, ' ') + "\xBA" + std::string(22, ' '))
        << "the instructions are gone";

    // The completed box stays about two seconds (36 ticks) before it closes.
    const Frame* face = film.find(progress_row, 45, "(\x02)");
    ASSERT_NE(face, nullptr);
    // 36 ticks of about 54.9 ms make 1.98 s, which the two limits enclose. The frame's time is
    // when the face first appeared.
    EXPECT_GE(now_us() - face->time_us, 1'900'000);
    EXPECT_LE(now_us() - face->time_us, 2'000'000);
    EXPECT_NE(screen().text(title_row, 24, int(title.size())), title);
}

// The progress line after each byte: the bar in pairs of blocks, the
// percentage every fourteenth byte and the rotating mark only where the
// machine is fast enough.
TEST_F(Upload, ProgressLine) {
    struct Case {
        int32_t count_1ms;
        bool mark;
    };
    for (const Case c : {Case{6, true}, Case{5, false}}) {
        SCOPED_TRACE(c.count_1ms);
        settings.count_1ms = c.count_1ms;
        // The phase is a global that runs on from one upload to the next, and the check below
        // counts from zero.
        spinner_phase = 0;
        // find() returns the first match, so frames left from the previous case would answer for
        // this one.
        film.frames.clear();
        radio.radio_sends(test::bytes(sample_image()), 20'000);
        press(key::space);
        upload(doc, settings);

        std::vector<std::string> percentages;
        std::vector<int> blocks;
        bool mark_seen = false;
        // Within the row the bar takes columns 33 to 42, the mark 45 to 47 and the percentage 49
        // to 52.
        for (const Frame& f : film.frames) {
            if (!box_shown(f)) continue;
            mark_seen |= f.text(progress_row, 45, 1) == "(";
            const std::string pct = f.text(progress_row, 49, 4);
            // Skips frames that have no percentage yet and repeats of the last one, so each block
            // count below belongs to the first frame with a new percentage.
            if (pct.back() != '%' || (!percentages.empty() && percentages.back() == pct)) continue;
            percentages.push_back(pct);
            const std::string bar = f.text(progress_row, 33, 10);
            blocks.push_back(int(std::count(bar.begin(), bar.end(), '\xB2')));
        }
        EXPECT_EQ(percentages,
                  (std::vector<std::string>{"  2%", " 22%", " 42%", " 62%", " 82%", "100%"}));
        // Fourteen of 70 bytes are 20 %, and each such step adds two blocks. The bar is therefore
        // full at 82 %, and 100 % adds none.
        EXPECT_EQ(blocks, (std::vector<int>{2, 4, 6, 8, 10, 10}));
        EXPECT_EQ(mark_seen, c.mark);
        // The phase moves 69 times for 70 bytes, and 69 % 4 is 1. Without the mark it must not
        // move at all.
        EXPECT_EQ(spinner_phase, c.mark ? 69 % 4 : 0) << "one turn of the mark a byte";

        const Frame* face = film.find(progress_row, 45, c.mark ? "(\x02)" : " \x02 ");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->row(progress_row), std::string(20, ' ') + "\xBA" + std::string(12, ' ') +
                                               std::string(10, '\xB2') +
                                               (c.mark ? "  (\x02) 100%" : "   \x02  100%") +
                                               std::string(4, ' ') + "\xBA" + std::string(22, ' '));
    }
}

// For a screen reader the progress line changes at most once a second, and
// still ends whole.
TEST_F(Upload, ProgressForAScreenReaderAtMostOnceASecond) {
    screen().set_screen_reader(true);
    settings.count_1ms = 6;
    radio.radio_sends(test::bytes(sample_image()), 20'000, 40'000); // about 2.8 s
    press(key::space);
    upload(doc, settings);

    std::vector<std::pair<int64_t, std::string>> shown;
    for (const Frame& f : film.frames) {
        const std::string line = f.text(progress_row, 33, 20);
        if (!box_shown(f) || line.back() != '%') continue;
        // Keeps only changes of the line, each with the time it first appeared, so neighbouring
        // entries give the gap between two updates.
        if (shown.empty() || shown.back().second != line) shown.emplace_back(f.time_us, line);
    }
    ASSERT_GE(shown.size(), 3u) << "the line moves while the image arrives";
    // The last change is left out because the finished line may come less than a second after the
    // one before. With the three entries asked for above, at least one gap is checked.
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_GE(shown[i].first - shown[i - 1].first, 1'000'000) << shown[i].second;
    // The last is the whole line with the face.
    EXPECT_EQ(shown.back().second, std::string(10, '\xB2') + "  (\x02) 100%");
}

// Every failure shows its text highlighted, sounds the alarm, waits for a
// key and leaves the program's data as they were.
TEST_F(Upload, FailuresLeaveTheDataAlone) {
    // line3 is expected on the box's message row from column col, and line4 one row below it. An
    // empty line4 or reason is not checked. arrange runs after the normal image has been queued,
    // so it can add a fault to that transfer or queue another in its place.
    struct Case {
        const char* what;
        int port;
        std::function<void(platform::FakeSerial&, test::Lead&, Image&)> arrange;
        int col;
        std::string line3, line4;
        std::string reason = ""; // on the message line, beside the box
    };
    const std::string lead_line = std::string(9, ' ') + "CHECK THE LEAD IS" + std::string(9, ' ');
    const Case cases[] = {
        {"line lost while waiting for the first byte", 0,
         [](platform::FakeSerial& sim, test::Lead& line, Image& image) {
             // The loss comes half a second from now, after the operator's key but long before the
             // first byte, due at about 5 s. The program is then still waiting.
             line.lose_line_from(platform::clock().now_us() + 500'000);
             sim.radio_sends(test::bytes(image), 5'000'000);
         },
         22, "           TIME OUT               ", "",
         "/dev/ttyS0: the port stopped answering before any byte came; try rq540 doctor"},
        {"lead pulled as the first byte was due", 0,
         [](platform::FakeSerial& sim, test::Lead& line, Image& image) {
             // From then on the port reports data ready though no byte exists, and the receive
             // that follows answers the time-out bit. That is why the text differs from the case
             // above.
             line.hang_up_from(platform::clock().now_us() + 500'000);
             sim.radio_sends(test::bytes(image), 5'000'000);
         },
         22, lead_line,
         "CONNECTED TO COM1", "/dev/ttyS0: the line ended before any byte came; try rq540 doctor"},
        {"silence after byte 30", 0,
         [](platform::FakeSerial& sim, auto&, Image&) { sim.silent_after(30); }, 22, lead_line,
         "CONNECTED TO COM1",
         "/dev/ttyS0: no byte came for 1 s after byte 30 of 70; try rq540 doctor"},
        {"framing error on byte 40", 0,
         [](platform::FakeSerial& sim, auto&, Image&) {
             // The index counts from zero, so 40 is the byte the message calls 41.
             sim.line_error_at(40, platform::line_framing);
         },
         22, lead_line, "CONNECTED TO COM1",
         "/dev/ttyS0: byte 41 of 70 came with a framing error; try rq540 doctor"},
        {"overrun on the last byte, on COM2", 1,
         [](platform::FakeSerial& sim, auto&, Image&) {
             sim.line_error_at(69, platform::line_overrun);
         },
         22, lead_line, "CONNECTED TO COM2",
         "/dev/ttyS1: byte 70 of 70 came with an overrun; try rq540 doctor"},
        {"wrong sum", 0,
         [](platform::FakeSerial& sim, auto&, Image& image) {
             // Changes only the sum byte, so all 70 bytes arrive without a line error and just the
             // comparison fails. The radio was given a copy of the image, so it has to be queued
             // again.
             image[69] ^= 0x01;
             sim.radio_sends(test::bytes(image), 20'000);
         },
         22,
         std::string(9, ' ') + "CHECKSUM ERROR" + std::string(12, ' '), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.com_port = int16_t(c.port);
        // Marked as edited to show that a failed read neither clears the mark nor gets as far as
        // the overwrite question.
        doc.data_edited = 1;
        // Each case needs its own radio and lead, because a lead that has hung up stays so. The
        // next pass installs its own lead before uploading, and the fixture's destructor clears
        // the last one.
        platform::FakeSerial port_radio(c.port);
        test::Lead port_lead(port_radio);
        platform::set_serial(&port_lead);
        Image image = sample_image();
        port_radio.radio_sends(test::bytes(image), 20'000);
        c.arrange(port_radio, port_lead, image);
        film.frames.clear();
        // The count runs on over the cases, so the alarm is measured as a difference.
        const int bursts = screen().bursts();
        press(key::space);
        // The port is given back before the box waits for its key.
        screen().look([&port_radio] { EXPECT_FALSE(port_radio.is_open()); });
        press(ch('k'));
        upload(doc, settings);

        const Frame* shown = film.find(line_row, c.col, c.line3);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->attr(line_row, c.col + 12), upload_high);
        if (!c.line4.empty()) {
            EXPECT_EQ(shown->text(line_row + 1, 31, 17), c.line4);
        }
        if (!c.reason.empty()) {
            const std::string line = "  " + c.reason;
            // Comparing all 80 columns also shows that nothing else is left on the row. A reason
            // can be at most 78 characters long, or the padding length would wrap round.
            EXPECT_EQ(shown->row(24), line + std::string(80 - line.size(), ' '));
        }
        EXPECT_EQ(screen().bursts(), bursts + 2) << "the alarm: two notes";
        EXPECT_TRUE(screen().script_empty()) << "the key acknowledges the message";
        expect_data_kept();
        EXPECT_EQ(doc.data_edited, 1);
        EXPECT_EQ(film.find(11, 27, " OVERWRITE ORIGINAL DATA? "), nullptr);
    }
}

// While the radio is silent the keyboard is looked at first a second into
// the wait, then every 0.11 s; a key other than Esc is taken and dropped
// there. In between the wait sleeps: the port is looked at a few times only.
TEST_F(Upload, EscWhileWaitingIsSeenOnlyFromASecondIn) {
    struct Case {
        std::vector<uint16_t> keys;
        int64_t noticed_us;
    };
    // With Esc alone the first look, at 1.00 s, ends the wait. With 'a' ahead of it that look
    // takes the 'a', and Esc is found at the next one, 0.11 s later.
    for (const Case& c : {Case{{key::esc}, 1'000'000}, Case{{ch('a'), key::esc}, 1'110'000}}) {
        SCOPED_TRACE(c.noticed_us);
        film.frames.clear();
        // A new lead starts its count of looks at zero. The radio behind it has been given nothing
        // to send.
        test::Lead silent_lead(radio);
        platform::set_serial(&silent_lead);
        press(key::space);
        // Queued without press() and its 50 ms pause, so the time measured is the program's own
        // delay in looking.
        for (uint16_t k : c.keys)
            screen().key(k);
        upload(doc, settings);
        const Frame* waiting = film.find(line_row, 22, "Move CH selector from Ch 1 to Ch 2");
        ASSERT_NE(waiting, nullptr);
        EXPECT_GE(now_us() - waiting->time_us, c.noticed_us);
        EXPECT_LT(now_us() - waiting->time_us, c.noticed_us + 10'000);
        EXPECT_LE(silent_lead.looks(), 10) << "the wait sleeps between looks";
        EXPECT_TRUE(screen().script_empty());
        expect_data_kept();
    }
}

TEST_F(Upload, EscAtTheInstructionsEndsBeforeTheRadioIsHeard) {
    // The first byte is due at once, so receiving none shows that the program had not begun to
    // listen.
    radio.radio_sends(test::bytes(sample_image()), 0);
    // Neither 'x' nor Enter gets past the instructions; both are dropped, and the Esc after them
    // ends the upload.
    press(ch('x'));
    press(key::enter);
    press(key::esc);
    upload(doc, settings);
    EXPECT_EQ(radio.received(), 0u);
    EXPECT_EQ(lead.looks(), 0) << "the port is not even looked at";
    expect_data_kept();
    EXPECT_NE(screen().text(title_row, 24, int(title.size())), title);
}

TEST_F(Upload, EscTypedWhileTheRadioStartsSoonIsNotSeen) {
    // The first byte comes after 0.1 s, well before the keyboard would first be looked at, one
    // second into the wait. The Esc queued below therefore doesn't stop the read.
    radio.radio_sends(test::bytes(sample_image()), 100'000);
    press(key::space);
    press(key::esc);
    upload(doc, settings);
    EXPECT_EQ(doc.eeprom_data, sample_image());
}

// Asked before unsaved changes are replaced. Answering no keeps them, still
// marked as unsaved.
TEST_F(Upload, AsksBeforeReplacingEditedData) {
    struct Case {
        uint16_t answer;
        bool taken;
    };
    // The refusal has to come first: once Enter has let the image in, the old values that
    // expect_data_kept() compares with are gone.
    for (const Case c : {Case{ch('n'), false}, Case{key::enter, true}}) {
        SCOPED_TRACE(c.taken);
        doc.data_edited = 1;
        film.frames.clear();
        radio.radio_sends(test::bytes(sample_image()), 20'000);
        press(key::space);
        // The answer comes once the two-second pause is over.
        screen().pause_ms(2500);
        screen().key(c.answer);
        upload(doc, settings);

        const Frame* asked = film.find(11, 27, " OVERWRITE ORIGINAL DATA? ");
        ASSERT_NE(asked, nullptr);
        EXPECT_TRUE(box_shown(*asked));
        if (c.taken) {
            EXPECT_EQ(doc.eeprom_data, sample_image());
            EXPECT_STREQ(doc.curr_file, "RADIO1.CH");
            EXPECT_EQ(doc.data_edited, 0);
        } else {
            expect_data_kept();
            EXPECT_EQ(doc.data_edited, 1);
        }
    }
}

// The name is the base from bytes 58 to 65, a dot, and the extension from bytes 66 to 68, each
// ending at its first zero. The dot is there even when both parts are empty.
TEST_F(Upload, FileNameFromTheNameField) {
    struct Case {
        std::string base, ext, previous, expected;
    };
    const Case cases[] = {
        {"", "", "OLD.CH", "."},
        {"ABCDEFGH", "XYZ", "OLD.CH", "ABCDEFGH.XYZ"},
        {"RADIO1", "", "OLD.CH", "RADIO1."},
        // Nothing of a longer previous name may show through.
        {"AB", "XYZ", "a-much-longer-previous-name.ch", "AB.XYZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Image image = sample_image();
        // Clears both fields so that shorter names end in zeros. The end is exclusive, which
        // leaves byte 69 to seal().
        std::fill(image.begin() + 58, image.begin() + 69, 0);
        std::copy(c.base.begin(), c.base.end(), image.begin() + 58);
        std::copy(c.ext.begin(), c.ext.end(), image.begin() + 66);
        // Must follow the last change to the image, or the upload would end in a checksum error
        // and keep the previous name.
        test::seal(image);
        std::strcpy(doc.curr_file, c.previous.c_str());
        radio.radio_sends(test::bytes(image), 20'000);
        press(key::space);
        upload(doc, settings);
        EXPECT_EQ(std::string(doc.curr_file), c.expected);
    }
}

} // namespace
