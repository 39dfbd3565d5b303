// A record of what crossed a serial port during one transfer: every byte
// with its direction and its time from the port's set-up, the modem lines at
// the start and at each change, the port's settings and the outcome. The
// recorder sits between the program and the port it is given, so every
// transfer of tavo and rq540 passes through it unchanged.
//
// The record is text, one event a line:
//
//   wire 1
//   device /dev/ttyUSB0
//   0 settings 9600 8N2
//   0 lines DSR CTS
//   1000213 rx 41
//   1001380 rx 0C framing
//   2001380 rx -- timeout
//   20350 tx 5A
//   3002000 status timeout
//   3002000 close
//   outcome CHECK THE LEAD IS CONNECTED TO /dev/ttyUSB0: ...
//
// Times are microseconds on the program's clock from the port's set-up, as
// the program saw each byte, not as it crossed the wire.
#pragma once

#include "platform/serial.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WireEvent {
    enum Kind { settings, lines, rx, tx, status, close } kind = rx;
    int64_t time_us = 0;
    std::optional<uint8_t> byte;    // rx and tx: the byte, when one came or went
    std::vector<std::string> words; // the line bits set (DSR, framing, timeout...)
};

struct WireRecord {
    std::string device;
    std::vector<WireEvent> events;
    std::string outcome;
};

// The record as text, and back. Parsing refuses anything but the format,
// saying which line and why in `error`.
std::string wire_text(const WireRecord& record);
std::optional<WireRecord> parse_wire(const std::string& text, std::string& error);

// "9600 8N2" for the BIOS initialisation byte 0xE7.
std::string settings_words(uint8_t settings);

// Records every operation on `inner` while it is installed in its place:
// one record from each set-up of a port to its close, handed to `finished`.
class WireRecorder final : public SerialPort {
  public:
    // Beyond this many events a transfer that never ends stops being recorded.
    static constexpr size_t most_events = 100'000;
    // The record, and the backup it goes beside (empty when none was made).
    using Finished = std::function<void(const WireRecord& record, const std::string& beside)>;

    WireRecorder(SerialPort& inner, Finished finished)
        : inner_(inner), finished_(std::move(finished)) {}

    void set_outcome(std::string outcome) { record_.outcome = std::move(outcome); }
    void set_beside(const std::string& backup) {
        if (beside_.empty()) beside_ = backup;
    }

    PortResult open(int port, const std::string& device) override;
    void close(int port) override;
    PortResult init(int port, uint8_t settings) override;
    uint16_t status(int port) override;
    uint16_t receive(int port) override;
    uint16_t send(int port, uint8_t byte) override;
    void wait_data(int port, int64_t max_us) override { inner_.wait_data(port, max_us); }
    bool has_modem_lines(int port) override { return inner_.has_modem_lines(port); }
    Readiness readiness(int port) override { return inner_.readiness(port); }
    void byte_timed_out(int port) override;

  private:
    void add(WireEvent::Kind kind, std::optional<uint8_t> byte, std::vector<std::string> words);
    void note_lines(uint16_t word);

    SerialPort& inner_;
    Finished finished_;
    WireRecord record_;
    std::string beside_;
    bool set_up_ = false; // init was called: something can have crossed
    int64_t start_us_ = 0;
    std::optional<uint16_t> lines_; // the modem bits last recorded
    uint16_t status_errors_ = 0;    // the line bits of the last status recorded
    bool open_ = false;
};

// What a transfer tells the recorder installed as the serial port, if one
// is: how it ended, and the backup of the image it moved.
void note_wire_outcome(const std::string& text);
void note_wire_backup(const std::string& backup_path);

} // namespace platform
