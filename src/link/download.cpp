/*
 * Runs the screen side of sending a document to the radio. Once the port is ready and the operator
 * has confirmed the switch sequence, it formats the image, sends it with a progress bar, and
 * reports the outcome to the wire record, the watch and the screen. The watch hears starting,
 * crossed and ended in that order, and nothing when the operator cancels.
 */
#include "link/clone.h"
#include "link/radio.h"
#include "link/transfer.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/wire_record.h"
#include "tui/box.h"
#include "tui/reason_line.h"
#include "tui/waits.h"

void download(Document& doc, const Settings& settings, const TransferWatch& watch) {
    const PortRelease release(settings.com_port);
    if (!port_ready(settings)) return;
    zBox box(6, 20, 10, 40, settings.download_atr, 1);
    box.rowcol(1, 3);
    box.puts("D O W N L O A D   F U N C T I O N");

    if (!operator_ready(8, settings.menu3_atr,
                        {" Switch OFF, select Ch 6, and while holding",
                         " PTT Switch, switch back ON and select Ch 1.",
                         " Release PTT Switch, then press [SPACE]."})) {
        platform::note_wire_outcome("cancelled at the switch sequence");
        return;
    }

    if (watch.starting) watch.starting();
    flush_port(settings.com_port);
    // The image is kept in the document, and the watch gets it before the first byte is sent, so
    // crossed does not mean that the radio has it.
    doc.eeprom_data = doc.format(doc.curr_file, settings.privilege);
    if (watch.crossed) watch.crossed(doc.eeprom_data);
    const auto starting = [&box] {
        bar_column = 12;
        spinner_column = 24;
        box.rowcol(6, bar_column);
        for (int i = 0; i < 10; ++i)
            box.putch(bar_empty);
        box.focus(6, bar_column); // the progress line
    };
    // Drawn whole each time, so that a step left out leaves nothing behind.
    const auto progress = [&box, pace = ProgressPace{}](int i) mutable {
        // The last byte, index 69, is passed to the pace as the final one, so that it can let the
        // full bar through.
        if (!pace.due(i == int(eeprom_size) - 1)) return;
        box.rowcol(6, bar_column);
        // Seven bytes to a block: index 34 draws 5 of the 10 blocks and shows 50%, index 69 draws
        // all 10 and shows 100%.
        for (int b = 0; b <= i / 7; ++b)
            box.putch(bar_block);
        box.rowcol(6, spinner_column + 4);
        box.printf("%3d%%", (i + 1) * 100 / 70);
        box.rowcol(6, spinner_column);
        box.printf("(%c)", spinner());
    };
    LineStop stop;
    if (send_to_radio(settings.com_port, doc.eeprom_data, starting, progress, &stop) ==
        Sent::not_connected) {
        const std::string reason =
            platform::com_device(settings.com_port) + ": " + line_report(stop, true) + next_step;
        platform::note_wire_outcome("NOT CONNECTED: " + reason);
        // Given back before the box waits: the record is kept, and the doctor
        // the message line suggests finds the port free.
        release_port(settings.com_port);
        const zReasonLine why(reason, settings.msg_atr);
        if (watch.ended) watch.ended("NOT CONNECTED: " + reason);
        chirp();
        box.hilite();
        box.rowcol(3, 6);
        box.puts("       NOT CONNECTED      ");
        box.focus(3, 13);
        wait();
        return;
    }
    platform::note_wire_outcome("written: 70 bytes sent");
    // An empty text stands for success; a failure passes its reason.
    if (watch.ended) watch.ended("");
    show_success(box, 6, settings.download_atr);
}
