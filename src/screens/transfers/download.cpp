/*
 * Writes the document's parameters to the radio as an image and shows the progress in a box. The
 * order matters: the port must be ready and the operator must confirm the switch sequence before
 * the port is flushed, the image built and the transfer run. The same stored image goes to the
 * watcher and to the transfer. After that confirmation the watcher is told of the start, the image
 * and the end, and each ending leaves a note in the wire record.
 */
#include "screens/transfers/transfers.h"

#include "link/clone.h"
#include "link/port.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/serial.h"
#include "platform/wire_record.h"
#include "screens/transfers/transfer_box.h"
#include "tui/box.h"
#include "tui/reason_line.h"
#include "tui/waits.h"

void download(Document& doc, const Settings& settings, const TransferWatch& watch) {
    // Set up before the port is tested, so its destructor runs on every return below, and after
    // the box's own.
    const PortRelease release(settings_lead(settings));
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
    flush_port(settings_lead(settings));
    doc.eeprom_data = doc.format(doc.curr_file, settings.privilege);
    if (watch.crossed) watch.crossed(doc.eeprom_data);
    // Drawn whole each time, so that a step left out leaves nothing behind.
    class Follower final : public TransferObserver {
      public:
        explicit Follower(zBox& box) : box_(box) {}
        void stage(TransferStage s) override {
            if (s != TransferStage::sending) return;
            box_.rowcol(6, bar_column);
            for (int i = 0; i < 10; ++i)
                box_.putch(bar_empty);
            box_.focus(6, bar_column); // the progress line
        }
        void progress(int i) override {
            // The last byte is flagged to the pace, as its update is the one that completes the
            // bar and the percentage.
            if (!pace_.due(i == int(eeprom_size) - 1)) return;
            box_.rowcol(6, bar_column);
            // One block stands for seven bytes, counting a group from its first byte: i = 34 draws
            // 5 blocks beside 50%, and i = 69 draws 10 beside 100%.
            for (int b = 0; b <= i / 7; ++b)
                box_.putch(bar_block);
            box_.rowcol(6, spinner_column + 4);
            box_.printf("%3d%%", (i + 1) * 100 / 70);
            box_.rowcol(6, spinner_column);
            box_.printf("(%c)", spinner());
        }

      private:
        zBox& box_;
        ProgressPace pace_;
    } follower(box);
    ImageWrite writing(settings_lead(settings), follower, doc.eeprom_data);
    writing.run();
    if (writing.result() == Sent::not_connected) {
        const std::string reason = platform::com_device(settings.com_port) + ": " +
                                   line_report(writing.stop(), true) + next_step;
        platform::note_wire_outcome("NOT CONNECTED: " + reason);
        // Given back before the box waits: the record is kept, and the doctor
        // the message line suggests finds the port free.
        release_port(settings_lead(settings));
        // Must stay in scope until wait() returns, so that the reason lasts as long as the box.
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
    if (watch.ended) watch.ended("");
    show_success(box, 6, settings.download_atr);
}
