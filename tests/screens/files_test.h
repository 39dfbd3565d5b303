// What the data-file tests share: a headless console that hands over one
// scripted item each time the program waits for input (a look at the screen
// is an item, so boxes that are gone by the end can be checked), a temporary
// working directory, and the program's colours.
#pragma once

#include "screens/files/device_error_dialog.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/file_bytes.h"
#include "support/headless.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

// The colour sets as a colour display has them.
inline void use_color_sets(Settings& settings) {
    const struct {
        signed char* set;
        uint8_t v[5];
    } sets[] = {{settings.warning_atr, {0x01, 0x4F, 0x4E, 0x4C, 0x4E}},
                {settings.save_atr, {0x01, 0x17, 0x4E, 0x1E, 0x39}},
                {settings.load_atr, {0x01, 0x1F, 0x31, 0x19, 0x1E}},
                {settings.menu_atr, {0x01, 0x3F, 0x1E, 0x38, 0x39}},
                {settings.channel_atr, {0x00, 0x71, 0x4F, 0x78, 0x75}}};
    for (const auto& s : sets)
        for (int i = 0; i < 5; ++i)
            s.set[i] = static_cast<signed char>(s.v[i]);
}

class FilesTest : public ::testing::Test {
  public:
    // The critical-error box takes the warning colours, as the program
    // hands them over.
    FilesTest() : dialog_colours(crit_err_atr) {
        use_color_sets(settings);
        crit_err_atr = settings.warning_atr;
    }
    ~FilesTest() override {
        crit_err_atr = dialog_colours;
        platform::clear_injected_failures();
        platform::set_device_error_handler(nullptr);
    }

    // Fills the screen with a pattern, so that what a box puts back shows.
    void pattern_screen() {
        for (int r = 0; r < platform::screen_rows; ++r)
            for (int c = 0; c < platform::screen_cols; ++c)
                screen.write_cell(
                    r, c,
                    platform::make_cell(uint8_t('a' + (r * 7 + c) % 26), uint8_t(0x10 + r % 7)));
    }
    std::array<platform::cell_t, platform::screen_rows * platform::screen_cols> cells() const {
        std::array<platform::cell_t, platform::screen_rows * platform::screen_cols> all{};
        screen.copy_out(0, 0, platform::screen_rows - 1, platform::screen_cols - 1, all.data());
        return all;
    }

    // A chirp is two bursts.
    int chirps() const { return screen.bursts() / 2; }

    Document doc;
    Settings settings;
    const signed char* dialog_colours;
    ToolkitPlatform platform_{platform::ScriptDelivery::when_waiting};
    platform::HeadlessConsole& screen = platform_.screen;
    TempDir dir;
};

} // namespace test
