// Fixture for the channel list tests: the headless platform with the event
// queue, fresh hardware and channels, and colour sets that tell the
// channel list's attributes apart.
#pragma once

#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "screens/channels/channel_list.h"
#include "support/toolkit.h"
#include "tui/event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

inline constexpr uint8_t channel_normal = 0x17, channel_high = 0x4F, heading_attr = 0x30;

class ChannelScreen : public ToolkitTest {
  protected:
    ChannelScreen() {
        const signed char channel[6] = {0, channel_normal, channel_high, 0x18, 0x1E, 0};
        const signed char heading[6] = {0, heading_attr, 0x07, 0x08, 0x0F, 0};
        const signed char lists[6] = {1, 0x70, 0x0F, 0x78, 0x74, 0};
        std::memcpy(settings.channel_atr, channel, sizeof settings.channel_atr);
        std::memcpy(settings.menu_atr, heading, sizeof settings.menu_atr);
        std::memcpy(settings.menu3_atr, lists, sizeof settings.menu3_atr);
    }

    // UHF with its defaults: 10 and 12.5 kHz steps, a split of 5.0 MHz, all
    // channels at 450.0 MHz.
    void uhf() {
        doc.hardware.band = 1;
        doc.hardware.set_defaults(1);
        doc.globals.init(1);
    }
    void at(int chan, int field) {
        doc.globals.cur_chan = int16_t(chan);
        doc.globals.cur_field = int16_t(field);
    }
    // Hands one event to the channel list, as the main loop does.
    void press(uint16_t key) {
        zEvent e(ev_key, 0, 0, key, 0);
        channel_list::process_event(doc, settings, e);
    }
    void mouse(int row, int col, int16_t code) {
        zEvent e(ev_mouse, col, row, code, 0);
        channel_list::process_event(doc, settings, e);
    }
    // Keys the editors and lists read after the event that opened them.
    void script(const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys)
            screen().key(k);
    }
    static uint16_t ch(char c) { return platform::key_for_char(uint8_t(c)); }

    // The 70 characters of channel i's row.
    std::string row(int i) { return screen().text(13 + i, 0, 70); }
    std::vector<std::string> all_rows() {
        std::vector<std::string> rows;
        for (int r = 0; r < 25; ++r)
            rows.push_back(screen().row_text(r));
        return rows;
    }

    // The screen (frame characters shown as '#') as it stands when `run`
    // first waits for input, where `check` runs too; Esc then closes
    // whatever `run` opened.
    std::vector<std::string> screen_while_waiting(const std::function<void()>& run,
                                                  const std::function<void()>& check = {}) {
        std::vector<std::string> rows(25, std::string(80, ' '));
        screen().look([&] {
            rows.clear();
            std::istringstream in(screen().screen_text());
            for (std::string line; std::getline(in, line);)
                rows.push_back(line);
            if (check) check();
        });
        screen().key(key::esc);
        run();
        EXPECT_TRUE(screen().script_empty()) << "the program did not wait for input";
        return rows;
    }

    Document doc;
    Settings settings;
};

} // namespace test
