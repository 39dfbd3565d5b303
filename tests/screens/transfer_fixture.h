// The stand-ins the transfer tests share: the radio on a fake lead whose
// looks are counted, a film of the screen taken whenever the program reads
// the clock (so boxes that are gone by the end can still be checked), and a
// known memory image.
#pragma once

#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fake_serial.h"
#include "support/toolkit.h"
#include "screens/transfers/transfer_box.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace test {

using Image = std::array<uint8_t, eeprom_size>;

// The radio's lead as the program sees it. Counts the looks at the port and
// can lose the line (every look answers the time-out bit) or hang it up from
// a chosen time.
class Lead final : public platform::SerialPort {
  public:
    explicit Lead(platform::FakeSerial& radio) : radio_(radio) {}

    void lose_line_from(int64_t time_us) { lost_from_us_ = time_us; }
    // From a time (or the k-th send) on, the far end is gone as a
    // pseudo-terminal's is when its master closes: the port polls readable,
    // and a receive or a send answers the time-out bit at once.
    void hang_up_from(int64_t time_us) { hung_from_us_ = time_us; }
    void hang_up_from_send(size_t k) { hung_from_send_ = k; }
    long looks() const { return looks_; }

    platform::PortResult open(int port, const std::string& device) override {
        return radio_.open(port, device);
    }
    void close(int port) override { radio_.close(port); }
    platform::PortResult init(int port, uint8_t settings) override {
        return radio_.init(port, settings);
    }
    uint16_t status(int port) override {
        ++looks_;
        const int64_t now = platform::clock().now_us();
        if (now >= hung_from_us_) hung_ = true;
        if (hung_) return platform::line_data_ready;
        if (now >= lost_from_us_) return platform::line_timeout;
        return radio_.status(port);
    }
    uint16_t receive(int port) override {
        if (hung_) return platform::line_timeout;
        return radio_.receive(port);
    }
    uint16_t send(int port, uint8_t byte) override {
        if (sends_++ >= hung_from_send_) hung_ = true;
        if (hung_) return platform::line_timeout;
        return radio_.send(port, byte);
    }
    void wait_data(int port, int64_t max_us) override { radio_.wait_data(port, max_us); }
    bool has_modem_lines(int port) override { return radio_.has_modem_lines(port); }
    Readiness readiness(int port) override { return radio_.readiness(port); }

  private:
    platform::FakeSerial& radio_;
    long looks_ = 0;
    int64_t lost_from_us_ = INT64_MAX;
    int64_t hung_from_us_ = INT64_MAX;
    size_t hung_from_send_ = SIZE_MAX;
    size_t sends_ = 0;
    bool hung_ = false;
};

// One state of the whole screen.
struct Frame {
    std::array<platform::cell_t, platform::screen_rows * platform::screen_cols> cells{};
    int64_t time_us = 0; // when the screen first looked like this

    platform::cell_t at(int row, int col) const { return cells[size_t(row * 80 + col)]; }
    std::string text(int row, int col, int len) const {
        std::string s;
        for (int c = col; c < col + len; ++c)
            s += char(platform::cell_char(at(row, c)));
        return s;
    }
    std::string row(int r) const { return text(r, 0, platform::screen_cols); }
    uint8_t attr(int row, int col) const { return platform::cell_attr(at(row, col)); }
};

// The manual clock, with every distinct screen state recorded as the program
// reads or sleeps on it.
class FilmClock final : public platform::Clock {
  public:
    FilmClock(platform::ManualClock& clock, platform::Console& screen)
        : clock_(clock), screen_(screen) {}

    int64_t now_us() override {
        shoot();
        return clock_.now_us();
    }
    int64_t ms_since_midnight() override {
        shoot();
        return clock_.ms_since_midnight();
    }
    void sleep_us(int64_t us) override {
        shoot();
        clock_.sleep_us(us);
    }

    // The first frame showing `text` at (row, col), if any.
    const Frame* find(int row, int col, const std::string& text) const {
        for (const Frame& f : frames)
            if (f.text(row, col, int(text.size())) == text) return &f;
        return nullptr;
    }

    std::vector<Frame> frames;
    bool rolling = true; // off for long waits whose screen no test looks at

  private:
    void shoot() {
        if (!rolling) return;
        Frame f;
        f.time_us = clock_.now_us();
        screen_.copy_out(0, 0, platform::screen_rows - 1, platform::screen_cols - 1,
                         f.cells.data());
        if (frames.empty() || frames.back().cells != f.cells) frames.push_back(f);
    }

    platform::ManualClock& clock_;
    platform::Console& screen_;
};

// Double frames; every set with its own normal and highlight attributes.
inline constexpr signed char upload_colours[6] = {0, 0x1E, 0x4F, 0x17, 0x1C, 0};
inline constexpr signed char download_colours[6] = {0, 0x2E, 0x4F, 0x27, 0x2C, 0};
inline constexpr signed char menu_colours[6] = {1, 0x30, 0x3F, 0x37, 0x3C, 0};
inline constexpr signed char warning_colours[6] = {0, 0x4F, 0x1F, 0x47, 0x4C, 0};

class TransferTest : public ToolkitTest {
  protected:
    TransferTest() {
        std::memcpy(settings.upload_atr, upload_colours, sizeof settings.upload_atr);
        std::memcpy(settings.download_atr, download_colours, sizeof settings.download_atr);
        std::memcpy(settings.menu_atr, menu_colours, sizeof settings.menu_atr);
        std::memcpy(settings.menu3_atr, menu_colours, sizeof settings.menu3_atr);
        std::memcpy(settings.warning_atr, warning_colours, sizeof settings.warning_atr);
        settings.count_1ms = 100;
        spinner_phase = 0;
        platform::set_serial(&lead);
        platform::set_clock(&film);
    }
    ~TransferTest() override {
        platform::set_clock(&clock());
        platform::set_serial(nullptr);
    }

    int64_t now_us() { return clock().now_us(); }
    // The operator takes a moment before each key, so the film holds the
    // screen that the key answers.
    void press(uint16_t key) {
        screen().pause_ms(50);
        screen().key(key);
    }

    Document doc;
    Settings settings;
    platform::FakeSerial radio;
    Lead lead{radio};
    FilmClock film{clock(), screen()};
};

// Byte 69 as the sum of bytes 0 to 68.
inline void seal(Image& image) {
    image[69] = uint8_t(std::accumulate(image.begin(), image.begin() + 69, 0u));
}

// A radio's image: steps 10.0 and 12.5 kHz, INT reference, IF 45.1 MHz,
// channel 1 at 146.520 MHz, channel 2 at 150.000 MHz, named RADIO1.CH.
inline Image sample_image() {
    Image image = {0x55, 0x45, 0x10, 0xFF,                               // hardware
                   0x00, 0x00, 0x00, 0x14, 0x65, 0x20, 0x14, 0x65, 0x20, // CH-1
                   0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x15, 0x00, 0x00, // CH-2
                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // CH-3
                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // CH-4
                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // CH-5
                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // CH-6
                   'R',  'A',  'D',  'I',  'O',  '1',  0x00, 0x00,       // base name
                   'C',  'H',  0x00,                                     // extension
                   0x00};
    seal(image);
    return image;
}

inline std::vector<uint8_t> bytes(const Image& image) {
    return std::vector<uint8_t>(image.begin(), image.end());
}

} // namespace test
