// Why a serial port cannot carry a transfer, carried beside its status word,
// so that whoever shows a failure can say what the device did.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class PortFault : uint8_t {
    none,
    no_device,  // nothing answers at the path
    permission, // the user may not open it
    in_use,     // another program holds it
    not_serial, // something that is no terminal device
    no_dsr,     // the lead does not feed DSR back
    other,      // any other failure of the system; `error` holds its errno
    // The controlling terminal of this process, the user's own.
    own_terminal,
};

struct PortReason {
    PortFault fault = PortFault::none;
    std::string device; // the path the port was opened by
    int error = 0;      // errno, for PortFault::other
    // Permission denied: the group the device belongs to, when its members
    // may open it (the hint to join it), else empty.
    std::string group;

    explicit operator bool() const { return fault != PortFault::none; }
};

// A BIOS-style status word and, when the port failed, why.
struct PortResult {
    uint16_t word = 0;
    PortReason reason;
};

// The reason in one line for a person: "/dev/ttyUSB0: in use by another
// program". Empty for PortFault::none. The device name is passed as it is;
// a caller that writes it to a terminal takes care of its control bytes.
std::string describe(const PortReason& reason);

// The words a device's reasons share: errno's text starting in lower case
// ("no space left on device"), and "permission denied" with the hint to
// join `group` when there is one.
std::string error_words(int error);
std::string permission_words(const std::string& group);

// The group whose members may read and write `device`, the way in that a
// user is usually missing (dialout for a USB serial adapter, lp for a
// printer); empty when there is none besides root's.
std::string opening_group(const std::string& device);

// The reason an open(2) of `device` failing with `err` gives.
PortReason open_failure(const std::string& device, int err);

} // namespace platform
