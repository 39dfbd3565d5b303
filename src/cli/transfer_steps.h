// What rq540's commands share of the cloning transfers: the port set up as
// the screen sets it up, the progress line, the backups, and the words of a
// failed transfer. Each step answers why it failed, empty when it did not;
// the caller says it, as its own command.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"
#include "files/backup.h"
#include "link/clone.h"
#include "model/image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// How long a read listens for the radio to start: --wait SECONDS, or until
// interrupted.
struct Wait {
    std::optional<double> seconds;
    std::string given; // as typed, for the message
};

// --wait from the options; false when it is no number of seconds.
bool parse_wait(const Options& options, Wait& wait);

// When a wait that starts now gives up, on the clock's microseconds; none
// without --wait or for one longer than the clock can count.
std::optional<int64_t> wait_deadline(const Wait& wait);

// The lead a command's --port device is opened on: the first port of the
// serial driver.
Lead command_lead();

// Opens `device` on command_lead() for this program alone and sets it up for
// cloning; a PortRelease(command_lead()) in the caller's scope lets it go.
std::string open_port(const std::string& device);

// Listens on the port set up for the radio's image, as RADIO, UPLOAD does
// after the switch sequence: says on io.err to move the channel selector,
// waits as `wait` allows, checks the sum.
std::string receive_image(Io& io, const std::string& device, const Wait& wait, Image& image);

// `why` with `note` ("; nothing written") added, before the next step
// that ends a line failure's reason, so that the step stays last.
std::string noted(const std::string& why, const std::string& note);

// Sends the image to the radio on the port set up, as RADIO, DOWNLOAD does.
std::string send_image(Io& io, const std::string& device,
                       std::span<const uint8_t, eeprom_size> image);

// Keeps the image as a backup of `kind` ("read", "write"), named with the
// radio's tag and the port's device; says on io.err when it cannot.
// Answers the backup's path, empty when none was made.
std::string back_up(Io& io, const char* me, std::span<const uint8_t, eeprom_size> image,
                    double split, const char* kind, const BackupLabel& label);
