// Every serial device of a machine and what stands in the way of a transfer
// on it, read from the machine's tree under a root (sysfs, /proc, /dev,
// /run/lock, the group file, the udev rules) without opening any device:
// opening raises DTR and disturbs what is attached.
#pragma once

#include "platform/root_tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A USB serial chip that cloning leads are built on, by its ids.
struct KnownChip {
    const char* vendor;  // "1a86", as sysfs gives it
    const char* product; // "7523"
    const char* family;  // "WCH CH340/CH341"
};
// Every chip the doctor knows, and the udev rule ships for.
const std::vector<KnownChip>& known_chips();
// The family of a chip by its ids, empty when it is none of them.
std::string chip_family(const std::string& vendor, const std::string& product);

struct UsbAdapter {
    std::string sys_path; // the USB device under /sys
    std::string vendor, product;
    std::string maker, model; // the maker's and the product's strings
    std::string family;
};

// A process, a lock or a lock file that keeps a device from a transfer.
struct Holder {
    enum How { open, flock, lock_file } how;
    int pid = 0;
    std::string name; // the process's name; empty when this user may not see it
};

// One thing in the way, and the one command (or step) that mends it.
struct Spoiler {
    std::string what;
    std::string mend;
};

struct SerialDevice {
    std::string name; // ttyUSB0
    std::string path; // /dev/ttyUSB0
    std::vector<std::string> by_id;
    std::optional<UsbAdapter> adapter;
    std::string driver;
    // The device node: found, its owner and group and mode.
    std::optional<platform::TreeEntry> node;
    std::string owner, group;
    bool may_open = false;
    std::string why_not; // when this user may not open it
    std::vector<Holder> holders;
    std::vector<std::string> notes; // a stale lock file, and the like
    std::vector<Spoiler> spoilers;  // what stops it, each with its mend

    bool serves() const { return node && may_open && holders.empty(); }
};

// Who asks: this process's user and groups, as /proc/self/status has them.
struct Asker {
    bool known = false;
    uint32_t uid = 0;
    std::vector<uint32_t> gids; // the effective group and the login's groups
    std::string user;           // the name, from the password file
};

struct Survey {
    Asker asker;
    std::vector<SerialDevice> devices;
    // Adapters of a known chip with no serial device: the driver refused one.
    std::vector<UsbAdapter> without_device;
    std::vector<Spoiler> spoilers; // the machine's, beside those of a device
    // The udev rule that keeps ModemManager off the leads: where it is, or
    // empty when no rule covers the adapters' ids.
    std::string modem_manager_rule;
};

// Every serial device under the root: ttyUSB*, ttyACM*, and the ttyS* that
// have a UART behind them.
Survey survey_machine(const platform::RootTree& tree);

// One device, named by its path (or a /dev/serial/by-id name) under the
// root; it need be no device sysfs knows (a pseudo-terminal).
Survey survey_device(const platform::RootTree& tree, const std::string& device);
