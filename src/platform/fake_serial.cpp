/*
 * Plays the far end of a serial line from a script of bytes, each with its own arrival time, and
 * records what the program sends. The radio_sends functions and replay load the script, and the
 * first look at the port anchors it to the clock. From then on next_ marks the first byte not yet
 * taken, and receive moves it forward. Waiting goes through pass, which calls before_block and
 * then sleeps on the clock.
 */
#include "platform/fake_serial.h"

#include "platform/clock.h"
#include "platform/console.h"

#include <algorithm>

namespace platform {

// A start of 1000 and a spacing of 200 give offsets 1000, 1200, 1400 and so on.
void FakeSerial::radio_sends(std::vector<uint8_t> bytes, int64_t start_us, int64_t spacing_us) {
    std::vector<int64_t> offsets(bytes.size());
    for (size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = start_us + int64_t(i) * spacing_us;
    radio_sends_at(std::move(bytes), std::move(offsets));
}

// Shifts the record so that its first received byte comes at start_us: with a start of 1000 and
// bytes recorded at 5000 and 5300, start_us becomes -4000 and the offsets 1000 and 1300.
void FakeSerial::replay(const WireRecord& record, int64_t start_us) {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> offsets;
    for (const WireEvent& e : record.events) {
        if (e.kind != WireEvent::rx || !e.byte) continue;
        if (offsets.empty()) start_us -= e.time_us;
        bytes.push_back(*e.byte);
        offsets.push_back(start_us + e.time_us);
    }
    radio_sends_at(std::move(bytes), std::move(offsets));
}

// Replaces the script and clears the anchor, so its time starts at the next look. The longer list
// is cut, so that each byte has an offset.
void FakeSerial::radio_sends_at(std::vector<uint8_t> bytes, std::vector<int64_t> offsets_us) {
    const size_t n = std::min(bytes.size(), offsets_us.size());
    bytes.resize(n);
    offsets_us.resize(n);
    bytes_ = std::move(bytes);
    offsets_ = std::move(offsets_us);
    anchored_ = false;
    next_ = 0;
}

std::vector<uint8_t> FakeSerial::sent_bytes() const {
    std::vector<uint8_t> bytes;
    for (const auto& s : sent_)
        bytes.push_back(s.byte);
    return bytes;
}

void FakeSerial::look() {
    if (anchored_) return;
    anchored_ = true;
    anchor_us_ = clock().now_us();
}

size_t FakeSerial::coming() const {
    return std::min(bytes_.size(), silent_from_);
}

// Gives an index into the script, not a count: the bytes waiting are those from next_ up to it.
// The scan stops at the first byte not yet due, so order is kept.
size_t FakeSerial::arrived() const {
    if (!anchored_) return 0;
    const int64_t now = clock().now_us();
    size_t n = next_;
    while (n < coming() && arrival(n) <= now)
        ++n;
    return n;
}

void FakeSerial::pass(int64_t us) {
    if (us <= 0) return;
    before_block();
    clock().sleep_us(us);
}

PortReason FakeSerial::reason(int port) const {
    if (port != port_) return {PortFault::no_device, "/dev/ttyS" + std::to_string(port), 0, ""};
    return {open_fault_, device_, 0, open_fault_ == PortFault::permission ? "dialout" : ""};
}

PortResult FakeSerial::open(int port, const std::string& device) {
    opened_device_ = device;
    if (!present(port)) return {line_timeout, reason(port)};
    lines_raised_ = open_ = true;
    return {0, reason(port)};
}

void FakeSerial::close(int port) {
    if (port == port_) open_ = false;
}

PortResult FakeSerial::init(int port, uint8_t settings) {
    if (!present(port)) return {line_timeout, reason(port)};
    settings_ = settings;
    return {uint16_t(modem() | (arrived() > next_ ? line_data_ready : 0)), reason(port)};
}

uint16_t FakeSerial::status(int port) {
    if (!present(port)) return line_timeout;
    look();
    return uint16_t(modem() | (arrived() > next_ ? line_data_ready : 0));
}

uint16_t FakeSerial::receive(int port) {
    if (!present(port)) {
        pass(timeout_us);
        return line_timeout;
    }
    look();
    size_t n = arrived();
    if (n == next_) {
        // With nothing more to come, the wait is set just past the timeout to force one.
        const int64_t wait = next_ < coming() ? arrival(next_) - clock().now_us() : timeout_us + 1;
        if (wait > timeout_us) {
            pass(timeout_us);
            return line_timeout;
        }
        pass(wait);
        n = next_ + 1;
    }
    uint16_t bits = 0;
    // Only the newest waiting byte survives an overrun: with next_ at 3 and n at 6, two are lost
    // and byte 5 is returned.
    if (overrun_ && n - next_ > 1) {
        lost_ += n - next_ - 1;
        next_ = n - 1;
        bits |= line_overrun;
    }
    if (auto it = line_errors_.find(next_); it != line_errors_.end()) bits |= it->second;
    const uint8_t byte = bytes_[next_++];
    ++received_;
    return uint16_t(bits | byte);
}

uint16_t FakeSerial::send(int port, uint8_t byte) {
    // Past ends_from_ the call fails at once; past refuse_from_ it first uses up the timeout.
    if (sent_.size() >= ends_from_) return line_timeout;
    if (!present(port) || sent_.size() >= refuse_from_) {
        pass(timeout_us);
        return line_timeout;
    }
    sent_.push_back({byte, clock().now_us()});
    return 0;
}

void FakeSerial::wait_data(int port, int64_t max_us) {
    if (max_us <= 0) return;
    if (!present(port)) {
        pass(max_us);
        return;
    }
    look();
    if (arrived() > next_) return;
    int64_t wait = max_us;
    // Sleeps no longer than the next arrival needs, and takes no byte.
    if (next_ < coming()) wait = std::clamp(arrival(next_) - clock().now_us(), int64_t(0), max_us);
    pass(wait);
}

// Gives the present time when a byte is waiting, otherwise the time of the next arrival.
SerialPort::Readiness FakeSerial::readiness(int port) {
    if (!present(port)) return {};
    look();
    if (arrived() > next_) return {-1, clock().now_us()};
    if (next_ < coming()) return {-1, arrival(next_)};
    return {};
}

} // namespace platform
