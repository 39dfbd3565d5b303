// RADIO, UPLOAD and RADIO, DOWNLOAD: the cloning transfers in their boxes
// over the main screen.
#pragma once

#include "link/port.h"
#include "model/document.h"
#include "model/settings.h"

// RADIO, UPLOAD: reads the image from the radio on settings.com_port into doc.
void upload(Document& doc, const Settings& settings, const TransferWatch& watch = {});
// RADIO, DOWNLOAD: writes the image of doc to the radio.
void download(Document& doc, const Settings& settings, const TransferWatch& watch = {});
