#include "modes.h"

#include "cues.h"
#include "report.h"

#include "platform/dos.h"
#include "platform/wire_record.h"
#include "text/printable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace radio_sim {

// --replay: the bytes the program received in a recorded read, each at its
// recorded time from the first; then what followed the last: the silence in
// which the original radio had nothing more to say, or, where the program
// saw the line end sooner than its time-out, the end of the line.
int replay_read(Turn& turn) {
    const Options& o = turn.o;
    std::string text, error;
    constexpr size_t most = 16 << 20;
    const platform::Input read = platform::read_input(o.file.c_str(), most, text);
    if (read != platform::Input::ok) {
        const int reason = errno;
        const char* why = read == platform::Input::missing            ? "No such file or directory"
                          : read == platform::Input::not_file_or_pipe ? "not a file"
                          : read == platform::Input::too_large        ? "larger than 16 MiB"
                                                                      : std::strerror(reason);
        std::fprintf(stderr, "radio-sim: cannot read %s: %s\n", printable(o.file).c_str(),
                     why);
        return usage_error;
    }
    const auto record = platform::parse_wire(text, error);
    if (!record) {
        std::fprintf(stderr, "radio-sim: %s: %s\n", printable(o.file).c_str(),
                     error.c_str());
        return usage_error;
    }
    std::vector<std::pair<int64_t, uint8_t>> bytes;
    bool line_ended = false;
    for (const platform::WireEvent& e : record->events) {
        if (e.kind != platform::WireEvent::rx) continue;
        if (e.byte)
            bytes.emplace_back(e.time_us, *e.byte);
        else if (!bytes.empty())
            line_ended = e.time_us - bytes.back().first < 1'000'000;
    }
    if (o.delay_s)
        say("will replay %zu bytes %.3f s after the program sets up the port, or when told",
            bytes.size(), *o.delay_s);
    else
        say("will replay %zu bytes when told (Enter on standard input, or SIGUSR1)", bytes.size());
    std::optional<int64_t> send_at;
    if (turn.set_up_at) {
        say("the program set up the port");
        if (o.delay_s) send_at = *turn.set_up_at + int64_t(*o.delay_s * 1e6);
    }
    if (!wait_for_cue(turn, send_at, true)) return stop_signal ? 128 + stop_signal : timed_out;
    say("replaying %zu bytes", bytes.size());
    const int64_t start = now_us();
    for (const auto& [time_us, byte] : bytes) {
        sleep_until(start + time_us - bytes.front().first);
        if (!turn.line.send(byte)) {
            say("the line failed");
            return timed_out;
        }
    }
    // Held open, as a silent radio keeps the lead, so that the program's own
    // time-out ends the read as it did the original; or kept only until the
    // program has taken the bytes, and then the line ends.
    // The pseudo-terminal passes bytes on a moment after they are written:
    // none is counted as taken before that.
    const int64_t sent_us = now_us();
    const int64_t quiet_until = sent_us + (line_ended ? 5'000'000 : silence_us);
    const auto taken = [&] { return now_us() - sent_us > 50'000 && turn.line.unread() == 0; };
    while (!stop_signal && now_us() < quiet_until && !(line_ended && taken()))
        turn.loop.wait(std::min(now_us() + 10'000, quiet_until));
    say("REPLAYED %zu BYTES, the program took %zu", bytes.size(),
        bytes.size() - size_t(std::max(turn.line.unread(), 0)));
    return ok;
}

} // namespace radio_sim
