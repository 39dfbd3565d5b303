#include "app/startup.h"

#include "help/help.h"
#include "model/document.h"
#include "model/image.h"
#include "model/settings.h"
#include "tui/eq.h"

void start_program() {
    reset_settings();
    start_event_queue();
    help.open("TAVO", settings.menu3_atr);
    // The enabled sets of the configuration menu, the hardware form and the
    // menu bar are constants, ready before anything runs.
    reset_data_model();
}

void end_program() {
    stop_event_queue();
}
