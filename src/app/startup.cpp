/*
 * Brings up the event queue and opens the help in menu3 colours.
 */
#include "app/startup.h"

#include "screens/help/help.h"
#include "tui/eq.h"

void start_program(const Settings& settings) {
    start_event_queue();
    help.open("TAVO", settings.menu3_atr);
}

void end_program() {
    stop_event_queue();
}
