#include "app/entry.h"

#include "app/gnu_options.h"
#include "app/program.h"
#include "app/startup.h"
#include "files/backup.h"
#include "model/document.h"
#include "platform/console.h"
#include "platform/terminal_console.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The state of the run in progress, for the hooks: a signal and the size
// message reach the program only through them.
const ProgramState* running = nullptr;

// The one place for work to be kept when the program is told to end (a
// signal) with changes not saved: they go to a backup, and the terminal is
// restored after it returns.
void on_termination(int) {
    if (running) back_up_unsaved_work(running->doc, running->settings);
}

// Quitting at the size message keeps unsaved changes as a signal does, and
// says where; when they cannot be kept, only a second quit leaves them.
platform::SizeQuit on_size_quit(bool again) {
    if (!running || !running->doc.data_edited) return {true, 0, ""};
    if (again) return {true, 1, "tavo: the unsaved changes were not kept"};
    const Backup kept = back_up_unsaved_work(running->doc, running->settings);
    if (!kept.path.empty()) return {true, 1, "tavo: unsaved changes kept in " + kept.path};
    return {false, 1,
            "Unsaved changes cannot be kept (" +
                (kept.step == BackedUp::off ? std::string("backups are off") : describe(kept)) +
                ")"};
}

// The terminal console, installed for the life of the object.
class Terminal {
  public:
    bool open(std::string& why) {
        console_ = platform::TerminalConsole::open(&why);
        if (console_) platform::set_console(console_.get());
        return console_ != nullptr;
    }
    ~Terminal() {
        if (console_) platform::set_console(nullptr);
    }

  private:
    std::unique_ptr<platform::TerminalConsole> console_;
};

} // namespace

int tavo_main(int argc, char** argv, ProgramState& state) {
    if (int status = 0; answer_gnu_option(argc, argv, stdout, status)) return status;
    Terminal terminal;
    if (!platform::has_console()) {
        std::string why;
        if (!terminal.open(why)) {
            std::fprintf(stderr, "tavo: %s\n", why.empty() ? "no terminal to run in" : why.c_str());
            return 1;
        }
    }
    running = &state;
    platform::set_termination_hook(on_termination);
    platform::set_size_quit_hook(on_size_quit);
    int status;
    {
        ProgramObjects objects(state.settings);
        status = program_main(argc, argv, state.doc, state.settings);
    }
    platform::set_size_quit_hook(nullptr);
    platform::set_termination_hook(nullptr);
    running = nullptr;
    return status;
}
