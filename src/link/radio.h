// The cloning transfers over the serial lead.
#pragma once

#include "model/image.h"
#include "platform/port_result.h"

#include <cstdint>
#include <functional>
#include <span>

// Opens com_port for a transfer, held for this program alone, and sets it up
// for cloning. No fault when the port is ready; otherwise why not, with the
// port closed again.
platform::PortReason init_port();
// The same without the check of DSR: the status word of the port set up, or
// why it could not be opened or set up (with the port closed again).
platform::PortResult open_cloning_port();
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

// Is handed the image that crossed the lead: a read once its sum is right, a
// write once it is formatted. The program keeps them as backups; the
// transfers need not know how.
using ImageCrossed = std::function<void(std::span<const uint8_t, eeprom_size> image)>;

void upload(const ImageCrossed& crossed = nullptr); // RADIO, UPLOAD: read the image from the radio
void download(
    const ImageCrossed& crossed = nullptr); // RADIO, DOWNLOAD: write the image to the radio
