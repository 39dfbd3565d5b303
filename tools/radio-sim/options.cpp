/*
 * Turns the command line into a Parsed: the options, or a question to answer at once, or the
 * reason the line is wrong; it also holds the usage text. A Parser walks the arguments, and each
 * option stores what it says in the shared result, fetching its value through helpers that move
 * the same index on. Mistakes are not printed here: they become a text that ends the walk and goes
 * back to the caller. What the options mean together is judged only after the whole line has been
 * read, so their order does not matter for that.
 */
#include "options.h"

#include "text/printable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace radio_sim {

namespace {

// The whole text must be one finite number. The test on `end` refuses text without a number and
// anything left over, such as "5s"; errno catches overflow such as "1e999"; isfinite refuses "inf"
// and "nan", which strtod itself accepts. `value` is written even when the answer is false.
bool number(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

// Whatever the user typed passes through here before it goes into a message, which keeps the
// promise made for Parsed::error.
std::string shown(const std::string& text) {
    return printable(text);
}

// The options in turn, each taking its value; the first mistake stops it.
class Parser {
  public:
    Parser(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    // Meant to run once per Parser, since the index, the error and the result carry over from one
    // call to the next.
    Parsed run() {
        // value() moves `i_` as well. With "--delay 2 --raw", `i_` is 1 at --delay, value() makes
        // it 2, and the loop goes on to --raw at 3.
        for (i_ = 1; i_ < argc_ && error_.empty(); ++i_) {
            arg_ = argv_[i_];
            // Returning here skips check(), so --help needs no mode beside it. A mistake earlier
            // on the line still wins, as the loop has ended by then.
            if (arg_ == "--help" || arg_ == "-h" || arg_ == "--version") {
                parsed_.answer = arg_ == "--version" ? Answer::version : Answer::help;
                return parsed_;
            }
            option();
        }
        // Run only on a line without mistakes, or check() could replace the first error with a
        // later one.
        if (error_.empty()) check();
        parsed_.error = error_;
        return parsed_;
    }

  private:
    void option() {
        Options& o = parsed_.options;
        if (arg_ == "--send" || arg_ == "--receive") {
            if (const char* v = value()) {
                // Mode and file are set together, and only once there is a value. When several
                // modes are given, the last one stands.
                o.mode = arg_ == "--send" ? Options::send : Options::receive;
                o.file = v;
            }
        } else if (arg_ == "--before") {
            if (const char* v = value()) o.before = v;
        } else if (arg_ == "--before-delay") {
            seconds(o.before_s);
        } else if (arg_ == "--delay") {
            seconds(o.delay_s);
        } else if (arg_ == "--timeout") {
            seconds(o.timeout_s);
        } else if (arg_ == "--split") {
            const char* v = value();
            double mhz = 0;
            // A missing value already has its message from value(), so both branches test `v`
            // first. `split` stays unset unless a number came; negative ones are accepted.
            if (v && !number(v, mhz))
                error_ = "--split wants MHz, not " + shown(v);
            else if (v)
                o.split = mhz;
        } else if (arg_ == "--jitter") {
            const char* v = value();
            // The number goes straight into the options, even one then refused; that does no harm,
            // as the error ends the run. The limit stays below 20 because the allowance is taken
            // off the 20 ms gap being checked: 5 leaves 15 ms, 20 would leave nothing.
            if (v && (!number(v, o.jitter_ms) || o.jitter_ms < 0 || o.jitter_ms >= 20))
                error_ = "--jitter wants 0 to 19 ms, not " + shown(v);
        } else if (arg_ == "--silent-after") {
            count(0, image_size - 1, o.faults.silent_after);
        } else if (arg_ == "--change-byte") {
            size_t k = 0;
            // The limit is one lower than for --silent-after: the last byte is the sum, which is
            // worked out anew after the change and would overwrite it.
            if (count(0, image_size - 2, k)) o.faults.change_byte = k;
        } else if (arg_ == "--radios" || arg_ == "--faulty") {
            size_t n = 0;
            // The upper limit of 1000 keeps the cast to int in range. The lower limit of 1 matters
            // for --faulty, where 0 stands for every radio.
            if (count(1, 1000, n)) (arg_ == "--radios" ? o.radios : o.faulty) = int(n);
        } else if (arg_ == "--bad-sum") {
            o.faults.bad_sum = true;
        } else if (arg_ == "--echo") {
            o.mode = Options::echo;
        } else if (arg_ == "--replay") {
            if (const char* v = value()) {
                o.mode = Options::replay;
                o.file = v;
            }
        } else if (arg_ == "--send-back") {
            o.send_back = true;
        } else if (arg_ == "--raw") {
            o.raw = true;
        } else if (arg_ == "--link") {
            if (const char* v = value()) o.link = v;
        } else {
            // A file name without its option ends up here too.
            error_ = "unknown argument " + shown(arg_);
        }
    }

    // The option's value, which must be there and not empty.
    const char* value() {
        if (i_ + 1 >= argc_) {
            error_ = shown(arg_) + " needs a value";
            return nullptr;
        }
        // Refused because an empty `before` or `link` is how the rest of the program knows that
        // the option was not given.
        if (!*argv_[i_ + 1]) {
            error_ = shown(arg_) + " is empty";
            return nullptr;
        }
        // The next argument is taken whatever it looks like: "--send --raw" names a file called
        // "--raw".
        return argv_[++i_];
    }

    // Zero is a valid time and differs from no time at all: "--delay 0" fills the optional, while
    // a mistake leaves it as it was.
    void seconds(std::optional<double>& into) {
        const char* v = value();
        double s = 0;
        if (v && (!number(v, s) || s < 0))
            error_ = shown(arg_) + " wants seconds, not " + shown(v);
        else if (v)
            into = s;
    }

    // Answers false with `error_` set and `into` untouched, so a caller may pass an option's field
    // directly.
    bool count(size_t low, size_t high, size_t& into) {
        const char* v = value();
        double k = 0;
        if (!v) return false;
        // The range is checked while `k` is still a double, because converting one that does not
        // fit size_t is undefined. The comparison with floor refuses fractions: 2.5 fails, 3
        // passes.
        if (!number(v, k) || k < double(low) || k > double(high) || k != std::floor(k)) {
            // `arg_` needs no shown() here: option() has already matched it to a known name.
            error_ = arg_ + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not " + shown(v);
            return false;
        }
        into = size_t(k);
        return true;
    }

    // What the options say together.
    void check() {
        // Only the first rule broken is reported. A missing mode comes first, because the rules
        // after it compare the mode and would otherwise give a misleading reason.
        const Options& o = parsed_.options;
        if (o.mode == Options::none)
            error_ = "say --send FILE, --receive FILE, --replay FILE or --echo";
        else if (o.send_back && o.mode != Options::receive)
            error_ = "--send-back goes with --receive";
        else if ((!o.before.empty() || o.before_s) && o.mode != Options::receive)
            error_ = "--before goes with --receive";
        else if (o.before_s && o.before.empty())
            error_ = "--before-delay goes with --before FILE";
        else if (o.faulty > o.radios)
            error_ = "--faulty names a radio past --radios";
    }

    const int argc_;
    const char* const* argv_;
    // Index of the last argument used up, whether option or value.
    int i_ = 0;
    // The option being handled; it stays the same while value() moves on, so messages can name it.
    std::string arg_;
    // Empty as long as nothing is wrong; setting it is what stops the loop in run().
    std::string error_;
    Parsed parsed_;
};

} // namespace

// Each call makes its own Parser, so nothing is left over from an earlier one.
Parsed parse(int argc, const char* const* argv) {
    return Parser(argc, argv).run();
}

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake. The limits and defaults in the text are written out by hand, so a change to those in
// option() or Options has to be made here as well.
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
} // namespace radio_sim
