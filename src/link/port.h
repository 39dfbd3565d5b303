// The serial port of the cloning lead: opened and set up for a transfer,
// held for this program alone while it runs, given back after.
#pragma once

#include "link/clone.h"
#include "model/image.h"
#include "platform/port_result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Opens `lead` on `device` for a transfer, held for this program alone, and
// sets it up for cloning. No fault when the port is ready; otherwise why
// not, with the port closed again.
platform::PortReason init_port(const Lead& lead, const std::string& device);
// The same without the check of DSR: the status word of the port set up, or
// why it could not be opened or set up (with the port closed again).
platform::PortResult open_cloning_port(const Lead& lead, const std::string& device);
// Ends the transfer's hold on the port, so that the next program (or the
// next transfer) can open it.
void release_port(const Lead& lead);
// Releases the port when the transfer that readied it ends, however it ends.
class PortRelease {
  public:
    explicit PortRelease(const Lead& lead) : lead_(lead) {}
    PortRelease(const PortRelease&) = delete;
    PortRelease& operator=(const PortRelease&) = delete;
    ~PortRelease() { release_port(lead_); }

  private:
    Lead lead_;
};
void flush_port(const Lead& lead); // drops one waiting byte, if any

// Is handed the image that crossed the lead: a read once its sum is right, a
// write once it is formatted. The program keeps them as backups; the
// transfers need not know how.
using ImageCrossed = std::function<void(std::span<const uint8_t, eeprom_size> image)>;

// What the program is told as a transfer goes, so that it can keep backups
// and records; the transfers need not know how. Each may be left empty.
struct TransferWatch {
    // The port is ready and the operator has set the radio up: the first
    // byte is about to be awaited or sent.
    std::function<void()> starting;
    ImageCrossed crossed;
    // The transfer that started has ended: empty when it succeeded, else
    // its failure in the box's words ("TIME OUT", "NOT CONNECTED").
    std::function<void(const std::string& failure)> ended;
};
