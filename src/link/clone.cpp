/*
 * Moves an image over a serial lead as step machines. run_all waits until a port being read has
 * something or the earliest deadline comes, then steps each transfer that has not ended; a step
 * does at most one byte, sets the next deadline and tells the observer. A transfer that fails on
 * the line leaves a LineStop, which line_report puts into words.
 */
#include "link/clone.h"

#include "platform/clock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string byte_of(int index) {
    return "byte " + std::to_string(index + 1) + " of " + std::to_string(eeprom_size);
}

} // namespace

// The index counts from 0 and the words from 1, so a read that stopped at index 30 reads "after
// byte 30 of 70" when nothing came, but "byte 31 of 70 came with a parity error" when a bad byte
// did.
std::string line_report(const LineStop& stop, bool sending) {
    // As for a byte received: a port that gives up at once has lost its
    // device. Short, so that the message line holds it whole.
    if (sending && stop.waited_us < 1'000'000) return "the line ended at " + byte_of(stop.index);
    if (sending) return byte_of(stop.index) + " could not be sent within 1 s";
    std::string errors;
    const auto error = [&](uint16_t bit, const char* words) {
        if (stop.word & bit) errors += (errors.empty() ? "" : ", ") + std::string(words);
    };
    error(platform::line_framing, "a framing error");
    error(platform::line_parity, "a parity error");
    error(platform::line_overrun, "an overrun");
    // ImageRead gives index -1 when the status showed an error before any byte was ready. Index 0
    // means that a byte was announced and then could not be received.
    if (stop.index < 0) {
        if (errors.empty()) return "the port stopped answering before any byte came";
        return errors + " on the line before any byte came";
    }
    if (stop.index == 0) {
        if (stop.waited_us < 1'000'000) return "the line ended before any byte came";
        return "no byte came for 1 s, although the port had one waiting";
    }
    const std::string after =
        " after byte " + std::to_string(stop.index) + " of " + std::to_string(eeprom_size);
    // The port answers at once when the device has gone (a lead pulled out,
    // the far end closed); a silent radio takes the whole second.
    if (errors.empty() && stop.waited_us < 1'000'000) return "the line ended" + after;
    if (errors.empty()) return "no byte came for 1 s" + after;
    return byte_of(stop.index) + " came with " + errors;
}

// The observer hears of the first stage from inside the constructor, so it must be ready for calls
// before the transfer exists.
CloneTransfer::CloneTransfer(Lead lead, TransferObserver& observer, TransferStage first, Wants wants)
    : lead_(lead), observer_(observer), stage_(first), wants_(wants) {
    observer_.stage(first);
}

void CloneTransfer::enter(TransferStage s) {
    stage_ = s;
    observer_.stage(s);
}

void CloneTransfer::run() {
    CloneTransfer* self = this;
    run_all(std::span(&self, 1));
}

// One thread serves all the leads, so a step that blocks delays the others. The transfers must
// outlive the call.
void run_all(std::span<CloneTransfer* const> transfers) {
    std::vector<platform::PortWatch> watched;
    for (;;) {
        watched.clear();
        int64_t until = 0;
        bool first = true;
        for (CloneTransfer* t : transfers) {
            if (t->ended()) continue;
            // A write is not watched: it has nothing to receive and wakes by its deadline alone.
            if (t->wants() == CloneTransfer::Wants::read)
                watched.push_back({t->lead().serial, t->lead().port});
            until = first ? t->deadline_us() : std::min(until, t->deadline_us());
            first = false;
        }
        // Still true only when no transfer was left to wait for.
        if (first) return;
        if (watched.empty())
            platform::clock().sleep_us(until - platform::clock().now_us());
        else
            platform::wait_ports(watched, until);
        // Each one is stepped, not just the one that woke the loop, so a step must bear being
        // called early.
        for (CloneTransfer* t : transfers)
            if (!t->ended()) t->step();
    }
}

ImageRead::ImageRead(Lead lead, TransferObserver& observer, std::span<uint8_t, eeprom_size> image)
    : CloneTransfer(lead, observer, TransferStage::waiting, Wants::read), image_(image) {
    deadline_us_ = platform::clock().now_us() + first_question_us;
}

void ImageRead::end(Received r) {
    // Set before the stage changes, so that an observer told of the end can already read the
    // result.
    result_ = r;
    enter(TransferStage::ended);
}

// A waiting byte is taken before the status errors or the deadline are looked at, so a byte that
// came in just before the deadline still counts.
void ImageRead::step() {
    auto& port = lead_.line();
    const int64_t now = platform::clock().now_us();
    const uint16_t word = port.status(lead_.port);
    if (word & platform::line_data_ready) {
        const uint16_t byte = port.receive(lead_.port);
        // How long the receive itself took: line_report tells a lost device, which answers at
        // once, from a silent second by it.
        const int64_t waited = platform::clock().now_us() - now;
        // The status has just seen the first byte waiting: only its absence
        // is looked at, since a device that has gone (a pulled lead, the far
        // end closed) polls readable and then gives nothing. Any later byte
        // may carry the errors of the line.
        if (next_ == 0 ? (byte & platform::line_timeout) : (byte & receive_errors)) {
            stop_ = {next_, byte, waited};
            return end(Received::broken);
        }
        image_[size_t(next_)] = uint8_t(byte);
        if (next_ == 0) enter(TransferStage::receiving);
        observer_.progress(next_);
        // The sum can be checked only now; the image is already filled in, also when the sum is
        // bad.
        if (++next_ == int(eeprom_size))
            return end(image_sum(image_) == image_[sum_byte] ? Received::ok : Received::bad_sum);
        last_byte_us_ = now;
        deadline_us_ = now + byte_timeout_us;
        return;
    }
    if (word & receive_errors) {
        // last_byte_us_ is not set before the first byte, so waited_us says nothing with index -1,
        // and line_report does not look at it there.
        stop_ = {next_ == 0 ? -1 : next_, word, now - last_byte_us_};
        return end(next_ == 0 ? Received::no_start : Received::broken);
    }
    if (now < deadline_us_) return;
    if (next_ > 0) {
        port.byte_timed_out(lead_.port);
        // The port reported no error here, so the time-out bit is put in by hand; with at least 1
        // s waited, the report becomes "no byte came for 1 s after byte ...".
        stop_ = {next_, platform::line_timeout, now - last_byte_us_};
        return end(Received::broken);
    }
    // Reached only before the first byte: once an image is coming in, the observer is no longer
    // asked.
    if (!observer_.go_on()) return end(Received::cancelled);
    // Questions keep to their 110 ms grid, but after a long delay the next is due at once, and the
    // missed ones are not made up.
    deadline_us_ = std::max(deadline_us_ + question_interval_us, now);
}

ImageWrite::ImageWrite(Lead lead, TransferObserver& observer,
                 std::span<const uint8_t, eeprom_size> image)
    : CloneTransfer(lead, observer, TransferStage::pausing, Wants::write), image_(image), pause_(1000) {
    deadline_us_ = pause_.deadline_us();
}

void ImageWrite::step() {
    if (!pause_.over()) {
        // Called early, as run_all does when another lead woke it; nothing is sent until the pause
        // is over.
        deadline_us_ = pause_.deadline_us();
        return;
    }
    // The step that ends the long pause sends nothing; byte 0 goes out one 20 ms pause later.
    if (stage_ == TransferStage::pausing) {
        enter(TransferStage::sending);
    } else {
        const int64_t asked = platform::clock().now_us();
        const uint16_t word = lead_.line().send(lead_.port, image_[size_t(next_)]);
        if (word & platform::line_timeout) {
            stop_ = {next_, word, platform::clock().now_us() - asked};
            result_ = Sent::not_connected;
            return enter(TransferStage::ended);
        }
        observer_.progress(next_);
        // No pause follows the last byte, and result_ keeps the ok it began with.
        if (++next_ == int(eeprom_size)) return enter(TransferStage::ended);
    }
    // The radio stores each byte before it can take the next.
    pause_ = platform::Pause(20);
    deadline_us_ = pause_.deadline_us();
}
