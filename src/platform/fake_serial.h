// The radio on the cloning lead, played in-process for tests of the
// transfers. Every time is on platform::clock() (a ManualClock in tests):
// waiting for a byte moves the clock on instead of sleeping.
#pragma once

#include "platform/serial.h"
#include "platform/wire_record.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FakeSerial final : public SerialPort {
  public:
    // One byte on the line at 9600 baud 8N2: 11 bit times.
    static constexpr int64_t byte_us = 1146;
    static constexpr size_t never = SIZE_MAX;

    // The radio answers on `port`; the other port is missing.
    explicit FakeSerial(int port = 0) : port_(port) {}

    // --- the script -------------------------------------------------------
    void set_dsr(bool present) { dsr_ = present; } // the lead feeds DSR back (default)
    // Opening the port fails for this reason (PortFault::none: it opens).
    void set_open_fault(PortFault fault) { open_fault_ = fault; }
    void set_device(std::string path) { device_ = std::move(path); } // named in reasons
    // The radio sends `bytes`: the first `start_us` after the program's next
    // look at the port (status, receive or wait_data), then one every
    // `spacing_us`. Replaces what was still to come.
    void radio_sends(std::vector<uint8_t> bytes, int64_t start_us, int64_t spacing_us = byte_us);
    // The same with each byte's own time after the next look, in order
    // (bytes without a time are dropped).
    void radio_sends_at(std::vector<uint8_t> bytes, std::vector<int64_t> offsets_us);
    // The radio's side of a recorded read, as it came: the bytes received,
    // the first `start_us` after the next look, the others at their recorded
    // gaps; then silence.
    void replay(const WireRecord& record, int64_t start_us);
    // Byte k of the transmission and the ones after it never come.
    void silent_after(size_t k) { silent_from_ = k; }
    // Byte k arrives with these line-status bits (line_framing, line_overrun...).
    void line_error_at(size_t k, uint16_t bits) { line_errors_[k] = bits; }
    // Sending the k-th byte (counting from 0) and every later one times out,
    // as when the radio is not connected.
    void refuse_sends_from(size_t k) { refuse_from_ = k; }
    // Sending the k-th byte and every later one fails at once, as when the
    // device has gone (a lead pulled out, the far end closed).
    void line_ends_at_send(size_t k) { ends_from_ = k; }
    // With this on, a byte that the program has not fetched when the next one
    // arrives is lost, and the byte then fetched carries line_overrun, as on
    // the PC's UART. Off, bytes wait in order as in a driver's buffer.
    void set_overrun(bool on) { overrun_ = on; }

    // --- what the program did ----------------------------------------------
    struct Sent {
        uint8_t byte;
        int64_t time_us; // on platform::clock()
    };
    const std::vector<Sent>& sent() const { return sent_; }
    std::vector<uint8_t> sent_bytes() const;
    size_t received() const { return received_; } // bytes the program fetched
    size_t lost() const { return lost_; }         // bytes lost to overruns
    bool lines_raised() const { return lines_raised_; }
    bool is_open() const { return open_; }     // opened and not yet closed
    int settings() const { return settings_; } // the last init byte, -1 before any
    // The device the program last opened the port on; empty before any.
    const std::string& opened_device() const { return opened_device_; }

    // --- SerialPort --------------------------------------------------------
    PortResult open(int port, const std::string& device) override;
    void close(int port) override;
    PortResult init(int port, uint8_t settings) override;
    uint16_t status(int port) override;
    uint16_t receive(int port) override;
    uint16_t send(int port, uint8_t byte) override;
    void wait_data(int port, int64_t max_us) override;
    bool has_modem_lines(int port) override { return present(port); }
    Readiness readiness(int port) override;

  private:
    static constexpr int64_t timeout_us = 1'000'000;

    bool present(int port) const { return port == port_ && open_fault_ == PortFault::none; }
    PortReason reason(int port) const;
    void look();
    size_t coming() const; // how many bytes of the transmission will arrive
    size_t arrived() const;
    int64_t arrival(size_t i) const { return anchor_us_ + offsets_[i]; }
    uint16_t modem() const { return dsr_ ? modem_dsr : 0; }
    static void pass(int64_t us);

    int port_;
    bool dsr_ = true, overrun_ = false;
    PortFault open_fault_ = PortFault::none;
    std::string device_ = "/dev/ttyS0";
    std::string opened_device_;
    std::vector<uint8_t> bytes_;
    std::vector<int64_t> offsets_;
    bool anchored_ = false;
    int64_t anchor_us_ = 0;
    size_t next_ = 0; // the first byte not yet fetched
    size_t silent_from_ = never, refuse_from_ = never, ends_from_ = never;
    std::map<size_t, uint16_t> line_errors_;

    std::vector<Sent> sent_;
    size_t received_ = 0, lost_ = 0;
    bool lines_raised_ = false, open_ = false;
    int settings_ = -1;
};

} // namespace platform
