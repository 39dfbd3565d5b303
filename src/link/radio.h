// The cloning transfers over the serial lead.
#pragma once

#include <cstdint>

int16_t init_port(); // 0 when the port is ready for cloning, -1 otherwise
void flush_port();   // drops one waiting byte, if any
void upload();       // RADIO, UPLOAD: read the image from the radio
void download();     // RADIO, DOWNLOAD: write the image to the radio
