/*
 * Wraps a serial port: calls go to the inner port first, and what crossed is then noted as timed
 * events. Events gather in one record from open to close, and close hands it on together with the
 * backup path. The rest turns a record into text and parses it back; both directions share the
 * name tables, so changing a table changes the format. An outcome or backup has to be noted before
 * close to be in what is handed over.
 */
#include "platform/wire_record.h"

#include "platform/clock.h"
#include "text/printable.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace platform {

namespace {

constexpr const char* header = "wire 1";

// Indexed by WireEvent::Kind when writing and cast back from the index when parsing, so the order
// must match the enum's.
constexpr std::array<const char*, 6> kind_names = {"settings", "lines",  "rx",
                                                   "tx",       "status", "close"};

struct Bit {
    uint16_t mask;
    const char* name;
};
constexpr std::array<Bit, 4> modem_bits = {
    {{modem_dsr, "DSR"}, {modem_cts, "CTS"}, {modem_dcd, "DCD"}, {0x0040, "RI"}}};
constexpr std::array<Bit, 4> line_bits = {{{line_framing, "framing"},
                                           {line_parity, "parity"},
                                           {line_overrun, "overrun"},
                                           {line_timeout, "timeout"}}};
// The recorder masks a word with these before comparing or naming it, so a bit added to a table
// above shows only when it is added here too.
constexpr uint16_t modem_mask = modem_dsr | modem_cts | modem_dcd | 0x0040;
constexpr uint16_t error_mask = line_framing | line_parity | line_overrun | line_timeout;

template <size_t N> std::vector<std::string> named(uint16_t word, const std::array<Bit, N>& bits) {
    std::vector<std::string> words;
    for (const Bit& b : bits)
        if (word & b.mask) words.push_back(b.name);
    return words;
}

bool known_word(const std::string& w) {
    for (const Bit& b : modem_bits)
        if (w == b.name) return true;
    for (const Bit& b : line_bits)
        if (w == b.name) return true;
    return false;
}

std::string hex_byte(uint8_t b) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", b);
    return two;
}

} // namespace

// Bits 5 to 7 pick the rate, 3 and 4 the parity, 2 the stop bits, and 0 and 1 the data bits less
// five. 0xE7 gives rate index 7, no parity, 5 + 3 data bits and a set stop bit: "9600 8N2".
std::string settings_words(uint8_t settings) {
    static constexpr std::array<int, 8> rates = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    const char parity = !(settings & 0x08) ? 'N' : (settings & 0x10) ? 'E' : 'O';
    return std::to_string(rates[settings >> 5]) + " " + std::to_string(5 + (settings & 3)) +
           parity + ((settings & 0x04) ? "2" : "1");
}

std::string wire_text(const WireRecord& record) {
    std::string text = std::string(header) + "\n";
    // One line each: a name from outside cannot start a line of its own.
    text += "device " + printable(record.device) + "\n";
    for (const WireEvent& e : record.events) {
        text += std::to_string(e.time_us) + " " + kind_names[size_t(e.kind)];
        if (e.kind == WireEvent::rx || e.kind == WireEvent::tx)
            text += " " + (e.byte ? hex_byte(*e.byte) : std::string("--"));
        for (const std::string& w : e.words)
            text += " " + w;
        text += "\n";
    }
    if (!record.outcome.empty()) text += "outcome " + printable(record.outcome) + "\n";
    return text;
}

std::optional<WireRecord> parse_wire(const std::string& text, std::string& error) {
    WireRecord record;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    bool headed = false;
    while (std::getline(in, line)) {
        ++number;
        // Skipped lines are still counted, so the number in an error is the line's place in the
        // text; they may even come before the header.
        if (line.empty() || line[0] == '#') continue;
        if (!headed) {
            if (line != header) return fail("not a wire record (it starts with \"wire 1\")");
            headed = true;
            continue;
        }
        if (line.starts_with("device ")) {
            record.device = line.substr(7);
            continue;
        }
        if (line.starts_with("outcome ")) {
            record.outcome = line.substr(8);
            continue;
        }
        std::istringstream words(line);
        std::string time, kind;
        words >> time >> kind;
        WireEvent e;
        const auto [end, bad] = std::from_chars(time.data(), time.data() + time.size(), e.time_us);
        // The whole token must be a number: "12x" stops short of the end and is refused, as is a
        // missing time or a negative one.
        if (bad != std::errc() || end != time.data() + time.size() || e.time_us < 0)
            return fail("no time in microseconds");
        size_t k = 0;
        while (k < kind_names.size() && kind != kind_names[k])
            ++k;
        if (k == kind_names.size()) return fail("no event named " + printable(kind));
        e.kind = WireEvent::Kind(k);
        std::string w;
        // The settings hold a space, so the rest of the line is kept as one word, less the space
        // left after the kind: "9600 8N2", not "9600" and "8N2".
        if (e.kind == WireEvent::settings) {
            std::getline(words, w);
            e.words.push_back(w.empty() ? w : w.substr(1));
            record.events.push_back(e);
            continue;
        }
        if (e.kind == WireEvent::rx || e.kind == WireEvent::tx) {
            words >> w;
            if (w != "--") {
                unsigned value = 0;
                const auto [stop, wrong] =
                    std::from_chars(w.data(), w.data() + w.size(), value, 16);
                // Exactly two digits pass: "41" becomes 0x41, while "4", "041" and "4G" are
                // refused, and so is a line that ends after the kind.
                if (wrong != std::errc() || stop != w.data() + w.size() || w.size() != 2)
                    return fail("no byte in hexadecimal");
                e.byte = uint8_t(value);
            }
        }
        while (words >> w) {
            if (!known_word(w)) return fail("no line bit named " + printable(w));
            e.words.push_back(w);
        }
        record.events.push_back(e);
    }
    if (!headed) {
        error = "empty: not a wire record";
        return std::nullopt;
    }
    return record;
}

void WireRecorder::add(WireEvent::Kind kind, std::optional<uint8_t> byte,
                       std::vector<std::string> words) {
    // Past the limit an event is dropped in silence, the close included, so a full record keeps
    // its beginning.
    if (record_.events.size() >= most_events) return;
    record_.events.push_back({kind, clock().now_us() - start_us_, byte, std::move(words)});
}

void WireRecorder::note_lines(uint16_t word) {
    const uint16_t modem = word & modem_mask;
    // An empty lines_ equals no value, so the first call after init records an event even when no
    // modem bit is set.
    if (lines_ == modem) return;
    lines_ = modem;
    add(WireEvent::lines, std::nullopt, named(modem, modem_bits));
}

PortResult WireRecorder::open(int port, const std::string& device) {
    PortResult opened = inner_.open(port, device);
    record_ = WireRecord{device, {}, ""};
    beside_.clear();
    open_ = !opened.reason;
    set_up_ = false;
    start_us_ = clock().now_us();
    return opened;
}

void WireRecorder::close(int port) {
    inner_.close(port);
    if (!open_) return;
    open_ = false;
    add(WireEvent::close, std::nullopt, {});
    // A port refused before its set-up carried nothing to record.
    if (set_up_ && finished_) finished_(record_, beside_);
    set_up_ = false;
}

PortResult WireRecorder::init(int port, uint8_t settings) {
    const PortResult set = inner_.init(port, settings);
    set_up_ = true;
    // Time zero moves from the open to here, after the inner set-up returns, so the settings event
    // stands at about 0.
    start_us_ = clock().now_us();
    add(WireEvent::settings, std::nullopt, {settings_words(settings)});
    lines_.reset();
    note_lines(set.word);
    return set;
}

uint16_t WireRecorder::status(int port) {
    const uint16_t word = inner_.status(port);
    note_lines(word);
    // A wait for the radio looks thousands of times: only a change is kept.
    const uint16_t errors = word & error_mask;
    // A return to no errors is remembered but not recorded: timeout, timeout, none, timeout gives
    // two events, for the first and the last.
    if (errors != status_errors_) {
        status_errors_ = errors;
        if (errors) add(WireEvent::status, std::nullopt, named(errors, line_bits));
    }
    return word;
}

uint16_t WireRecorder::receive(int port) {
    const uint16_t word = inner_.receive(port);
    // On a timeout the low byte is no data and is left out; with a framing error alone the byte is
    // kept and the word added.
    const bool none = word & line_timeout;
    add(WireEvent::rx, none ? std::nullopt : std::optional<uint8_t>(uint8_t(word)),
        named(word & error_mask, line_bits));
    return word;
}

void WireRecorder::byte_timed_out(int port) {
    inner_.byte_timed_out(port);
    add(WireEvent::rx, std::nullopt, named(line_timeout & error_mask, line_bits));
}

uint16_t WireRecorder::send(int port, uint8_t byte) {
    const uint16_t word = inner_.send(port, byte);
    add(WireEvent::tx, byte, named(word & error_mask, line_bits));
    return word;
}

void note_wire_outcome(const std::string& text) {
    // The cast gives null when the installed port is no recorder, and the note is then dropped.
    if (auto* recorder = dynamic_cast<WireRecorder*>(&serial())) recorder->set_outcome(text);
}

void note_wire_backup(const std::string& backup_path) {
    // Only the first path that is not empty is kept, until the next open clears it.
    if (auto* recorder = dynamic_cast<WireRecorder*>(&serial())) recorder->set_beside(backup_path);
}

} // namespace platform
