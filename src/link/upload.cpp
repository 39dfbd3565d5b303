#include "app/settings.h"
#include "link/image.h"
#include "link/image_hook.h"
#include "link/radio.h"
#include "link/transfer.h"
#include "link/waits.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/serial.h"
#include "radio/channels.h"
#include "tui/box.h"
#include "tui/button.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

using Image = std::array<uint8_t, eeprom_size>;

// Between two looks for the radio's first byte the port may wait this long:
// short enough that the 10,800 looks before the first keyboard check pass
// in about a second, long enough not to spin.
constexpr int64_t look_wait_us = 50;

enum class FirstByte { arriving, line_error, cancelled };

// Polls until the radio starts sending. The keyboard is looked at only on
// every 1,200th look once 10,000 have passed; any key but Esc is dropped.
FirstByte wait_first_byte() {
    auto& port = platform::serial();
    auto& con = platform::console();
    for (uint16_t looks = 0;; ++looks) {
        const uint16_t word = port.status(com_port);
        if (word & platform::line_data_ready) return FirstByte::arriving;
        if (word & receive_errors) return FirstByte::line_error;
        if (looks > 10000 && looks % 1200 == 0 && con.key_waiting() != 0 &&
            con.read_key() == key::esc)
            return FirstByte::cancelled;
        port.wait_data(com_port, look_wait_us);
    }
}

void show_failure(zBox& box, const char* line1, const char* line2 = nullptr) {
    chirp();
    box.rowcol(3, 1);
    box.printf("%35s", "");
    box.hilite();
    box.rowcol(3, 10);
    box.puts(line1);
    if (line2) {
        box.rowcol(4, 10);
        box.puts(line2);
    }
    wait();
}

// The whole exchange inside the transfer box. True when `image` arrived
// whole with a right sum and the operator agreed to replace the current data.
bool receive_image(Image& image) {
    zBox box(6, 20, 9, 38, upload_atr, 1);
    box.rowcol(1, 3);
    box.puts("U P L O A D    F U N C T I O N");

    if (!operator_ready(10, menu_atr,
                        {"Switch OFF, select Ch 6, and while holding",
                         "PTT Switch, switch back ON and select Ch 1.",
                         "Release PTT Switch, then press [SPACE]."}))
        return false;

    flush_port();
    box.hilite();
    box.rowcol(3, 1);
    box.puts("Move CH selector from Ch 1 to Ch 2");
    box.normal();

    switch (wait_first_byte()) {
    case FirstByte::cancelled:
        return false;
    case FirstByte::line_error:
        chirp();
        box.hilite();
        box.rowcol(3, 1);
        box.puts("           TIME OUT               ");
        wait();
        return false;
    case FirstByte::arriving:
        break;
    }

    auto& port = platform::serial();
    bar_column = 12;
    spinner_column = 24;
    // The poll has just seen this byte waiting.
    image[0] = uint8_t(port.receive(com_port));
    for (int i = 1; i < int(eeprom_size); ++i) {
        const uint16_t word = port.receive(com_port);
        if (word & receive_errors) {
            char port_line[24];
            std::snprintf(port_line, sizeof port_line, "CONNECTED TO COM%d", com_port + 1);
            show_failure(box, "CHECK THE LEAD IS", port_line);
            return false;
        }
        image[size_t(i)] = uint8_t(word);
        if ((i - 1) % 14 == 0) {
            box.rowcol(5, bar_column + (i - 1) / 7);
            box.putch(bar_block);
            box.putch(bar_block);
            box.rowcol(5, spinner_column + 4);
            box.printf("%3d%%", (i + 1) * 20 / 14);
        }
        // Slow machines leave the mark out to keep up with the line.
        if (count_1ms > 5) {
            box.rowcol(5, spinner_column);
            box.printf("(%c)", spinner());
        }
    }
    box.rowcol(5, bar_column);
    for (int i = 0; i < 10; ++i)
        box.putch(bar_block);
    box.rowcol(5, spinner_column + 4);
    box.printf("100%%");

    if (image_sum(image) != image[sum_byte]) {
        show_failure(box, "CHECKSUM ERROR");
        return false;
    }
    // Kept before the question, so that a declined image is not lost.
    image_crossed(image, Crossing::read);
    show_success(box, 5, upload_atr);

    if (!data_edited) return true;
    zDecision question(10, 25, " OVERWRITE ORIGINAL DATA? ", warning_atr, 1);
    const bool yes = question.choice() == 1;
    // Declining keeps the edited data, so it must stay marked as unsaved.
    if (yes) data_edited = 0;
    return yes;
}

// The image's name field as a file name: the base name up to its first zero,
// a point, the extension up to its first zero.
void take_name(const Image& image) {
    const auto field = [&](size_t at, size_t size) {
        const auto begin = image.begin() + std::ptrdiff_t(at);
        return std::string(begin, std::find(begin, begin + std::ptrdiff_t(size), 0));
    };
    const std::string name = field(name_field, name_size) + "." + field(ext_field, ext_size);
    std::snprintf(curr_file, sizeof curr_file, "%s", name.c_str());
}

} // namespace

void upload() {
    if (!port_ready()) return;
    Image image{};
    if (!receive_image(image)) return;
    eeprom_data = image;
    extract(eeprom_data);
    take_name(eeprom_data);
    globals.draw_page();
}
