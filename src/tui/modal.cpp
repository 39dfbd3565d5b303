/*
 * Feeds queued events to one handler until its answer ends the dialog; 0 and -4 keep a menu's loop
 * waiting.
 */
#include "tui/modal.h"

#include "tui/eq.h"

int run_modal(zEventHandler& handler, bool (*ends)(int answer)) {
    for (;;) {
        int extra = zEQ.buttons;
        zEvent e = zEQ.get(ev_all, 1);
        const int answer = handler.process_event(e, extra);
        if (ends(answer)) return answer;
    }
}

bool ends_choice(int answer) {
    return answer > 0 || answer == ev_cancelled || answer == ev_interrupted;
}
