// rq540 probe: whether the port and the lead would serve a transfer, asked
// the way a transfer asks, a line for each thing that can stop one.
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/transfers.h"
#include "link/radio.h"
#include "link/transfer.h"
#include "platform/clock.h"
#include "platform/printable.h"
#include "platform/serial.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* help_text =
    "usage: rq540 probe --port DEV [--loopback]\n"
    "\n"
    "Opens DEV as a transfer opens it and says, a line each, whether it opens\n"
    "(or why not), whether it is a serial line, whether it is free or another\n"
    "program holds it, and which modem lines it reports (DSR, CTS, DCD; a\n"
    "pseudo-terminal and some adapters have none, and then DSR counts as\n"
    "present). A transfer needs DSR from the lead.\n"
    "\n"
    "--loopback   also send 16 bytes and say whether they come back, how many\n"
    "             and how fast: for a lead whose TX and RX are bridged, or one\n"
    "             that echoes what it sends, as single-wire leads do\n"
    "\n"
    "Exit status: 0 the port would serve a transfer (and with --loopback the\n"
    "bytes came back whole), 2 usage error, 4 it would not.\n";

// Every bit of a byte both ways, then text a person can recognise.
constexpr std::array<uint8_t, 16> pattern = {0x55, 0xAA, 0x00, 0xFF, 0x0F, 0xF0, 0x01, 0x80,
                                             'R',  'Q',  '-',  '5',  '4',  '0',  '\r', '\n'};

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", text.empty() ? "" : " ", b);
        text += two;
    }
    return text;
}

std::string modem_lines(uint16_t word) {
    std::string text;
    const auto line = [&](const char* name, uint16_t bit) {
        text += std::string(text.empty() ? "" : ", ") + name + ((word & bit) ? " on" : " off");
    };
    line("DSR", platform::modem_dsr);
    line("CTS", platform::modem_cts);
    line("DCD", platform::modem_dcd);
    return text;
}

// Sends the pattern and takes what comes back, a second at most for each
// byte. True when all of it came back as sent.
bool loop_back(Io& io) {
    auto& port = platform::serial();
    auto& clock = platform::clock();
    const int64_t start = clock.now_us();
    size_t sent = 0;
    while (sent < pattern.size() && !(port.send(lead_port, pattern[sent]) & platform::line_timeout))
        ++sent;
    std::vector<uint8_t> back;
    bool damaged = false;
    int64_t last_us = start;
    while (back.size() < sent) {
        const uint16_t word = port.receive(lead_port);
        if (word & platform::line_timeout) break;
        damaged = damaged || (word & receive_errors);
        back.push_back(uint8_t(word));
        last_us = clock.now_us();
    }
    const std::vector<uint8_t> wanted(pattern.begin(), pattern.begin() + std::ptrdiff_t(sent));
    io.out << "loopback: sent " << sent << " of " << pattern.size() << " bytes (" << hex(wanted)
           << "), ";
    if (back.empty()) {
        io.out << "nothing came back within 1 s\n";
        return false;
    }
    const bool whole = sent == pattern.size() && back == wanted && !damaged;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", double(last_us - start) / 1000.0);
    io.out << back.size() << " came back in " << took;
    if (whole)
        io.out << ", unchanged\n";
    else
        io.out << (damaged ? ", with line errors" : "") << ": " << hex(back) << "\n";
    return whole;
}

} // namespace

int probe_port(Io& io, const std::string& device, bool loopback) {
    const PortRelease release(lead_port);
    const platform::PortResult opened = open_cloning_port(lead_port, device);
    // The reason says how far the opening went.
    using platform::PortFault;
    const PortFault fault = opened.reason.fault;
    const std::string why = platform::printable(platform::describe(opened.reason));
    if (fault != PortFault::none && fault != PortFault::not_serial && fault != PortFault::in_use) {
        io.out << "opens: no: " << why << "\n";
        return exit_transfer;
    }
    io.out << "opens: yes\n";
    if (fault == PortFault::not_serial) {
        io.out << "serial line: no: " << why << "\n";
        return exit_transfer;
    }
    io.out << "serial line: yes" << (fault == PortFault::none ? ", set to 9600 baud 8N2" : "")
           << "\n";
    if (fault == PortFault::in_use) {
        io.out << "free: no: " << why << "\n";
        return exit_transfer;
    }
    io.out << "free: yes, held for this probe alone\n";

    auto& port = platform::serial();
    const bool has_lines = port.has_modem_lines(lead_port);
    if (has_lines)
        io.out << "modem lines: " << modem_lines(opened.word) << "\n";
    else
        io.out << "modem lines: none (a pseudo-terminal or an adapter without them; DSR counts "
                  "as present)\n";
    bool serves = (opened.word & platform::modem_dsr) != 0;
    if (!serves) io.out << "a transfer would refuse it: the lead does not return DSR\n";
    if (loopback) serves = loop_back(io) && serves;
    return serves ? exit_ok : exit_transfer;
}

int run_probe(std::span<const std::string> args, Io& io) {
    constexpr const char* me = "probe";
    std::string error;
    const auto options = parse_options(args, {"--port"}, {"--loopback"}, error);
    if (!options) return usage_error(io, me, error);
    if (options->help) {
        io.out << help_text;
        return exit_ok;
    }
    const std::string* device = options->value("--port");
    if (!device || !options->operands.empty()) return usage_error(io, me, "give --port DEV");

    return probe_port(io, *device, options->has("--loopback"));
}
