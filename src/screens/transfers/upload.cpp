#include "screens/transfers/transfers.h"

#include "link/clone.h"
#include "link/port.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/wire_record.h"
#include "screens/channels/channel_list.h"
#include "screens/transfers/transfer_box.h"
#include "tui/box.h"
#include "tui/button.h"
#include "tui/reason_line.h"
#include "tui/waits.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

using Image = std::array<uint8_t, eeprom_size>;

// The operator's way out while the radio is silent: any key but Esc is dropped.
bool esc_pressed() {
    auto& con = platform::console();
    return con.key_waiting() != 0 && con.read_key() == key::esc;
}

// What the line reported, on the message line beside the box.
std::string line_reason(const Settings& settings, const LineStop& stop) {
    return platform::com_device(settings.com_port) + ": " + line_report(stop, false) + next_step;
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
    box.focus(3, 10);
    wait();
}

// The whole exchange inside the transfer box. A failure gives the port back
// before its box waits for the operator, so that its record is kept and the
// doctor the message line suggests finds the port free. True when `image` arrived
// whole with a right sum and the operator agreed to replace the current data.
bool receive_image(Document& doc, const Settings& settings, Image& image,
                   const TransferWatch& watch) {
    zBox box(6, 20, 9, 38, settings.upload_atr, 1);
    box.rowcol(1, 3);
    box.puts("U P L O A D    F U N C T I O N");

    if (!operator_ready(10, settings.menu_atr,
                        {"Switch OFF, select Ch 6, and while holding",
                         "PTT Switch, switch back ON and select Ch 1.",
                         "Release PTT Switch, then press [SPACE]."})) {
        platform::note_wire_outcome("cancelled at the switch sequence");
        return false;
    }

    if (watch.starting) watch.starting();
    const auto ended = [&](const std::string& failure) {
        if (watch.ended) watch.ended(failure);
    };
    flush_port(settings_lead(settings));
    box.hilite();
    box.rowcol(3, 1);
    box.puts("Move CH selector from Ch 1 to Ch 2");
    box.normal();
    box.focus(3, 1);

    // Two blocks and the counter every 14 bytes, drawn whole each time, so
    // that a step left out leaves nothing behind.
    class Follower final : public TransferObserver {
      public:
        Follower(zBox& box, const Settings& settings) : box_(box), settings_(settings) {}
        void progress(int i) override {
            if (i == 0 || !pace_.due(i == int(eeprom_size) - 1)) return;
            const int steps = (i - 1) / 14 + 1;
            box_.rowcol(5, bar_column);
            for (int b = 0; b < 2 * steps; ++b)
                box_.putch(bar_block);
            box_.rowcol(5, spinner_column + 4);
            box_.printf("%3d%%", ((steps - 1) * 14 + 2) * 20 / 14);
            // Slow machines leave the mark out to keep up with the line.
            if (settings_.count_1ms > 5) {
                box_.rowcol(5, spinner_column);
                box_.printf("(%c)", spinner());
            }
        }
        bool go_on() override { return !esc_pressed(); }

      private:
        zBox& box_;
        const Settings& settings_;
        ProgressPace pace_;
    } follower(box, settings);
    ImageRead reading(settings_lead(settings), follower, image);
    reading.run();
    const Received received = reading.result();
    const LineStop& stop = reading.stop();
    switch (received) {
    case Received::cancelled:
        platform::note_wire_outcome("cancelled while waiting for the radio");
        ended("CANCELLED");
        return false;
    case Received::no_start: {
        platform::note_wire_outcome("TIME OUT: " + line_reason(settings, stop));
        release_port(settings_lead(settings));
        ended("TIME OUT: " + line_reason(settings, stop));
        const zReasonLine why(line_reason(settings, stop), settings.msg_atr);
        chirp();
        box.hilite();
        box.rowcol(3, 1);
        box.puts("           TIME OUT               ");
        box.focus(3, 12);
        wait();
        return false;
    }
    case Received::broken: {
        platform::note_wire_outcome("CHECK THE LEAD IS CONNECTED: " + line_reason(settings, stop));
        release_port(settings_lead(settings));
        const zReasonLine why(line_reason(settings, stop), settings.msg_atr);
        char port_line[24];
        std::snprintf(port_line, sizeof port_line, "CONNECTED TO COM%d", settings.com_port + 1);
        ended(std::string("CHECK THE LEAD IS ") + port_line + ": " + line_reason(settings, stop));
        show_failure(box, "CHECK THE LEAD IS", port_line);
        return false;
    }
    case Received::ok:
    case Received::bad_sum:
        break;
    }
    box.rowcol(5, bar_column);
    for (int i = 0; i < 10; ++i)
        box.putch(bar_block);
    box.rowcol(5, spinner_column + 4);
    box.printf("100%%");

    platform::note_wire_outcome(received == Received::ok
                                    ? "read: 70 bytes, the sum right"
                                    : "CHECKSUM ERROR: 70 bytes, the sum wrong");
    if (received == Received::bad_sum) {
        release_port(settings_lead(settings));
        ended("CHECKSUM ERROR");
        show_failure(box, "CHECKSUM ERROR");
        return false;
    }
    // Kept before the question, so that a declined image is not lost.
    if (watch.crossed) watch.crossed(image);
    ended("");
    show_success(box, 5, settings.upload_atr);

    if (!doc.data_edited) return true;
    zDecision question(10, 25, " OVERWRITE ORIGINAL DATA? ", settings.warning_atr, 1);
    const bool yes = question.choice() == 1;
    // Declining keeps the edited data, so it must stay marked as unsaved.
    if (yes) doc.data_edited = 0;
    return yes;
}

// The image's name field as a file name: the base name up to its first zero,
// a point, the extension up to its first zero.
void take_name(Document& doc, const Image& image) {
    const auto field = [&](size_t at, size_t size) {
        const auto begin = image.begin() + std::ptrdiff_t(at);
        return std::string(begin, std::find(begin, begin + std::ptrdiff_t(size), 0));
    };
    const std::string name = field(name_field, name_size) + "." + field(ext_field, ext_size);
    std::snprintf(doc.curr_file, sizeof doc.curr_file, "%s", name.c_str());
}

} // namespace

void upload(Document& doc, const Settings& settings, const TransferWatch& watch) {
    const PortRelease release(settings_lead(settings));
    if (!port_ready(settings)) return;
    Image image{};
    if (!receive_image(doc, settings, image, watch)) return;
    doc.eeprom_data = image;
    doc.extract(doc.eeprom_data);
    take_name(doc, doc.eeprom_data);
    channel_list::draw_page(doc.globals, settings);
}
