// The cloning transfers as bytes on the lead of one serial port, without a
// screen: the waits, pacing and checks that every front end of a transfer
// shares. A transfer is a step machine, so that one loop can drive several
// leads at once; run() drives one alone.
#pragma once

#include "model/image.h"
#include "platform/pause.h"
#include "platform/serial.h"

#include <cstdint>
#include <span>
#include <string>

// One serial port of a driver: the lead a transfer runs on.
struct Lead {
    platform::SerialPort* serial;
    int port; // 0 COM1, 1 COM2

    platform::SerialPort& line() const { return *serial; }
};

// Any of these on a receive means the byte is not valid.
inline constexpr uint16_t receive_errors = platform::line_timeout | platform::line_framing |
                                           platform::line_parity | platform::line_overrun;

// Where a transfer stopped on the line: the index of the byte it was at (-1
// while waiting for the first) and the status word the port answered.
struct LineStop {
    int index = -1;
    uint16_t word = 0;
    int64_t waited_us = 0; // how long the port took to answer
};

// What the line reported where the transfer stopped, for a person: "no byte
// came for 1 s after byte 30 of 70".
std::string line_report(const LineStop& stop, bool sending);

// The words that follow a failed transfer's reason: the next step to take.
inline constexpr const char* next_step = "; try rq540 doctor";

enum class TransferStage {
    waiting,   // a read: for the radio to start sending
    receiving, // a read: bytes 1 to 69 coming
    pausing,   // a write: the second the radio needs after its switch sequence
    sending,   // a write: a byte every 20 ms
    ended,
};

// Who follows a transfer: told each stage and each byte crossed, asked while
// the radio is silent whether to go on.
class TransferObserver {
  public:
    virtual ~TransferObserver() = default;
    virtual void stage(TransferStage) {}
    virtual void progress(int /*index*/) {} // byte `index` (0 to 69) crossed
    virtual bool go_on() { return true; }
};

// While waiting for the radio's first byte the observer is first asked this
// long into the wait, then at every interval after.
inline constexpr int64_t first_question_us = 1'000'000;
inline constexpr int64_t question_interval_us = 110'000;
// The longest a byte of an image in progress may be late.
inline constexpr int64_t byte_timeout_us = 1'000'000;

class CloneTransfer {
  public:
    // What the next step waits for besides its deadline.
    enum class Wants {
        read,  // a byte waiting on the port
        write, // nothing: at the deadline it sends, paced by the radio
    };

    CloneTransfer(const CloneTransfer&) = delete;
    CloneTransfer& operator=(const CloneTransfer&) = delete;
    virtual ~CloneTransfer() = default;

    bool ended() const { return stage_ == TransferStage::ended; }
    TransferStage stage() const { return stage_; }
    Wants wants() const { return wants_; }
    int64_t deadline_us() const { return deadline_us_; } // on platform::clock()
    const Lead& lead() const { return lead_; }

    // One step: call it when the port has what wants() asks for or the
    // deadline has come; called early it only looks.
    virtual void step() = 0;
    // Steps until the transfer ends, sleeping between steps.
    void run();

  protected:
    CloneTransfer(Lead lead, TransferObserver& observer, TransferStage first, Wants wants);
    void enter(TransferStage s);

    Lead lead_;
    TransferObserver& observer_;
    TransferStage stage_;
    Wants wants_;
    int64_t deadline_us_ = 0;
};

enum class Received {
    ok,        // all 70 bytes, and byte 69 is their sum
    cancelled, // the observer said to stop before the first byte came
    no_start,  // a line error while waiting for the first byte
    broken,    // a line error on one of bytes 1 to 69, or one of them late
    bad_sum,   // all 70 bytes, but byte 69 is not the sum of the others
};

// Waits, with no time limit of its own, for the radio to start sending, then
// takes its 70 bytes into `image`.
class ImageRead final : public CloneTransfer {
  public:
    ImageRead(Lead lead, TransferObserver& observer, std::span<uint8_t, eeprom_size> image);
    void step() override;
    Received result() const { return result_; } // once ended()
    const LineStop& stop() const { return stop_; }  // where a failed read stopped

  private:
    void end(Received r);

    std::span<uint8_t, eeprom_size> image_;
    int next_ = 0;            // the next byte's index
    int64_t last_byte_us_ = 0; // when the last byte came
    Received result_ = Received::cancelled;
    LineStop stop_;
};

enum class Sent {
    ok,
    not_connected, // the port could not send a byte within its time-out
};

// Pauses a second, then sends the 70 bytes, each after a pause of 20 ms.
// Stops at the first byte that could not be sent.
class ImageWrite final : public CloneTransfer {
  public:
    ImageWrite(Lead lead, TransferObserver& observer, std::span<const uint8_t, eeprom_size> image);
    void step() override;
    Sent result() const { return result_; } // once ended()
    const LineStop& stop() const { return stop_; } // where a failed write stopped

  private:
    std::span<const uint8_t, eeprom_size> image_;
    platform::Pause pause_;
    int next_ = 0;
    Sent result_ = Sent::ok;
    LineStop stop_;
};

// Drives every transfer until all have ended, each on its own lead, with
// one wait for all of them between steps.
void run_all(std::span<CloneTransfer* const> transfers);
