// rq540 read and write: the cloning transfers of the screen, run from a
// script. The operator sets the radio up before the command starts.
#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/options.h"
#include "files/backup.h"
#include "files/files.h"
#include "link/clone.h"
#include "link/radio.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/printable.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* read_help =
    "usage: rq540 read --port DEV -o FILE.ch [--split MHZ] [--wait SECONDS] [--force]\n"
    "\n"
    "Reads the radio's memory image over the cloning lead on DEV, as RADIO, UPLOAD\n"
    "does: set the radio up for sending first, run the command, then move the\n"
    "channel selector from Ch 1 to Ch 2. The image is checked by its sum and\n"
    "written to FILE.ch byte for byte, followed by the default split, which the\n"
    "radio does not hold: the band's default (0.0 MHz VHF, 5.0 MHz UHF) unless\n"
    "--split gives one. A backup is kept as the screen keeps one.\n"
    "\n"
    "--port DEV       the serial device of the lead, for example /dev/ttyUSB0\n"
    "-o FILE.ch       the data file to write\n"
    "--split MHZ      the default split to store, -99.9 to 99.9\n"
    "--wait SECONDS   give up when the radio has not started sending by then\n"
    "                 (without it the command waits until interrupted)\n"
    "--force          replace FILE.ch when it exists\n"
    "\n"
    "Exit status: 0 read and written, 2 usage error, 3 FILE.ch exists without\n"
    "--force or could not be written, 4 the port, the lead or the radio failed:\n"
    "PROBLEM WITH COM PORT, TIME OUT, CHECK THE LEAD IS CONNECTED, CHECKSUM ERROR.\n";

constexpr const char* write_help =
    "usage: rq540 write --port DEV FILE.ch\n"
    "\n"
    "Writes FILE.ch into the radio over the cloning lead on DEV, as RADIO,\n"
    "DOWNLOAD does: set the radio up for receiving first, then run the command.\n"
    "The image is built from the file's hardware parameters and channels and\n"
    "named after FILE.ch; its first byte leaves a second after the start, then\n"
    "one every 20 ms. A backup is kept as the screen keeps one.\n"
    "\n"
    "--port DEV   the serial device of the lead, for example /dev/ttyUSB0\n"
    "\n"
    "Exit status: 0 written, 2 usage error, 3 FILE.ch could not be read or is\n"
    "too short to hold an image, 4 the port or the lead failed: PROBLEM WITH COM\n"
    "PORT, NOT CONNECTED.\n";

// The transfer's progress on a terminal: one line drawn over itself.
class ProgressLine {
  public:
    ProgressLine(Io& io, const char* verb) : io_(io), verb_(verb) {}

    void show(int index) {
        if (!io_.err_is_terminal) return;
        const int percent = (index + 1) * 100 / int(eeprom_size);
        if (percent == shown_) return;
        shown_ = percent;
        std::string bar(10, '.');
        for (int i = 0; i < percent / 10; ++i)
            bar[size_t(i)] = '#';
        char line[64];
        std::snprintf(line, sizeof line, "\r%s [%s] %3d%%", verb_, bar.c_str(), percent);
        io_.err << line << std::flush;
    }
    // Off the line, so that a message after it starts on its own.
    void end() {
        if (shown_ < 0) return;
        io_.err << "\n";
        shown_ = -1;
    }

  private:
    Io& io_;
    const char* verb_;
    int shown_ = -1;
};

// The lead's device as COM1, checked as the screen checks it and held until
// release_port.
bool port_ready(Io& io, const char* me, const std::string& device) {
    if (io.use_port) io.use_port(device);
    settings.com_port = 0;
    const platform::PortReason reason = init_port();
    if (!reason) return true;
    complain(io, me) << "PROBLEM WITH COM PORT: " << platform::printable(platform::describe(reason))
                     << "\n";
    return false;
}

// The backup's path; empty when none was made.
std::string back_up(Io& io, const char* me, std::span<const uint8_t, eeprom_size> image,
                    double split, const char* kind) {
    const Backup backup = save_backup(image, split, kind);
    if (!backup.reason.empty())
        complain(io, me) << "BACKUP NOT SAVED: " << platform::printable(backup.reason) << "\n";
    return backup.path;
}

} // namespace

int run_read(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "read";
    std::string error;
    const auto options =
        parse_options(args, {"--port", "-o", "--split", "--wait"}, {"--force"}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << read_help;
        return exit_ok;
    }
    const std::string* device = options->value("--port");
    const std::string* path = options->value("-o");
    if (!device || !path) return usage_error(io, me, "give --port DEV and -o FILE.ch");
    if (!options->operands.empty())
        return usage_error(io, me, "unexpected " + options->operands[0]);
    std::optional<double> split;
    if (const std::string* s = options->value("--split")) {
        split = parse_number(*s);
        if (!split || std::fabs(*split) > 99.9)
            return usage_error(io, me, "--split is a number of MHz from -99.9 to 99.9");
    }
    std::optional<int64_t> deadline_us;
    if (const std::string* w = options->value("--wait")) {
        const auto seconds = parse_number(*w);
        if (!seconds || *seconds < 0) return usage_error(io, me, "--wait is a number of seconds");
        deadline_us = platform::clock().now_us() + int64_t(*seconds * 1e6);
    }
    if (path_exists(*path) && !options->has("--force")) {
        complain(io, me) << platform::printable(*path) << " exists; give --force to replace it\n";
        return exit_file;
    }

    const PortRelease release;
    if (!port_ready(io, me, *device)) return exit_transfer;
    flush_port();
    io.err << "Move CH selector from Ch 1 to Ch 2\n";

    std::array<uint8_t, eeprom_size> image{};
    ProgressLine progress(io, "reading");
    const auto give_up = [&] { return deadline_us && platform::clock().now_us() >= *deadline_us; };
    const Received received = receive_from_radio(image, give_up, [&](int i) { progress.show(i); });
    progress.end();
    switch (received) {
    case Received::ok:
        break;
    case Received::cancelled:
        complain(io, me) << "the radio did not start sending within " << *options->value("--wait")
                         << " s; nothing written\n";
        return exit_transfer;
    case Received::no_start:
        complain(io, me) << "TIME OUT: the line failed before the radio started sending; "
                            "nothing written\n";
        return exit_transfer;
    case Received::broken:
        complain(io, me) << "CHECK THE LEAD IS CONNECTED TO " << platform::printable(*device)
                         << ": the image stopped arriving; nothing written\n";
        return exit_transfer;
    case Received::bad_sum:
        complain(io, me) << "CHECKSUM ERROR: the image arrived damaged; nothing written\n";
        return exit_transfer;
    }

    // The wire carries no split; the band for its default comes from the image.
    reset_data_model();
    doc.extract(image);
    const double stored_split = split ? *split : default_split(doc.hardware.band);
    const std::string backup = back_up(io, me, image, stored_split, "read");
    if (write_data_file(path->c_str(), image, stored_split) != Written::ok) {
        complain(io, me) << platform::printable(*path) << " cannot be written";
        if (!backup.empty())
            io.err << "; the image read is kept in " << platform::printable(backup);
        io.err << "\n";
        return exit_file;
    }
    return exit_ok;
}

int run_write(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "write";
    std::string error;
    const auto options = parse_options(args, {"--port"}, {}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << write_help;
        return exit_ok;
    }
    const std::string* device = options->value("--port");
    if (!device || options->operands.size() != 1)
        return usage_error(io, me, "give --port DEV and one data file");
    const std::string& path = options->operands[0];
    std::string why;
    if (!load_data_file(path, why)) {
        complain(io, me) << platform::printable(path) << " " << why << "\n";
        return exit_file;
    }

    const PortRelease release;
    if (!port_ready(io, me, *device)) return exit_transfer;
    flush_port();
    std::array<uint8_t, eeprom_size> image;
    image = doc.format(path.c_str(), settings.privilege);
    back_up(io, me, image, doc.hardware.split, "write");

    ProgressLine progress(io, "writing");
    const Sent sent = send_to_radio(
        image, [] {}, [&](int i) { progress.show(i); });
    progress.end();
    if (sent == Sent::not_connected) {
        complain(io, me) << "NOT CONNECTED: the port could not send to the radio\n";
        return exit_transfer;
    }
    return exit_ok;
}
