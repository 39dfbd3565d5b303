// rq540 probe: whether the port and the lead would serve a transfer, asked
// the way a transfer asks, a line for each thing that can stop one.
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/reply.h"
#include "cli/transfer_steps.h"
#include "link/clone.h"
#include "link/port.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "text/printable.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* help_text =
    "usage: rq540 probe --port DEV [--loopback] [--json]\n"
    "\n"
    "Opens DEV as a transfer opens it and says, a line each, whether it opens\n"
    "(or why not), whether it is a serial line, whether it is free or another\n"
    "program holds it (or it is your own terminal), and which modem lines it\n"
    "reports (DSR, CTS, DCD; a pseudo-terminal and some adapters have none,\n"
    "and then DSR counts as present). A transfer needs DSR from the lead.\n"
    "DEV is left as it was found: speed, framing, modes and modem lines.\n"
    "\n"
    "--loopback   also send 16 bytes and say whether they come back, how many\n"
    "             and how fast: for a lead whose TX and RX are bridged, or one\n"
    "             that echoes what it sends, as single-wire leads do\n"
    "--json       one JSON object instead, a field for each question answered\n"
    "             (see rq540(1))\n"
    "\n"
    "Exit status: 0 the port would serve a transfer (and with --loopback the\n"
    "bytes came back whole), 2 usage error, 4 it would not.\n";

// Every bit of a byte both ways, then text a person can recognise.
constexpr std::array<uint8_t, 16> pattern = {0x55, 0xAA, 0x00, 0xFF, 0x0F, 0xF0, 0x01, 0x80,
                                             'R',  'Q',  '-',  '5',  '4',  '0',  '\r', '\n'};

// Two upper-case digits a byte with one space between and none in front: {0x0F, 0xF0} gives "0F
// F0", and no bytes give an empty text.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        // A space, two digits and the closing zero fill the four places exactly.
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", text.empty() ? "" : " ", b);
        text += two;
    }
    return text;
}

// A bit that is not set reads as off, so with just the DSR and CTS bits set this gives "DSR on,
// CTS on, DCD off".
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

// What came back of the pattern sent.
struct Loopback {
    // sent holds the bytes whose send did not time out, so it can be a shorter start of the
    // pattern. back is never longer than sent, because loop_back stops reading at that count.
    std::vector<uint8_t> sent, back;
    bool damaged = false; // a line error on a byte that came back
    double ms = 0.0;      // from the start until the last byte came back

    // The count is needed because an empty back equals an empty sent: a lead that took nothing
    // would otherwise pass. A line error fails the test even when the byte itself came out right.
    bool whole() const { return sent.size() == pattern.size() && back == sent && !damaged; }
};

// Sends the pattern and takes what comes back, a second at most for each
// byte.
Loopback loop_back() {
    auto& port = platform::serial();
    auto& clock = platform::clock();
    // Taken before the first send, so ms covers the sending as well as the way back. At 9600 baud
    // 8N2 a byte is 11 bits, and 16 of them need 176 / 9600 s, about 18.3 ms, on a real line.
    const int64_t start = clock.now_us();
    Loopback found;
    // The byte that times out is left out of sent, and the sending ends there. If the third send
    // times out, sent holds two bytes and the loop below waits for two.
    while (found.sent.size() < pattern.size() &&
           !(port.send(command_lead().port, pattern[found.sent.size()]) & platform::line_timeout))
        found.sent.push_back(pattern[found.sent.size()]);
    int64_t last_us = start;
    // Stopping at the number sent spares a good lead the wait for one byte more. The first timeout
    // ends the loop, so several missing bytes cost one wait together.
    while (found.back.size() < found.sent.size()) {
        const uint16_t word = port.receive(command_lead().port);
        if (word & platform::line_timeout) break;
        // A line error is remembered but does not end the loop, and the byte is kept so that the
        // report can show what arrived.
        found.damaged = found.damaged || (word & receive_errors);
        found.back.push_back(uint8_t(word));
        last_us = clock.now_us();
    }
    found.ms = double(last_us - start) / 1000.0;
    return found;
}

// How far the port got towards serving a transfer.
enum class Stage { not_opened, not_serial, in_use, held };

struct Findings {
    Stage stage = Stage::not_opened;
    std::string why;                  // why it went no further
    std::optional<uint16_t> modem;    // none: the device has no modem lines
    bool dsr = false;                 // present, or counted as present
    std::optional<Loopback> loopback; // with --loopback

    // A loopback that was not asked for has no say; one that was must have come back whole.
    bool serves() const { return stage == Stage::held && dsr && (!loopback || loopback->whole()); }
};

void write_loopback(std::ostream& out, const Loopback& found) {
    out << "loopback: sent " << found.sent.size() << " of " << pattern.size() << " bytes ("
        << hex(found.sent) << "), ";
    if (found.back.empty()) {
        out << "nothing came back within 1 s\n";
        return;
    }
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", found.ms);
    out << found.back.size() << " came back in " << took;
    if (found.whole())
        out << ", unchanged\n";
    else
        out << (found.damaged ? ", with line errors" : "") << ": " << hex(found.back) << "\n";
}

// A line for each thing asked, up to the first that stops a transfer.
void write_findings(std::ostream& out, const Findings& found) {
    if (found.stage == Stage::not_opened) {
        out << "opens: no: " << found.why << "\n";
        return;
    }
    out << "opens: yes\n";
    if (found.stage == Stage::not_serial) {
        out << "serial line: no: " << found.why << "\n";
        return;
    }
    out << "serial line: yes" << (found.stage == Stage::held ? ", set to 9600 baud 8N2" : "")
        << "\n";
    if (found.stage == Stage::in_use) {
        out << "free: no: " << found.why << "\n";
        return;
    }
    out << "free: yes, held for this probe alone\n";
    if (found.modem)
        out << "modem lines: " << modem_lines(*found.modem) << "\n";
    else
        out << "modem lines: none (a pseudo-terminal or an adapter without them; DSR counts "
               "as present)\n";
    // A missing DSR does not stop the loopback, so both lines can appear in one report.
    if (!found.dsr) out << "a transfer would refuse it: the lead does not return DSR\n";
    if (found.loopback) write_loopback(out, *found.loopback);
}

// The same as one object; a question not reached is left out.
Json findings_json(const Reply& reply, const Findings& found) {
    Json obj = reply.object();
    // A field is false at the question that stopped the probe and absent after it: not_serial
    // gives opens true, serial_line false and no free.
    obj["opens"] = found.stage != Stage::not_opened;
    if (found.stage != Stage::not_opened) obj["serial_line"] = found.stage != Stage::not_serial;
    if (found.stage == Stage::in_use || found.stage == Stage::held)
        obj["free"] = found.stage == Stage::held;
    if (found.stage == Stage::held) {
        // null says the device has no modem lines; a missing field says the question was not
        // reached.
        if (found.modem)
            obj["modem_lines"] = {{"dsr", bool(*found.modem & platform::modem_dsr)},
                                  {"cts", bool(*found.modem & platform::modem_cts)},
                                  {"dcd", bool(*found.modem & platform::modem_dcd)}};
        else
            obj["modem_lines"] = nullptr;
        obj["dsr"] = found.dsr;
    }
    if (found.loopback) {
        const Loopback& l = *found.loopback;
        obj["loopback"] = {{"sent", hex(l.sent)},
                           {"back", hex(l.back)},
                           {"line_errors", l.damaged},
                           {"ms", std::round(l.ms * 10) / 10},
                           {"unchanged", l.whole()}};
    }
    obj["serves"] = found.serves();
    // why is cleared for a held port, so a missing DSR gets its reason here. A loopback that
    // failed adds none; its own fields tell what came back.
    if (!found.why.empty())
        put_text(obj, "reason", found.why);
    else if (found.stage == Stage::held && !found.dsr)
        obj["reason"] = "the lead does not return DSR";
    return obj;
}

} // namespace

int probe_port(const Reply& reply, const std::string& device, bool loopback) {
    // Made before the port is opened and alive until the function returns, so its destructor runs
    // after the loopback and the report, whichever stage was reached.
    const PortRelease release(command_lead());
    const platform::PortResult opened = open_cloning_port(command_lead(), device);
    // The reason says how far the opening went.
    using platform::PortFault;
    Findings found;
    // Filled in ahead of the switch so that a failing case has to set just its stage; the case
    // without a fault empties it again.
    found.why = printable(platform::describe(opened.reason));
    switch (opened.reason.fault) {
    case PortFault::none:
        found.stage = Stage::held;
        found.why.clear();
        break;
    case PortFault::not_serial:
        found.stage = Stage::not_serial;
        break;
    // The user's own terminal is refused as one that is not free.
    case PortFault::in_use:
    case PortFault::own_terminal:
        found.stage = Stage::in_use;
        break;
    default:
        found.stage = Stage::not_opened;
        break;
    }
    if (found.stage == Stage::held) {
        // modem stays empty for a device without modem lines, but dsr comes from the same word
        // either way. For such a device to serve, the word must carry the DSR bit.
        if (platform::serial().has_modem_lines(command_lead().port)) found.modem = opened.word;
        found.dsr = (opened.word & platform::modem_dsr) != 0;
        if (loopback) found.loopback = loop_back();
    }
    if (reply.json())
        reply.send(findings_json(reply, found));
    else
        write_findings(reply.io().out, found);
    return found.serves() ? exit_ok : exit_transfer;
}

const char* const probe_help_text = help_text;

int run_probe(const Options& options, Io& io) {
    constexpr const char* me = "probe";
    const std::string* device = options.value("--port");
    if (!device || !options.operands.empty()) return usage_error(io, me, "give --port DEV");
    Reply reply(io, me, options.has("--json"));
    reply.carry("port", *device);
    return probe_port(reply, *device, options.has("--loopback"));
}
