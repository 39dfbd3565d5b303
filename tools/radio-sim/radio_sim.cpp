// radio-sim: plays the RQ-540 at the far end of the cloning lead, on a
// pseudo-terminal, so that reading and writing the radio can be tried and
// tested without one. See usage() for what it does.
#include "platform/dos.h"
#include "platform/printable.h"
#include "platform/whole_file.h"
#include "platform/wire_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Byte 69, the last, holds the sum of the others. The index limits of --silent-after and
// --change-byte are worked out from this size.
constexpr size_t image_size = 70;
// Used for the report alone; write_image arrives at 78 by adding an 8-byte double to the 70 bytes.
constexpr size_t file_size = 78;  // the image and the default split
// One start bit, eight data bits and two stop bits: 11 / 9600 s is 1,146 microseconds, so a whole
// image takes about 80 ms.
constexpr int64_t byte_us = 1146; // one byte at 9600 baud 8N2: 11 bit times

constexpr int64_t lead_in_us = 1'000'000;
constexpr int64_t gap_us = 20'000;
constexpr int64_t silence_us = 2'000'000; // a transfer that stops this long is over

enum Exit { ok = 0, rejected = 1, usage_error = 2, timed_out = 3, not_judged = 4 };

// While the image comes this side wakes up this often against a timer; how
// late those wake-ups come is how late it may have seen a byte.
constexpr int64_t tick_us = 2'000;

void usage(FILE* out) {
    std::fputs("usage: radio-sim --send FILE [--delay S] [faults] [options]\n"
               "       radio-sim --receive FILE [--raw] [--split MHZ] [--jitter MS]\n"
               "                 [--send-back [--delay S]] [faults] [options]\n"
               "                 [--before FILE [--before-delay S]]\n"
               "       radio-sim --echo [options]\n"
               "       radio-sim --replay FILE.wire [--delay S] [options]\n"
               "\n"
               "Plays the radio on a pseudo-terminal. The first line on standard output is\n"
               "the device to give the program as TAVO_COM1 (or TAVO_COM2); reports follow,\n"
               "one a line, the verdict last.\n"
               "\n"
               "--send FILE      send the 70-byte image of FILE (a 78-byte data file, or a\n"
               "                 raw image: the first 70 bytes are used) at 9600 8N2 speed,\n"
               "                 as the radio does when its channel selector is moved. It\n"
               "                 sends when told: a line on standard input (Enter), SIGUSR1,\n"
               "                 or with --delay S, S seconds after the program has set up\n"
               "                 the port (the program does that as a transfer starts). It\n"
               "                 then waits up to 5 s for the program to take the bytes.\n"
               "--receive FILE   take the 70 bytes the program writes and check them: byte\n"
               "                 69 must be the sum of bytes 0 to 68, the first byte must\n"
               "                 come at least 1 s after the program set up the port (or\n"
               "                 after a later Enter or SIGUSR1, which a script may send\n"
               "                 right after the operator's Space), and every byte at least\n"
               "                 20 ms after the one before (less the --jitter allowance).\n"
               "                 The image goes to FILE whenever all 70 bytes came: as a\n"
               "                 78-byte data file whose split is the band's default (0.0\n"
               "                 MHz VHF, 5.0 MHz UHF, the band from channel 1's receive\n"
               "                 frequency), or as the 70 bytes alone.\n"
               "  --raw          write the 70 bytes alone\n"
               "  --split MHZ    the split to write into the data file\n"
               "  --jitter MS    how late this side may see a byte or the set-up while the\n"
               "                 machine is busy; the times checked are shortened by it\n"
               "                 (default 5). This side times its own wake-ups: when one\n"
               "                 came later than that while the image arrived, a gap too\n"
               "                 short says nothing of the program, and the pacing is\n"
               "                 reported as not judged\n"
               "  --send-back    then keep the image and send it back when told, as a\n"
               "                 radio put into sending mode after a write does: Enter,\n"
               "                 SIGUSR1, or with --delay S, S seconds after it came\n"
               "  --before FILE  first send FILE's image, the radio's own, as a radio put\n"
               "                 into sending mode at the bench does before it is written\n"
               "                 (the faults stay in what is sent back)\n"
               "  --before-delay S\n"
               "                 send it S seconds after the radio's turn starts, or\n"
               "                 when told (Enter, SIGUSR1)\n"
               "--replay FILE    play the radio's side of a recorded read (a .wire record\n"
               "                 of tavo or rq540) as it came: the same bytes at the same\n"
               "                 gaps, starting as --send does, then a silence of 2 s\n"
               "--echo           play a lead whose TX and RX are bridged: every byte that\n"
               "                 comes goes straight back; ends 2 s after the last one\n"
               "\n"
               "faults, in what is sent (or sent back):\n"
               "  --bad-sum      byte 69 one higher than the sum of bytes 0 to 68\n"
               "  --silent-after K\n"
               "                 only the first K bytes (0 to 69), then nothing\n"
               "  --change-byte K\n"
               "                 byte K (0 to 68) one higher, and the sum made right for\n"
               "                 it, as a radio that stored a byte wrong\n"
               "\n"
               "options:\n"
               "  --radios N     play N radios one after another on the same device, as\n"
               "                 a fleet is programmed (default 1)\n"
               "  --faulty N     the faults are radio N's alone (counted from 1)\n"
               "  --timeout S    give up S seconds after a radio's start when not yet told\n"
               "                 to send (or, receiving, when no byte has come); default:\n"
               "                 no limit\n"
               "  --link PATH    also make PATH a symbolic link to the device (removed at exit)\n"
               "  --help         this text\n"
               "  --version      the version\n"
               "\n"
               "exit status: 0 sent and taken, or received and right (for every radio);\n"
               "1 received but wrong (sum, lead-in, pacing, extra bytes); 2 usage or file\n"
               "error (a --receive FILE that cannot be written is found at the start);\n"
               "3 timed out, incomplete, or not taken; 4 received and otherwise right, but\n"
               "this side woke up too late to judge the pacing (a busy machine).\n",
               out);
}

// Set by the handler and read by the main flow. The signals are blocked except during ppoll in
// Loop::wait, so testing and clearing told there cannot be cut in two by a new one.
volatile std::sig_atomic_t told = 0, stop_signal = 0;

void on_signal(int sig) {
    if (sig == SIGUSR1)
        told = 1;
    else
        stop_signal = sig;
}

int64_t now_us() {
    // The monotonic clock does not jump when the time of day is set, so intervals and deadlines
    // hold.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void sleep_until(int64_t us) {
    const timespec t{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
    // The time is absolute, so sleeping again after an interruption does not lengthen the wait.
    // clock_nanosleep returns its error code instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    // On a pipe the output would otherwise sit in the buffer, and a script waiting for the device
    // name or a report would see nothing.
    std::fflush(stdout);
}

uint8_t sum_of(const uint8_t* image) {
    unsigned sum = 0;
    // Stops before byte 69, which holds the sum itself. The result is kept modulo 256; the pointer
    // must lead to a whole image.
    for (size_t i = 0; i + 1 < image_size; ++i)
        sum += image[i];
    return uint8_t(sum);
}

// The band as the program infers it: VHF when channel 1's receive frequency
// lies within 134.0 to 174.0 MHz.
double default_split(const uint8_t* image) {
    // Bytes 7 to 9 hold the frequency as six decimal digits, two to a byte, high digit first. 14
    // 55 00 in hex grows as 14, 1455, 145500 kHz and gives 0.0; 43 35 00 gives 433500 kHz and so
    // 5.0.
    long khz = 0;
    for (size_t i = 7; i < 10; ++i)
        khz = khz * 100 + 10 * (image[i] >> 4) + (image[i] & 0x0F);
    return khz >= 134'000 && khz <= 174'000 ? 0.0 : 5.0;
}

// What a radio does wrong on purpose when it sends.
struct Faults {
    bool bad_sum = false;
    // A count of bytes to send, not an index; the default of the full size means no fault.
    size_t silent_after = image_size;
    // Optional because 0 is a valid byte to change.
    std::optional<size_t> change_byte;
};

struct Options {
    enum Mode { none, send, receive, echo, replay } mode = none;
    std::string file;
    std::optional<double> delay_s, split, timeout_s;
    std::string before;             // the radio's own image, sent before it receives
    std::optional<double> before_s; // when, after its turn starts
    double jitter_ms = 5;
    bool raw = false, send_back = false;
    Faults faults;
    int radios = 1;
    int faulty = 0; // 0: every radio has the faults
    std::string link;
};

bool number(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // The whole text must be a number: "5x" stops short of the end, an empty text moves nothing,
    // overflow sets errno, and the "inf" and "nan" that strtod accepts are refused as not finite.
    // value is written even when the answer is false.
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

// Parses the command line; on a mistake says why and answers false.
// --help and --version answer instead of running.
enum class Answer { run, help, version };

bool parse(int argc, char** argv, Options& o, Answer& answer) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "radio-sim: %s needs a value\n",
                             platform::printable(arg).c_str());
                return nullptr;
            }
            if (!*argv[i + 1]) {
                std::fprintf(stderr, "radio-sim: %s is empty\n", platform::printable(arg).c_str());
                return nullptr;
            }
            return argv[++i];
        };
        const auto seconds = [&](std::optional<double>& into) {
            const char* v = value();
            double s = 0;
            if (!v || !number(v, s) || s < 0) {
                if (v)
                    std::fprintf(stderr, "radio-sim: %s wants seconds, not %s\n",
                                 platform::printable(arg).c_str(), platform::printable(v).c_str());
                return false;
            }
            into = s;
            return true;
        };
        const auto count = [&](double low, double high, size_t& into) {
            const char* v = value();
            double k = 0;
            if (!v || !number(v, k) || k < low || k > high || k != std::floor(k)) {
                if (v)
                    std::fprintf(stderr,
                                 "radio-sim: %s wants a whole number from %.0f to %.0f, "
                                 "not %s\n",
                                 arg.c_str(), low, high, platform::printable(v).c_str());
                return false;
            }
            into = size_t(k);
            return true;
        };
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            answer = arg == "--version" ? Answer::version : Answer::help;
            return true;
        } else if (arg == "--send" || arg == "--receive") {
            const char* v = value();
            if (!v) return false;
            o.mode = arg == "--send" ? Options::send : Options::receive;
            o.file = v;
        } else if (arg == "--before") {
            const char* v = value();
            if (!v) return false;
            o.before = v;
        } else if (arg == "--before-delay") {
            if (!seconds(o.before_s)) return false;
        } else if (arg == "--delay") {
            if (!seconds(o.delay_s)) return false;
        } else if (arg == "--timeout") {
            if (!seconds(o.timeout_s)) return false;
        } else if (arg == "--split") {
            const char* v = value();
            double mhz = 0;
            if (!v || !number(v, mhz)) {
                if (v)
                    std::fprintf(stderr, "radio-sim: --split wants MHz, not %s\n",
                                 platform::printable(v).c_str());
                return false;
            }
            o.split = mhz;
        } else if (arg == "--jitter") {
            const char* v = value();
            if (!v || !number(v, o.jitter_ms) || o.jitter_ms < 0 || o.jitter_ms >= 20) {
                if (v)
                    std::fprintf(stderr, "radio-sim: --jitter wants 0 to 19 ms, not %s\n",
                                 platform::printable(v).c_str());
                return false;
            }
        } else if (arg == "--silent-after") {
            if (!count(0, double(image_size) - 1, o.faults.silent_after)) return false;
        } else if (arg == "--change-byte") {
            size_t k = 0;
            if (!count(0, double(image_size) - 2, k)) return false;
            o.faults.change_byte = k;
        } else if (arg == "--radios" || arg == "--faulty") {
            size_t n = 0;
            if (!count(1, 1000, n)) return false;
            (arg == "--radios" ? o.radios : o.faulty) = int(n);
        } else if (arg == "--bad-sum") {
            o.faults.bad_sum = true;
        } else if (arg == "--echo") {
            o.mode = Options::echo;
        } else if (arg == "--replay") {
            const char* v = value();
            if (!v) return false;
            o.mode = Options::replay;
            o.file = v;
        } else if (arg == "--send-back") {
            o.send_back = true;
        } else if (arg == "--raw") {
            o.raw = true;
        } else if (arg == "--link") {
            const char* v = value();
            if (!v) return false;
            o.link = v;
        } else {
            std::fprintf(stderr, "radio-sim: unknown argument %s\n",
                         platform::printable(arg).c_str());
            return false;
        }
    }
    if (o.mode == Options::none) {
        std::fputs("radio-sim: say --send FILE, --receive FILE, --replay FILE or --echo\n", stderr);
        return false;
    }
    if (o.send_back && o.mode != Options::receive) {
        std::fputs("radio-sim: --send-back goes with --receive\n", stderr);
        return false;
    }
    if ((!o.before.empty() || o.before_s) && o.mode != Options::receive) {
        std::fputs("radio-sim: --before goes with --receive\n", stderr);
        return false;
    }
    if (o.before_s && o.before.empty()) {
        std::fputs("radio-sim: --before-delay goes with --before FILE\n", stderr);
        return false;
    }
    if (o.faulty > o.radios) {
        std::fputs("radio-sim: --faulty names a radio past --radios\n", stderr);
        return false;
    }
    return true;
}

// The pseudo-terminal. The master is the radio's end. The slave is held open
// here too, so the line stays up while the program has it closed, and set
// raw, so nothing is echoed before the program sets it up. Packet mode tells
// the master when the program flushes its input, which it does on every set-up.
class Line {
  public:
    bool open() {
        // O_NOCTTY keeps the terminal from becoming this process's controlling one. The slave can
        // be opened only after grantpt and unlockpt. When a step fails, the destructor closes what
        // was opened, and main prints errno.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
        const char* name = ptsname(master_);
        if (!name) return false;
        // Copied because ptsname returns a buffer that a later call may overwrite.
        path_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) return false;
        termios t{};
        if (tcgetattr(slave_, &t) != 0) return false;
        cfmakeraw(&t);
        // The speed is nominal on a pseudo-terminal, where bytes pass at once; transmit does the
        // real pacing.
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        t.c_cflag |= CSTOPB | CLOCAL | CREAD;
        if (tcsetattr(slave_, TCSANOW, &t) != 0) return false;
        int on = 1;
        // From here on every read of the master begins with a status byte, which read_line relies
        // on.
        return ioctl(master_, TIOCPKT, &on) == 0;
    }
    ~Line() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    const std::string& path() const { return path_; }
    int master() const { return master_; }

    // Bytes written to the program and not yet read by it.
    int unread() const {
        // Counts what waits in the slave's input queue, which the program shares with the
        // descriptor held here; an error counts as 0.
        int n = 0;
        return ioctl(slave_, FIONREAD, &n) == 0 ? n : 0;
    }

    bool send(uint8_t byte) {
        // Tries again when interrupted or when the line cannot take the byte yet; any other error
        // ends it with false.
        for (;;) {
            const ssize_t n = ::write(master_, &byte, 1);
            if (n == 1) return true;
            if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
        }
    }

  private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

// What one wait brought.
struct Happened {
    // set_up and data do not come together, since one read of the master gives either a status or
    // bytes; told can come with either.
    bool set_up = false; // the program set up the port
    bool told = false;   // Enter or SIGUSR1
    std::vector<uint8_t> data;
    // One time for everything in the wait, taken as ppoll returns and before the reading.
    int64_t at_us = 0;
};

class Loop {
  public:
    explicit Loop(Line& line) : line_(line) {}

    // Waits until something happens or `until_us` (0: no limit) passes.
    Happened wait(int64_t until_us) {
        Happened h;
        std::array<pollfd, 2> fds{pollfd{line_.master(), POLLIN, 0}, pollfd{0, POLLIN, 0}};
        // Standard input is second in the array, so once it has ended a count of 1 leaves it out.
        const nfds_t n = stdin_open_ ? 2 : 1;
        timespec limit{};
        timespec* limit_p = nullptr;
        if (until_us > 0) {
            // ppoll wants the time remaining, not a deadline. One that has passed becomes 0, which
            // still looks once at what is ready.
            const int64_t left = std::max<int64_t>(until_us - now_us(), 0);
            limit = {time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
            limit_p = &limit;
        }
        // ppoll puts this empty mask in place for just as long as it waits. A signal that came
        // while blocked is then delivered at once and ends the wait, where unblocking before an
        // ordinary poll could let it slip in between.
        sigset_t open_mask;
        sigemptyset(&open_mask);
        const int r = ppoll(fds.data(), n, limit_p, &open_mask);
        h.at_us = now_us();
        // Looked at before r, because a signal makes ppoll return -1 and the cue would be lost
        // with the early return.
        if (told) {
            told = 0;
            h.told = true;
        }
        if (r <= 0) return h;
        if (fds[0].revents & POLLIN) read_line(h);
        // Standard input was closed from the start. Polling it further would return at once each
        // time and keep the loop spinning.
        if (n > 1 && (fds[1].revents & POLLNVAL))
            stdin_open_ = false;
        else if (n > 1 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            read_stdin(h);
        return h;
    }

  private:
    void read_line(Happened& h) {
        uint8_t buffer[512];
        const ssize_t got = ::read(line_.master(), buffer, sizeof buffer);
        if (got <= 0) return;
        // Packet mode: a first byte of 0 (TIOCPKT_DATA) means that the rest is data, otherwise it
        // is a set of flags. TIOCPKT_FLUSHREAD says that the slave's input was flushed, which is
        // taken as a set-up of the port.
        if (buffer[0] == TIOCPKT_DATA)
            h.data.assign(buffer + 1, buffer + got);
        else if (buffer[0] & TIOCPKT_FLUSHREAD)
            h.set_up = true;
    }
    void read_stdin(Happened& h) {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) {
            // At end of file the descriptor stays ready for ever, so it is polled no more; the cue
            // can still come by SIGUSR1 or the delay.
            stdin_open_ = false;
            return;
        }
        // Several lines taken in one read count as a single cue.
        if (std::memchr(buffer, '\n', size_t(got))) h.told = true;
    }

    Line& line_;
    bool stdin_open_ = true;
};

// The worse of two radios' outcomes. Pacing that could not be judged is
// worse only than success: it must not hide a fault found in another radio.
int worse(int a, int b) {
    const auto rank = [](int status) {
        return status == ok ? 0 : status == not_judged ? 1 : status + 1;
    };
    return rank(a) >= rank(b) ? a : b;
}

int64_t deadline(const Options& o) {
    // 0 is what Loop::wait takes for no limit. The time runs from this call, so each radio's turn
    // gets the full timeout.
    return o.timeout_s ? now_us() + int64_t(*o.timeout_s * 1e6) : 0;
}

using Image = std::array<uint8_t, image_size>;

bool read_image(const std::string& file, Image& image) {
    // Never a FIFO or a device: the file is opened as the program opens one.
    auto f = platform::File::open(file.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "radio-sim: cannot open %s: %s\n", platform::printable(file).c_str(),
                     errno == EINVAL || errno == EISDIR ? "not a file" : std::strerror(errno));
        return false;
    }
    // Only the first 70 bytes are read, so a 78-byte data file and a raw image are treated alike;
    // a shorter file is refused.
    const size_t got = f->read(image.data(), 1, image.size());
    if (got != image.size()) {
        std::fprintf(stderr, "radio-sim: %s holds %zu bytes, an image needs %zu\n",
                     platform::printable(file).c_str(), got, image.size());
        return false;
    }
    return true;
}

// One radio's turn on the line. A set-up of the port that belongs to the
// next radio (the program moving on while this one finishes) is handed on.
struct Turn {
    Line& line;
    Loop& loop;
    const Options& o;
    Faults faults;
    bool last = true;
    std::optional<int64_t> set_up_at; // seen before the turn, for the lead-in
    std::optional<int64_t> handed_on; // seen at its end, for the next radio
    bool first = false;               // the first radio of the run
    // Bytes the program sent while this side was busy sending or waiting to,
    // and when the last of them was seen.
    size_t overheard = 0;
    int64_t overheard_at = 0;

    void overhear(const Happened& h) {
        if (h.data.empty()) return;
        overheard += h.data.size();
        overheard_at = h.at_us;
    }
};

// Sends the image at the line's speed with the turn's faults, then waits up
// to 5 s for the program to take the bytes.
int transmit(Turn& turn, Image image) {
    const Faults& f = turn.faults;
    if (f.change_byte) {
        ++image[*f.change_byte];
        image[image_size - 1] = sum_of(image.data());
    }
    if (f.bad_sum) image[image_size - 1] = uint8_t(sum_of(image.data()) + 1);
    const size_t count = f.silent_after;
    std::string how;
    if (f.change_byte) how += " with byte " + std::to_string(*f.change_byte) + " changed";
    if (f.bad_sum) how += " with a wrong sum";
    say("sending %zu of %zu bytes%s", count, image_size, how.c_str());
    const int64_t start = now_us();
    for (size_t i = 0; i < count; ++i) {
        if (!turn.line.send(image[i])) {
            say("the line failed after %zu bytes", i);
            return timed_out;
        }
        sleep_until(start + int64_t(i + 1) * byte_us);
    }
    const int64_t wait_until = now_us() + 5'000'000;
    // A set-up seen while sending or after it throws the bytes away, unless
    // another radio follows: the program that took them may already be
    // setting up the port for it, and its flush leaves nothing to tell the
    // two apart. Nothing tells this side when the program reads, so it
    // looks every tick, and the next radio is not held up by much.
    do {
        if (stop_signal) return 128 + stop_signal;
        const Happened h = turn.loop.wait(std::min(now_us() + tick_us, wait_until));
        turn.overhear(h);
        if (!h.set_up) continue;
        if (turn.last) {
            say("DROPPED: the program set up the port again and threw the bytes away");
            return timed_out;
        }
        say("SENT %zu BYTES, then the program set up the port for the next radio", count);
        turn.handed_on = h.at_us;
        return ok;
    } while (turn.line.unread() > 0 && now_us() < wait_until);
    const int left = turn.line.unread();
    if (left > 0) {
        say("NOT TAKEN: the program left %d of %zu bytes unread", left, count);
        return timed_out;
    }
    say("SENT %zu BYTES, the program took them all", count);
    return ok;
}

// Waits for the cue to send: Enter, SIGUSR1, or `delay_s` after `from_us`
// (each time the program sets up the port, with `after_set_up`). False when
// the cue did not come; the turn has said why.
bool wait_for_cue(Turn& turn, std::optional<int64_t> send_at, bool after_set_up) {
    const Options& o = turn.o;
    const int64_t give_up = deadline(o);
    for (;;) {
        if (stop_signal) return false;
        const int64_t now = now_us();
        if (send_at && now >= *send_at) return true;
        if (give_up && now >= give_up) {
            say("NOT TOLD TO SEND");
            return false;
        }
        int64_t until = give_up;
        if (send_at && (!until || *send_at < until)) until = *send_at;
        const Happened h = turn.loop.wait(until);
        turn.overhear(h);
        if (h.told) return true;
        if (!h.set_up) continue;
        if (!after_set_up) {
            // The program has gone on without listening.
            say("NOT SENT BACK: the program set up the port again");
            if (!turn.last) turn.handed_on = h.at_us;
            return false;
        }
        say("the program set up the port");
        if (o.delay_s) send_at = h.at_us + int64_t(*o.delay_s * 1e6);
    }
}

int send_image(Turn& turn) {
    const Options& o = turn.o;
    Image image{};
    // The file is read again for each radio.
    if (!read_image(o.file, image)) return usage_error;
    if (o.delay_s)
        say("will send %.3f s after the program sets up the port, or when told (Enter, SIGUSR1)",
            *o.delay_s);
    else
        say("will send when told (Enter on standard input, or SIGUSR1)");
    std::optional<int64_t> send_at;
    // The turn before has already taken this event from the line, so it will not come again. The
    // delay counts from its original time and may have run out, in which case the image goes at
    // once.
    if (turn.set_up_at) {
        say("the program set up the port");
        if (o.delay_s) send_at = *turn.set_up_at + int64_t(*o.delay_s * 1e6);
    }
    if (!wait_for_cue(turn, send_at, true)) return stop_signal ? 128 + stop_signal : timed_out;
    return transmit(turn, image);
}

// Whether the image could be kept at `file`, tried as it will be written: a
// temporary created beside it, then removed. Says why not.
bool can_write(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "radio-sim: cannot write %s: not a file\n",
                     platform::printable(file).c_str());
        return false;
    }
    errno = 0;
    if (!platform::WholeFile::create(file.c_str())) {
        std::fprintf(stderr, "radio-sim: cannot write %s: %s\n", platform::printable(file).c_str(),
                     errno ? std::strerror(errno) : "cannot create a file beside it");
        return false;
    }
    return true;
}

bool write_image(const Options& o, const std::vector<uint8_t>& image) {
    // The caller has made sure of at least 70 bytes; extra ones are not written.
    std::vector<uint8_t> out(image.begin(), image.begin() + image_size);
    double split = 0;
    if (!o.raw) {
        split = o.split ? *o.split : default_split(image.data());
        uint8_t bytes[8];
        // Copies the double's bytes as they lie in memory; the loop below puts them in the file's
        // order.
        std::memcpy(bytes, &split, sizeof bytes);
        static_assert(sizeof(double) == 8);
        // Least significant byte first, whatever the machine.
        constexpr bool little = std::endian::native == std::endian::little;
        for (size_t i = 0; i < 8; ++i)
            out.push_back(bytes[little ? i : 7 - i]);
    }
    auto whole = platform::WholeFile::create(o.file.c_str());
    // The file counts as written only when all bytes were taken and commit() succeeded.
    if (!whole || whole->file().write(out.data(), 1, out.size()) != out.size() ||
        !whole->commit()) {
        std::fprintf(stderr, "radio-sim: cannot write %s\n", platform::printable(o.file).c_str());
        return false;
    }
    if (o.raw)
        say("wrote %s: the 70-byte image", platform::printable(o.file).c_str());
    else
        say("wrote %s: %zu bytes, split %.1f MHz", platform::printable(o.file).c_str(), file_size,
            split);
    return true;
}

// Listens until the line has been quiet for `quiet_us` after the last byte
// seen, at `last` or overheard since: an extra byte at the program's pacing
// comes within it. A set-up meanwhile belongs to the next radio.
void listen_out(Turn& turn, int64_t last, int64_t quiet_us) {
    for (;;) {
        if (stop_signal) return;
        const int64_t until = std::max(last, turn.overheard_at) + quiet_us;
        if (now_us() >= until) return;
        const Happened h = turn.loop.wait(until);
        turn.overhear(h);
        if (h.set_up && !turn.last) turn.handed_on = h.at_us;
    }
}

int receive_image(Turn& turn) {
    const Options& o = turn.o;
    say("waiting for the program to send the image");
    const int64_t started = now_us();
    int64_t reference = started; // what the lead-in is measured from
    const char* reference_name = "radio-sim started";
    if (turn.set_up_at) {
        reference = *turn.set_up_at;
        reference_name = "the program set up the port";
        say("%s", reference_name);
    }
    const int64_t give_up = deadline(o);
    // How long the line must stay quiet after the 70th byte before the image
    // counts as whole: long enough for an extra byte at the program's pacing.
    // An image that is to go back goes at once, as a radio answers, and the
    // line is listened to while it goes, for the shorter allowance.
    const int64_t extra_quiet_us = o.send_back ? 3 * gap_us : 300'000;
    std::vector<uint8_t> image;
    std::vector<int64_t> times;
    int64_t last = 0;
    int64_t tick_at = 0, latest_us = 0; // the next wake-up due; the latest one so far
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        int64_t until = give_up;
        if (!image.empty()) {
            until = last + (image.size() < image_size ? silence_us : extra_quiet_us);
        }
        const bool arriving = !image.empty() && image.size() < image_size;
        if (arriving && !tick_at) tick_at = now_us() + tick_us;
        const Happened h =
            turn.loop.wait(arriving && (!until || tick_at < until) ? tick_at : until);
        if (arriving && h.at_us >= tick_at) {
            latest_us = std::max(latest_us, h.at_us - tick_at);
            tick_at = h.at_us + tick_us;
        }
        if (image.empty() && (h.set_up || h.told)) {
            reference = h.at_us;
            reference_name = h.set_up ? "the program set up the port" : "told";
            say("%s", reference_name);
        }
        if (image.size() >= image_size && h.set_up && !turn.last) turn.handed_on = h.at_us;
        for (uint8_t b : h.data) {
            image.push_back(b);
            times.push_back(h.at_us);
        }
        if (!h.data.empty()) last = h.at_us;
        if (o.send_back && image.size() >= image_size) break;
        if (h.data.empty() && !h.set_up && !h.told && until && now_us() >= until) break;
    }
    if (image.empty()) {
        say("NOTHING RECEIVED");
        return timed_out;
    }
    if (image.size() < image_size) {
        say("INCOMPLETE: %zu OF %zu BYTES, then silence", image.size(), image_size);
        return timed_out;
    }

    bool right = true;
    say("received %zu bytes", image_size);
    const uint8_t sum = sum_of(image.data());
    if (sum == image[image_size - 1]) {
        say("sum: right (%02X)", sum);
    } else {
        say("SUM WRONG: byte 69 is %02X, bytes 0 to 68 add up to %02X", image[image_size - 1], sum);
        right = false;
    }
    // Both times are as this side saw them, each possibly late by the jitter.
    const int64_t jitter_us = int64_t(o.jitter_ms * 1000);
    const int64_t lead_in = times[0] - reference;
    if (lead_in >= lead_in_us - jitter_us) {
        say("lead-in: %.3f s after %s", double(lead_in) / 1e6, reference_name);
    } else {
        say("TOO SOON: the first byte came %.3f s after %s", double(lead_in) / 1e6, reference_name);
        right = false;
    }
    int64_t shortest = INT64_MAX;
    size_t where = 1;
    for (size_t i = 1; i < image_size; ++i)
        if (times[i] - times[i - 1] < shortest) {
            shortest = times[i] - times[i - 1];
            where = i;
        }
    bool judged = true;
    if (shortest >= gap_us - jitter_us) {
        say("pacing: shortest gap %.1f ms, before byte %zu", double(shortest) / 1e3, where);
    } else if (latest_us > jitter_us) {
        say("PACING NOT JUDGED: byte %zu came %.1f ms after the one before, but this side woke "
            "up as much as %.1f ms late (allowance %.1f ms)",
            where, double(shortest) / 1e3, double(latest_us) / 1e3, o.jitter_ms);
        judged = false;
    } else {
        say("TOO FAST: byte %zu came %.1f ms after the one before", where, double(shortest) / 1e3);
        right = false;
    }

    int sent = ok;
    if (o.send_back) {
        // Kept as it came, sent back as the radio holds it.
        Image held{};
        std::copy_n(image.begin(), image_size, held.begin());
        if (o.delay_s)
            say("will send it back %.3f s after it came, or when told (Enter, SIGUSR1)",
                *o.delay_s);
        else
            say("will send it back when told (Enter on standard input, or SIGUSR1)");
        std::optional<int64_t> send_at;
        if (o.delay_s) send_at = last + int64_t(*o.delay_s * 1e6);
        if (!wait_for_cue(turn, send_at, false))
            sent = stop_signal ? 128 + stop_signal : timed_out;
        else
            sent = transmit(turn, held);
        listen_out(turn, last, extra_quiet_us);
        if (stop_signal) return 128 + stop_signal;
    }
    const size_t extra = image.size() - image_size + turn.overheard;
    if (extra) {
        say("EXTRA BYTES: %zu after the image", extra);
        right = false;
    }
    if (!write_image(o, image)) return usage_error;
    say(!right ? "IMAGE WRONG" : judged ? "IMAGE RIGHT" : "IMAGE RIGHT, PACING NOT JUDGED");
    const int verdict = !right ? rejected : judged ? ok : not_judged;
    return sent != ok ? sent : verdict;
}

// The radio put into sending mode as it comes to the bench: its own image,
// sound whatever faults the turn has (they are in what it sends back), when
// told or --before-delay seconds after its turn starts (the first radio's
// after the program has set up the port, since nothing listens before).
int send_before(Turn& turn) {
    const Options& o = turn.o;
    Image image{};
    if (!read_image(o.before, image)) return usage_error;
    std::optional<int64_t> send_at;
    if (o.before_s) {
        say("will send its own image %.3f s %s, or when told (Enter, SIGUSR1)", *o.before_s,
            turn.first ? "after the program sets up the port" : "from now");
        const std::optional<int64_t> from = turn.first ? turn.set_up_at : now_us();
        if (from) send_at = *from + int64_t(*o.before_s * 1e6);
    } else {
        say("will send its own image when told (Enter on standard input, or SIGUSR1)");
    }
    const int64_t give_up = deadline(o);
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        const int64_t now = now_us();
        if (send_at && now >= *send_at) break;
        if (give_up && now >= give_up) {
            say("NOT TOLD TO SEND");
            return timed_out;
        }
        int64_t until = give_up;
        if (send_at && (!until || *send_at < until)) until = *send_at;
        const Happened h = turn.loop.wait(until);
        if (h.told) break;
        if (h.set_up && o.before_s && !send_at) {
            say("the program set up the port");
            send_at = h.at_us + int64_t(*o.before_s * 1e6);
        }
    }
    Turn sound = turn;
    sound.faults = Faults{};
    sound.last = false;
    return transmit(sound, image);
}

// A lead whose TX and RX are bridged, as the program's loopback test wants
// it: every byte back at once.
int echo_bytes(Turn& turn) {
    say("echoing every byte that comes");
    const int64_t give_up = deadline(turn.o);
    size_t echoed = 0;
    int64_t last = 0;
    for (;;) {
        if (stop_signal) return 128 + stop_signal;
        // --timeout covers the wait for the first byte; after it, 2 s of silence end the echo.
        const int64_t until = echoed ? last + silence_us : give_up;
        const Happened h = turn.loop.wait(until);
        if (h.set_up) say("the program set up the port");
        for (const uint8_t b : h.data) {
            if (!turn.line.send(b)) {
                say("the line failed after %zu bytes", echoed);
                return timed_out;
            }
            ++echoed;
        }
        if (!h.data.empty()) last = h.at_us;
        if (h.data.empty() && !h.set_up && !h.told && until && now_us() >= until) break;
    }
    if (!echoed) {
        say("NOTHING RECEIVED");
        return timed_out;
    }
    say("ECHOED %zu BYTES", echoed);
    return ok;
}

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
        std::fprintf(stderr, "radio-sim: cannot read %s: %s\n", platform::printable(o.file).c_str(),
                     why);
        return usage_error;
    }
    const auto record = platform::parse_wire(text, error);
    if (!record) {
        std::fprintf(stderr, "radio-sim: %s: %s\n", platform::printable(o.file).c_str(),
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

} // namespace

int main(int argc, char** argv) {
    Options o;
    Answer answer = Answer::run;
    if (!parse(argc, argv, o, answer)) {
        usage(stderr);
        return usage_error;
    }
    if (answer == Answer::help) {
        usage(stdout);
        return ok;
    }
    if (answer == Answer::version) {
        std::printf("radio-sim %s\n", TAVO_VERSION);
        return ok;
    }

    // Found out now, not once the image has come and would be lost.
    if (o.mode == Options::receive && !can_write(o.file)) return usage_error;

    // The signals are let through only while waiting, so none is missed.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    struct sigaction action {};
    action.sa_handler = on_signal;
    for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Line line;
    if (!line.open()) {
        std::fprintf(stderr, "radio-sim: no pseudo-terminal: %s\n", std::strerror(errno));
        return usage_error;
    }
    if (!o.link.empty()) {
        struct stat st {};
        if (lstat(o.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(o.link.c_str());
        if (symlink(line.path().c_str(), o.link.c_str()) != 0) {
            std::fprintf(stderr, "radio-sim: cannot make %s: %s\n",
                         platform::printable(o.link).c_str(), std::strerror(errno));
            return usage_error;
        }
    }
    say("%s", line.path().c_str());

    // Every radio has its turn, whatever became of the one before; the worst
    // outcome is the exit status.
    Loop loop(line);
    int result = ok;
    std::optional<int64_t> set_up_at;
    for (int radio = 1; radio <= o.radios && !stop_signal && result != usage_error; ++radio) {
        if (o.radios > 1) say("radio %d of %d", radio, o.radios);
        Turn turn{line,
                  loop,
                  o,
                  o.faulty == 0 || o.faulty == radio ? o.faults : Faults{},
                  radio == o.radios,
                  set_up_at,
                  std::nullopt,
                  radio == 1};
        int status = ok;
        if (o.mode == Options::receive && !o.before.empty()) status = send_before(turn);
        if (status == ok)
            status = o.mode == Options::send     ? send_image(turn)
                     : o.mode == Options::echo   ? echo_bytes(turn)
                     : o.mode == Options::replay ? replay_read(turn)
                                                 : receive_image(turn);
        set_up_at = turn.handed_on;
        result = worse(result, status);
    }
    if (!o.link.empty()) unlink(o.link.c_str());
    return result;
}
