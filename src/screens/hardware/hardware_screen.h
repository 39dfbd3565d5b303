// The hardware parameters on the screen: their values in the main screen's
// header, and the form that edits them.
#pragma once

#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"

void disp_params(const Hardware& hw);

// HARDWARE, PARAMETERS: the form over the main screen, its rows limited by
// the privilege; the channel list is drawn again after it.
void edit_hardware(Document& doc, const Settings& settings);
