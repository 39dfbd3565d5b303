// The cloning transfers over the serial lead.
#pragma once

#include "platform/port_result.h"

// Opens com_port for a transfer, held for this program alone, and sets it up
// for cloning. No fault when the port is ready; otherwise why not, with the
// port closed again.
platform::PortReason init_port();
// Ends the transfer's hold on com_port, so that the next program (or the
// next transfer) can open it.
void release_port();
// Releases the port when the transfer that readied it ends, however it ends.
struct PortRelease {
    PortRelease() = default;
    PortRelease(const PortRelease&) = delete;
    PortRelease& operator=(const PortRelease&) = delete;
    ~PortRelease() { release_port(); }
};
void flush_port(); // drops one waiting byte, if any
void upload();     // RADIO, UPLOAD: read the image from the radio
void download();   // RADIO, DOWNLOAD: write the image to the radio
