/*
 * Runs a console on /dev/tty: screen cells go out through one writer as escape sequences, and
 * incoming bytes pass through one parser and come out as key, mouse and break events. Setup
 * installs the signal handling, enters raw mode and then measures the window; send() writes
 * nothing until the terminal is marked as being in the console's modes. From then on each pump
 * acts on noted signals, draws if due, waits for input or a wake-up, delivers events and looks at
 * the signals again. A window that is too small replaces the drawing with a message and withholds
 * keys and mouse from the program.
 */
#include "platform/terminal_console.h"

#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/keys.h"
#include "platform/serial.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo.h"
#include "text/printable.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Alt+letter as Esc and the letter (xterm's metaSendsEscape, 1036) whatever
// the terminal's own setting, which is saved first and restored at the end.
constexpr char enter_sequence[] = "\x1b[?1049h" // alternate screen
                                  "\x1b[?7l"    // no autowrap at the last column
                                  "\x1b[?1000h\x1b[?1002h\x1b[?1006h" // mouse, SGR reports
                                  "\x1b[?1036s\x1b[?1036h";           // Alt sends Esc
// Kept by pointer for the signal handlers and the exit hook, so it needs static storage.
constexpr char leave_sequence[] = "\x1b[?1036r"
                                  "\x1b[?1006l\x1b[?1002l\x1b[?1000l"
                                  "\x1b[0m\x1b(B\x1b[?7h\x1b[?25h"
                                  "\x1b[?1049l";

// Limits drawing by pumps that do not wait: calls 5 ms apart draw about one time in four.
constexpr int64_t refresh_interval_us = 20'000;
constexpr int64_t bell_interval_us = 100'000;

// Reads errno, so the failure paths build their text before they close the descriptor.
std::string error_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The first of the forms that fits `width`, else the last one cut to fit.
std::string longest_fitting(std::initializer_list<std::string> forms, int width) {
    // Forms run from longest to shortest. At 30 columns by 10 rows the size forms of 36 characters
    // and more are passed over for "80 x 25 needed (30 x 10)", which has 24.
    for (const std::string& f : forms)
        if (f.size() <= size_t(width)) return f;
    return std::string(forms.end()[-1], 0, size_t(std::max(width, 0)));
}

} // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string* why) {
    const auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (terminal_signals::in_use()) return fail("the terminal is already in use");
    if (std::string unfit = terminal_unfit(std::getenv("TERM")); !unfit.empty()) return fail(unfit);
    // Non-blocking, so that read_input() can read until EAGAIN and send() can notice an end signal
    // while the line is full.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(error_text("no terminal to run in (/dev/tty)"));
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        std::string reason = error_text("/dev/tty is not a terminal");
        ::close(fd);
        return fail(reason);
    }
    // Comes before any mode change, so a signal during setup finds the saved modes and leave bytes
    // ready. Until entered() is called, restoring does nothing.
    if (!terminal_signals::install(fd, t, leave_sequence)) {
        std::string reason = error_text("cannot set up the terminal");
        ::close(fd);
        return fail(reason);
    }

    const char* term = std::getenv("TERM");
    // Matches by prefix, so "linux-16color" counts as "linux" too.
    const bool colours16 = !(term && std::strncmp(term, "linux", 5) == 0);
    const uint8_t susp = t.c_cc[VSUSP];
    // The constructor is private, out of reach of make_unique. From here the console owns the
    // descriptor and its destructor closes it.
    std::unique_ptr<TerminalConsole> console(
        new TerminalConsole(fd, locale_is_utf8(), colours16,
                            InputParser::esc_delay_from_env(std::getenv("ESCDELAY")), susp));

    console->enter();
    console->update_size();
    return console;
}

// A suspend character counts only from Ctrl-A to Ctrl-Z, and not as Ctrl-C, which is the break.
// Any other value, such as a disabled 0, leaves suspend_key_ at 0, which deliver() takes as no
// suspend key.
TerminalConsole::TerminalConsole(int fd, bool utf8, bool colours16, int64_t esc_delay_us,
                                 uint8_t suspend)
    : fd_(fd), colours16_(colours16), glyphs_(utf8 ? Glyphs::unicode : Glyphs::dec_line),
      suspend_key_(suspend >= 0x01 && suspend <= 0x1A && suspend != 0x03 ? key_for_char(suspend)
                                                                         : 0),
      parser_(esc_delay_us, utf8) {}

TerminalConsole::~TerminalConsole() {
    // Must precede the close: it still writes the leave bytes and the saved modes to this
    // descriptor.
    terminal_signals::uninstall();
    ::close(fd_);
}

void TerminalConsole::enter() {
    // Starts from the saved modes each time, so entering again after a stop gives the same result
    // as the first time.
    termios raw = terminal_signals::saved_modes();
    raw.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // A read with no input must fail with EAGAIN; with VMIN at 0 it might return 0, which
    // read_input() takes for a hang-up.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &raw);
    // Has to come before the send, which drops its bytes while the terminal is not marked as ours.
    terminal_signals::entered();
    send(enter_sequence);
    writer_.invalidate();
}

void TerminalConsole::update_size() {
    winsize ws{};
    // When the call fails or reports a zero size, the last known size stands, at first the
    // screen's own.
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        term_rows_ = ws.ws_row;
        term_cols_ = ws.ws_col;
    }
    too_small_ = term_rows_ < screen_rows || term_cols_ < screen_cols;
    writer_.invalidate();
    if (!too_small_) {
        // Once the window is big enough, an earlier refusal is forgotten, and the next quit at the
        // size message asks afresh.
        quit_refused_.clear();
        return;
    }
    const std::string size = std::to_string(term_cols_) + " x " + std::to_string(term_rows_);
    const std::string need = longest_fitting(
        {"TAVO needs a terminal of at least 80 x 25 characters (this one is " + size + ")",
         "TAVO needs 80 x 25 (this is " + size + ")", "80 x 25 needed (" + size + ")"},
        term_cols_);
    const std::string how =
        quit_refused_.empty()
            ? longest_fitting({"resize to 80 x 25 or more, or press Ctrl-C or q to quit",
                               "resize, or press Ctrl-C or q to quit", "Ctrl-C or q quits",
                               "q quits"},
                              term_cols_)
            : longest_fitting({printable(quit_refused_, glyphs_ == Glyphs::unicode) +
                                   "; Ctrl-C or q again quits anyway",
                               "Ctrl-C or q again quits anyway", "q again quits"},
                              term_cols_);
    // With a single row, only how to leave.
    std::string text = "\x1b[0m\x1b(B\x1b[H\x1b[2J\x1b[?25l";
    text += term_rows_ > 1 ? need + "\x1b[2;1H" + how : how;
    send(text);
}

void TerminalConsole::quit_at_size_message() {
    const size_quit_hook_t hook = size_quit_hook();
    // The hook is told whether a quit was already refused. Without a hook the program ends with
    // status 0.
    const SizeQuit quit = hook ? hook(!quit_refused_.empty()) : SizeQuit{true, 0, ""};
    if (!quit.may_end) {
        // Must never be empty: a non-empty quit_refused_ is also the mark that the next quit is
        // the second one.
        quit_refused_ = quit.message.empty() ? "Not everything can be kept" : quit.message;
        update_size();
        return;
    }
    ending_ = true;
    // Restored before the message is printed, so that it lands on the normal screen and not on the
    // alternate one being left.
    terminal_signals::restore();
    give_back_ports();
    if (!quit.message.empty())
        std::fprintf(stderr, "%s\n",
                     printable(quit.message, glyphs_ == Glyphs::unicode).c_str());
    // _exit neither flushes stdio nor runs exit handlers, so buffered output is written here.
    std::fflush(nullptr);
    ::_exit(quit.status);
}

// The terminal was given back for a stop: it is taken again once the
// program is in the terminal's foreground.
void TerminalConsole::take_back() {
    // The size is read again after entering, as the window may have changed during the stop.
    terminal_signals::when_in_foreground([this] {
        enter();
        update_size();
    });
}

void TerminalConsole::handle_signals() {
    if (!terminal_signals::in_our_modes() && !ending_) take_back();
    if (terminal_signals::take_resize()) update_size();
    end_if_told();
}

void TerminalConsole::end_if_told() {
    if (!terminal_signals::end_signal() || ending_) return;
    // Set before the termination hook runs: if the hook pumps or refreshes, the ending does not
    // start a second time.
    ending_ = true;
    terminal_signals::end_for_signal();
}

void TerminalConsole::refresh() {
    handle_signals();
    if (too_small_) return;
    writer_.set_options({glyphs_, colours16_, monochrome()});
    out_.clear();
    writer_.frame(cells(), cursor_row(), cursor_col(), cursor_visible(), out_);
    send(out_);
    last_refresh_us_ = platform::clock().now_us();
}

void TerminalConsole::pump(int64_t timeout_us) {
    handle_signals();
    const int64_t now = platform::clock().now_us();
    // A pump about to wait draws first, so the user sees the current screen during the wait.
    if (timeout_us > 0 || now - last_refresh_us_ >= refresh_interval_us) refresh();

    int64_t wait = std::max<int64_t>(timeout_us, 0);
    // A negative time means nothing is pending. With a timeout of 50,000 us and a parser deadline
    // 25,000 us away, the wait is 25,000.
    for (const int64_t at : {parser_.deadline_us(), parser_.next_at_us(now)})
        if (at >= 0) wait = std::min(wait, std::max<int64_t>(at - now, 0));
    // The pipe covers a signal that lands after handle_signals() but before the poll: its byte is
    // already waiting, so the poll returns at once.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {terminal_signals::wake_fd(), POLLIN, 0}};
    // Microseconds split into seconds and nanoseconds: 1,500,000 gives 1 s and 500,000,000 ns.
    const timespec ts{time_t(wait / 1'000'000), long(wait % 1'000'000) * 1000};
    if (::ppoll(fds, 2, &ts, nullptr) > 0) {
        if (fds[1].revents & POLLIN) terminal_signals::drain_wake();
        if (fds[0].revents & POLLIN) {
            // Input goes before a hang-up reported with it, so the last bytes typed are still
            // parsed.
            read_input();
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hang_up();
        }
    }
    // Runs even when nothing arrived, because the wait may have ended at the parser's own
    // deadline.
    parser_.expire(platform::clock().now_us());
    deliver();
    handle_signals();
}

void TerminalConsole::read_input() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            parser_.feed(std::string_view(buf, size_t(n)), platform::clock().now_us());
            // A short read means the input is drained; a full buffer may have more behind it, so
            // the loop reads again.
            if (size_t(n) < sizeof buf) return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            hang_up();
            return;
        }
    }
}

void TerminalConsole::deliver() {
    InputEvent e;
    while (parser_.next(e, platform::clock().now_us())) {
        switch (e.kind) {
        case InputEvent::key:
            // Tested first, so suspending works at the size message as well.
            if (suspend_key_ && e.word == suspend_key_) {
                suspend();
            } else if (too_small_ && (e.word == key_for_char('q') || e.word == key_for_char('Q'))) {
                quit_at_size_message();
            } else if (!too_small_) {
                push_key(e.word, e.shift);
            }
            break;
        case InputEvent::mouse:
            if (!too_small_) {
                // In the 40-column modes the driver counts 16 pixels a cell.
                const int px = video_mode() <= 1 ? 16 : 8;
                // Cell column 10 becomes x 160 in modes 0 and 1, and 80 in the others; rows are 8
                // pixels throughout.
                set_mouse(e.col * px, e.row * 8, e.buttons);
            }
            break;
        case InputEvent::brk:
            // With no screen shown, Ctrl-C leaves rather than warns.
            if (too_small_)
                quit_at_size_message();
            else
                raise_break();
            break;
        case InputEvent::unshowable:
            // No key of the PC makes it.
            if (!too_small_) beep();
            break;
        }
    }
}

// Signals the whole process group, as the terminal driver would. The stop handler gives the
// terminal back, and after the continue the closing handle_signals() of the pump takes it again.
void TerminalConsole::suspend() {
    // With ISIG off the terminal does not stop the job itself.
    ::kill(0, SIGTSTP);
}

void TerminalConsole::ring() {
    const int64_t now = platform::clock().now_us();
    // rang_ lets the first bell through whatever the clock reads. Dropped bells do not move
    // last_bell_us_, so steady requests still ring about every 100 ms.
    if (rang_ && now - last_bell_us_ < bell_interval_us) return;
    rang_ = true;
    last_bell_us_ = now;
    send("\a");
}

// The terminal bell has no pitch or length, so only whether there are cycles at all matters.
void TerminalConsole::burst(int cycles, int, int) {
    if (cycles > 0) ring();
}

void TerminalConsole::beep() {
    ring();
}

void TerminalConsole::send(std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    // A frame that a stop cut short is not sent on: the terminal is not the
    // program's until it is taken back, and then the screen is drawn whole.
    while (n > 0 && terminal_signals::in_our_modes()) {
        const ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            // A write may take part of the bytes; the loop goes on with the rest.
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            // A slow line (SSH): wait until the terminal takes more, unless
            // the program has been told to end.
            if (terminal_signals::end_signal() && !ending_) return;
            pollfd pfd{fd_, POLLOUT, 0};
            ::poll(&pfd, 1, 1000);
        } else {
            hang_up();
            return;
        }
    }
}

// The terminal went away: the program ends as on SIGHUP.
void TerminalConsole::hang_up() {
    // Only notes the signal; the program ends at the next end_if_told(), so callers must return
    // normally.
    terminal_signals::note_hang_up();
}

void release_terminal() {
    // Does nothing when no console has the terminal in its modes, so it may be called more than
    // once.
    terminal_signals::restore();
}

} // namespace platform
