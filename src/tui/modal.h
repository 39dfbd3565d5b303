// The loop of a modal dialog: the events of the queue go to one handler
// until it gives an answer that ends the dialog.
#pragma once

#include "tui/event.h"

// Takes the queue's events one at a time, each off the queue (a `get` of
// every kind that waits), and offers them to `handler` with the button state
// from before the event as `extra`, until `ends` holds for what the handler
// answers; returns that answer.
int run_modal(zEventHandler& handler, bool (*ends)(int answer));

// The answers that end a menu: a choice made (> 0), cancelled, or a timer or
// break event.
bool ends_choice(int answer);
