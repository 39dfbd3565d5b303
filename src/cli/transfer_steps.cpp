/*
 * Runs the steps of a cloning transfer over one shared lead, the first port of the serial driver.
 * The port has to be opened through open_port before an image is received or sent. Both directions
 * hand a Follower to the link code, which reports progress to it and asks it whether to go on
 * waiting, then turn the result into words and note the outcome in the wire record. An empty
 * string means success, except from the backup step, whose string is a path.
 */
#include "cli/transfer_steps.h"

#include "cli/commands.h"
#include "files/backup.h"
#include "link/clone.h"
#include "link/port.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/wire_record.h"
#include "text/printable.h"

#include <cstdio>
#include <ctime>

namespace {

// The transfer's progress on a terminal: one line drawn over itself, or for
// a screen reader a line at each tenth.
class ProgressLine {
  public:
    ProgressLine(Io& io, const char* verb) : io_(io), verb_(verb) {}
    // Ends a line still open when the object goes out of scope. After an explicit end() this does
    // nothing.
    ~ProgressLine() { end(); }

    void show(int index) {
        if (!io_.err_is_terminal) return;
        // The index counts from zero, hence the + 1: with 70 bytes, index 34 gives 35 * 100 / 70 =
        // 50, and index 69 gives 100.
        const int percent = (index + 1) * 100 / int(eeprom_size);
        if (io_.line_an_event) {
            // Speaks only when the tenth changes. Index 6 gives 10% and is said; index 7 gives
            // 11%, the same tenth, and is skipped. As said_ starts at 0, nothing is said below
            // 10%.
            if (percent / 10 == said_ / 10) return;
            said_ = percent;
            char line[64];
            std::snprintf(line, sizeof line, "%s %d%%\n", verb_, percent / 10 * 10);
            io_.err << line << std::flush;
            return;
        }
        if (percent == shown_) return;
        shown_ = percent;
        std::string bar(10, '.');
        for (int i = 0; i < percent / 10; ++i)
            bar[size_t(i)] = '#';
        char line[64];
        // The carriage return goes back to the line's start, and the fixed bar and padded
        // percentage keep the width constant, so each drawing covers the last one whole.
        std::snprintf(line, sizeof line, "\r%s [%s] %3d%%", verb_, bar.c_str(), percent);
        io_.err << line << std::flush;
    }
    // Off the line, so that a message after it starts on its own.
    void end() {
        // shown_ stays negative when no line was drawn over itself, as with spoken lines or no
        // terminal, so no stray newline is written then.
        if (shown_ < 0) return;
        io_.err << "\n";
        shown_ = -1;
    }

  private:
    Io& io_;
    const char* verb_;
    int shown_ = -1; // the percentage on the line drawn over itself
    int said_ = 0;   // the last said on a line of its own
};

// The progress line of a transfer, and the end of a read's --wait.
class Follower final : public TransferObserver {
  public:
    Follower(Io& io, const char* verb, std::optional<int64_t> deadline_us)
        : line_(io, verb), deadline_us_(deadline_us) {}
    void progress(int index) override { line_.show(index); }
    // Compares with the clock afresh at each call; without a deadline the answer is always to go
    // on.
    bool go_on() override { return !deadline_us_ || platform::clock().now_us() < *deadline_us_; }
    void end() { line_.end(); }

  private:
    ProgressLine line_;
    std::optional<int64_t> deadline_us_;
};

} // namespace

// Turns a length into a point in time, so call it when the wait begins: 2.5 seconds become 2500000
// microseconds added to the clock's present value.
std::optional<int64_t> wait_deadline(const Wait& wait) {
    if (!wait.seconds) return std::nullopt;
    const double us = *wait.seconds * 1e6;
    int64_t deadline = 0;
    // Beyond what the clock can count, the wait has no limit.
    if (!(us < 0x1p63) ||
        __builtin_add_overflow(platform::clock().now_us(), int64_t(us), &deadline))
        return std::nullopt;
    return deadline;
}

// Without the option, wait is left as it was and the answer is true. On false, wait may already
// hold a negative number, so the caller must not use it.
bool parse_wait(const Options& options, Wait& wait) {
    const std::string* w = options.value("--wait");
    if (!w) return true;
    wait.seconds = parse_number(*w);
    wait.given = *w;
    return wait.seconds && *wait.seconds >= 0;
}

Lead command_lead() {
    return {&platform::serial(), 0};
}

std::string open_port(const std::string& device) {
    const platform::PortReason reason = init_port(command_lead(), device);
    if (!reason) return "";
    return "PROBLEM WITH COM PORT: " + printable(platform::describe(reason));
}

namespace {

std::string received_words(Received received, const std::string& device, const Wait& wait,
                           const LineStop& stop) {
    switch (received) {
    case Received::ok:
        return "";
    case Received::cancelled:
        return "the radio did not start sending within " + printable(wait.given) + " s";
    case Received::no_start:
        return "TIME OUT: " + printable(device) + ": " + line_report(stop, false) +
               next_step;
    case Received::broken:
        return "CHECK THE LEAD IS CONNECTED TO " + printable(device) + ": " +
               line_report(stop, false) + next_step;
    case Received::bad_sum:
        return "CHECKSUM ERROR: the image arrived damaged";
    }
    // The switch has no default, and an empty string reads as success, so a new Received value
    // needs a case of its own above.
    return "";
}

} // namespace

std::string receive_image(Io& io, const std::string& device, const Wait& wait, Image& image) {
    flush_port(command_lead());
    io.err << "Move CH selector from Ch 1 to Ch 2\n";
    // Taken after the prompt is written, so the seconds count from when the user is told to act.
    const std::optional<int64_t> deadline_us = wait_deadline(wait);
    Follower follower(io, "reading", deadline_us);
    ImageRead reading(command_lead(), follower, image);
    reading.run();
    follower.end();
    const std::string why = received_words(reading.result(), device, wait, reading.stop());
    platform::note_wire_outcome(why.empty() ? "read: 70 bytes, the sum right" : why);
    return why;
}

// A reason without the next step, such as the checksum error, simply gets the note at its end.
std::string noted(const std::string& why, const std::string& note) {
    const std::string step = next_step;
    if (!why.ends_with(step)) return why + note;
    return why.substr(0, why.size() - step.size()) + note + step;
}

std::string send_image(Io& io, const std::string& device,
                       std::span<const uint8_t, eeprom_size> image) {
    // No deadline is given, so go_on never ends a write.
    Follower follower(io, "writing", std::nullopt);
    ImageWrite writing(command_lead(), follower, image);
    writing.run();
    follower.end();
    const LineStop& stop = writing.stop();
    if (writing.result() == Sent::not_connected) {
        const std::string why = "NOT CONNECTED: " + printable(device) + ": " +
                                line_report(stop, true) + next_step;
        platform::note_wire_outcome(why);
        return why;
    }
    platform::note_wire_outcome("written: 70 bytes sent");
    return "";
}

std::string back_up(Io& io, const char* me, std::span<const uint8_t, eeprom_size> image,
                    double split, const char* kind, const BackupLabel& label) {
    const Backup backup = save_backup(image, split, kind, std::time(nullptr), label);
    platform::note_wire_backup(backup.path);
    // A failed backup is only complained of, and the caller gets the path either way. Whether to
    // carry on without a backup is the caller's decision.
    if (const std::string reason = describe(backup); !reason.empty())
        complain(io, me) << "BACKUP NOT SAVED: " << printable(reason) << "\n";
    return backup.path;
}
