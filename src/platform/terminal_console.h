// The console on the controlling terminal: xterm and its kin, tmux and
// screen, the Linux console, PuTTY, over SSH as well.
//
// The terminal is put in raw mode (Ctrl-C arrives as a byte and is
// Ctrl-Break; Ctrl-S and Ctrl-Q arrive as keys), switched to its alternate
// screen with mouse reporting on and Alt sending Esc, and the 80 x 25 cells
// are drawn at its top-left. A terminal that cannot move its cursor (TERM
// unset, dumb) is refused. While the terminal is smaller than the screen it
// shows what it needs and how to leave: Ctrl-C or q ends the program there. Everything is put back
// when the console is destroyed, at exit, on SIGTERM, SIGHUP and SIGINT, on a crash, and around
// Ctrl-Z.
//
// SIGTERM, SIGHUP and SIGINT end the program at the next pump or refresh,
// or in any wait they interrupt (end_if_told):
// the termination hook runs first, then the terminal is restored, the
// serial ports are given back (give_back_ports) and the program exits with
// 128 + the signal number. A crash gives them back too.
#pragma once

#include "platform/ansi_writer.h"
#include "platform/console.h"
#include "platform/input_parser.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TerminalConsole final : public Console {
  public:
    // Takes over the controlling terminal (/dev/tty). nullptr, with the
    // reason in `why`, when there is none or it cannot be set up.
    static std::unique_ptr<TerminalConsole> open(std::string* why = nullptr);
    ~TerminalConsole() override;

    void burst(int cycles, int on, int off) override;
    void beep() override;
    void pump(int64_t timeout_us) override;
    void refresh() override;
    void end_if_told() override;

  private:
    TerminalConsole(int fd, bool utf8, bool colours16, int64_t esc_delay_us, uint8_t suspend);

    void enter();       // raw mode, alternate screen, mouse on; a full redraw follows
    void update_size(); // after a resize: redraw, or ask for a bigger window
    // Ctrl-C or q while the terminal is too small: the program ends, once
    // the size-quit hook has kept what it could.
    void quit_at_size_message();
    void handle_signals(); // acts on what the signal handlers noted
    void take_back();      // after a stop: the terminal again, once in the foreground
    void read_input();
    void deliver();
    void suspend();
    void ring();
    void send(std::string_view bytes);
    void hang_up();

    int fd_;
    bool colours16_;
    Glyphs glyphs_;
    uint16_t suspend_key_; // the key word of the terminal's suspend character
    AnsiWriter writer_;
    InputParser parser_;
    std::string out_;
    int term_rows_ = screen_rows, term_cols_ = screen_cols;
    bool too_small_ = false;
    // Why the last quit at the size message did not end the program; the
    // next one ends it anyway.
    std::string quit_refused_;
    bool ending_ = false;
    int64_t last_refresh_us_ = 0;
    int64_t last_bell_us_ = 0;
    bool rang_ = false;
};

} // namespace platform
