/*
 * Runs the port check, the operator's switch sequence and the progress marks for the cloning
 * transfers. port_ready and operator_ready block until the user answers, and a false result means
 * the caller has to stop. spinner keeps its phase in a global, while ProgressPace keeps its last
 * drawing time per object.
 */
#include "screens/transfers/transfer_box.h"

#include "link/port.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tui/box.h"
#include "tui/eq.h"
#include "tui/notice.h"
#include "tui/reason_line.h"
#include "tui/screen.h"
#include "tui/waits.h"

#include <string>

int16_t spinner_phase = 0;

// The phase moves before it is used, so from 0 the first mark is '\', and after '/' it wraps to
// '-'. The range test keeps the index within marks.
char spinner() {
    if (++spinner_phase > 3 || spinner_phase < 0) spinner_phase = 0;
    static constexpr char marks[] = {'-', '\\', '|', '/'};
    return marks[spinner_phase];
}

Lead settings_lead(const Settings& settings) {
    return {&platform::serial(), settings.com_port};
}

bool port_ready(const Settings& settings) {
    const platform::PortReason reason =
        init_port(settings_lead(settings), platform::com_device(settings.com_port));
    if (!reason) return true;
    // Put back as the box goes, so the screen's own message returns.
    const zReasonLine why(platform::describe(reason), settings.msg_atr);
    zNotice notice(8, 20, settings.warning_atr, "PROBLEM WITH COM PORT", 1);
    notice.wait();
    return false;
}

bool operator_ready(int row, const signed char* attrs, const std::array<const char*, 3>& lines) {
    zBox steps(row, 16, 5, 47, attrs, 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        steps.rowcol(i, 1);
        steps.puts(lines[size_t(i)]);
    }
    steps.focus(0, 1);
    int esc = 0;
    waitSpcKey(&esc);
    return esc == 0;
}

bool ProgressPace::due(bool last) {
    if (!platform::console().screen_reader()) return true;
    const int64_t now = platform::clock().now_us();
    // A refused call leaves drawn_us_ alone: after a drawing at 0 s, 0.4 s is refused and 1.0 s
    // draws. The initial -1 lets the first call through.
    if (!last && drawn_us_ >= 0 && now - drawn_us_ < 1'000'000) return false;
    drawn_us_ = now;
    return true;
}

void show_success(zBox& box, int row, const signed char* attrs) {
    // Straight into the cell: the box's own output skips control characters,
    // and 0x02 is wanted for its glyph.
    box.update(row, spinner_column + 1, platform::make_cell(success_face, uint8_t(attrs[1])));
    zEQ.set_timer(36);
    l_wait();
}
