#include "screens/print/prnt.h"

#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "platform/file_names.h"
#include "print/report.h"
#include "tui/button.h"
#include "tui/criterr.h"
#include "tui/notice.h"
#include "tui/reason_line.h"

#include <string>

void printout(const Document& doc, const Settings& settings) {
    {
        zDecision ask(8, 30, "SET UP PRINTER", settings.warning_atr, 1);
        if (!ask.choice()) return;
    }
    bool incomplete = false;
    std::string reason;
    {
        zNotice busy(8, 25, settings.warning_atr, "PRINTING ... PLEASE WAIT", 1);

        // A cancel while opening fails the open, so nothing is printed then.
        // A device error cancelled earlier elsewhere does not stop this
        // print-out, and one cancelled here is not left for the next device
        // probe elsewhere to take for its own.
        if (auto out = platform::File::open(settings.lpt != 0 ? "lpt2" : "lpt1", "w")) {
            write_report([&out](const std::string& text) { out->puts(text.c_str()); },
                         platform::name_for_screen(doc.curr_file), doc.hardware, doc.globals,
                         ReportForm::printer);
            // A print command that failed, or a write that never got through,
            // shows only here: the user must not take the report as printed.
            incomplete = !out->close();
            if (incomplete) reason = out->failure();
        }
        crit_err_flag = 0;
    }
    if (incomplete) {
        const zReasonLine why(reason, settings.msg_atr);
        zNotice failed(8, 25, settings.warning_atr, "PRINT-OUT NOT COMPLETED", 1);
        failed.wait();
    }
}
