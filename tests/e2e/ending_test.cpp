// Leaving the program: EXIT with and without changes, and being ended by a
// signal, each leaving the terminal as it found it.
#include "e2e/session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

const std::string ch2 = "        CH-2    146.52000     off    off      146.52000     off    off";

testing::AssertionResult edit_ch2(Session& s) {
    s.keys({"Down"});
    s.type("146.52");
    s.keys({"Enter"});
    return s.wait_row(14, ch2);
}

testing::AssertionResult choose_exit(Session& s) {
    s.keys({"M-f"});
    if (auto r = s.wait_row(24, "  Load screen data from disk"); !r) return r;
    s.keys({"e"});
    return testing::AssertionSuccess();
}

TEST(Ending, ExitAsksFirstWhenTheDataChanged) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    ASSERT_TRUE(edit_ch2(s));
    ASSERT_TRUE(choose_exit(s));
    ASSERT_TRUE(s.wait_text("DATA CHANGED,"));
    EXPECT_TRUE(s.wait_text("QUIT WITHOUT SAVING?"));
    s.keys({"n"});
    ASSERT_TRUE(s.wait_gone("QUIT WITHOUT SAVING?"));
    EXPECT_EQ(s.row(14), ch2);
    ASSERT_TRUE(choose_exit(s));
    ASSERT_TRUE(s.wait_text("QUIT WITHOUT SAVING?"));
    s.keys({"y"});
    EXPECT_EQ(s.exit_status(), 0);
}

struct Ending {
    const char* how;
    int signal;  // 0: FILES, EXIT
    bool edited; // CH-2 changed and left unsaved
    int status;
    int unsaved_backups; // the changes kept when the program is told to end
};

TEST(Ending, ExitSignalsAndACrashRestoreTheTerminal) {
    const Ending endings[] = {
        {"EXIT", 0, false, 0, 0},
        {"SIGTERM", SIGTERM, true, 128 + SIGTERM, 1},
        {"SIGHUP", SIGHUP, true, 128 + SIGHUP, 1},
        {"SIGHUP with nothing changed", SIGHUP, false, 128 + SIGHUP, 0},
        {"SIGINT", SIGINT, true, 128 + SIGINT, 1},
        // A crash writes nothing more: only the terminal is put back.
        {"SIGSEGV", SIGSEGV, true, 128 + SIGSEGV, 0},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        Session s;
        ASSERT_TRUE(s.to_main_screen());
        ASSERT_EQ(s.pane("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1");
        if (e.signal) {
            // An open menu, and perhaps unsaved changes, when the signal comes.
            if (e.edited) {
                ASSERT_TRUE(edit_ch2(s));
            }
            s.keys({"F10"});
            ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
            const int pid = s.tavo_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid, e.signal), 0);
        } else {
            ASSERT_TRUE(choose_exit(s));
        }
        EXPECT_EQ(s.exit_status(), e.status);
        EXPECT_EQ(s.stty_after(), s.stty_before());
        EXPECT_FALSE(s.stty_before().empty());
        EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} "
                         "#{mouse_button_flag} #{mouse_standard_flag} #{cursor_flag}"),
                  "0 0 0 0 0 1");
        EXPECT_TRUE(s.wait_gone("TAVO for RQ-540"));
        const fs::path backups = s.root() / "home/.local/share/tavo/backups";
        int unsaved = 0;
        std::error_code ignored;
        for (const auto& f : fs::directory_iterator(backups, ignored)) {
            if (!f.path().filename().string().ends_with("-unsaved.ch")) continue;
            ++unsaved;
            // A data file whose CH-2 receives on 146.52 MHz, as edited.
            const std::string kept = read_file(f.path()).value_or("");
            ASSERT_EQ(kept.size(), 78u);
            EXPECT_EQ(kept.substr(16, 3), "\x14\x65\x20");
        }
        EXPECT_EQ(unsaved, e.unsaved_backups);
    }
}

// A print command that never ends holds the program only until it is told
// to end; the unsaved changes are still kept.
TEST(Ending, SigtermEndsAWaitForAPrintCommandThatNeverEnds) {
    Launch launch;
    launch.env = {"TAVO_LPT1=|sleep 1000"};
    Session s(launch);
    ASSERT_TRUE(s.to_main_screen());
    ASSERT_TRUE(edit_ch2(s));
    s.keys({"M-f"});
    ASSERT_TRUE(s.wait_row(24, "  Load screen data from disk"));
    s.keys({"p"});
    ASSERT_TRUE(s.wait_text("SET UP PRINTER"));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_text("PRINTING ... PLEASE WAIT"));
    const int pid = s.tavo_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(s.exit_status(), 128 + SIGTERM);
    EXPECT_EQ(s.stty_after(), s.stty_before());
    EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag}"), "0 0");
    int unsaved = 0;
    std::error_code ignored;
    for (const auto& f :
         fs::directory_iterator(s.root() / "home/.local/share/tavo/backups", ignored))
        unsaved += f.path().filename().string().ends_with("-unsaved.ch");
    EXPECT_EQ(unsaved, 1);
}

TEST(Ending, CtrlZHandsTheTerminalBackAndFgTakesItAgain) {
    Launch launch;
    launch.shell = true;
    Session s(launch);
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return !rows[0].empty(); }, "the prompt"));
    s.type(tavo_exe());
    s.keys({"Enter"});
    ASSERT_TRUE(s.to_main_screen());
    ASSERT_TRUE(edit_ch2(s));

    s.keys({"C-z"});
    ASSERT_TRUE(s.wait_text("Stopped"));
    EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag} #{cursor_flag}"),
              "0 0 0 1");
    const fs::path during = s.root() / "stty.during";
    s.type("stty -g > '" + during.string() + "'");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_file(during));
    EXPECT_EQ(read_file(during), s.stty_before());

    s.type("fg");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_row(14, ch2));
    EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1");
    // Keys work again after the terminal is taken back.
    ASSERT_TRUE(choose_exit(s));
    ASSERT_TRUE(s.wait_text("QUIT WITHOUT SAVING?"));
    s.keys({"y"});
    ASSERT_TRUE(s.wait_gone("TAVO for RQ-540"));
}

// A process as /proc shows it: its state ('T' stopped, 'S' or 'R' running),
// and whether its group is the terminal's foreground group.
struct ProcessState {
    char state = '?';
    bool foreground = false;
};

ProcessState process_state(int pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return {};
    std::istringstream fields(stat.substr(paren + 2));
    char state = '?';
    long ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
    return {state, pgrp == tpgid};
}

// Stops and continues in quick succession, as another tool or a user's
// `kill -CONT` on a job the shell has put in the background sends them:
// whenever the program is left stopped, the terminal is the shell's again.
TEST(Ending, BurstsOfStopAndContinueNeverLeaveTheTerminalTakenWhileStopped) {
    Launch launch;
    launch.shell = true;
    Session s(launch);
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return !rows[0].empty(); }, "the prompt"));
    s.type(tavo_exe());
    s.keys({"Enter"});
    ASSERT_TRUE(s.to_main_screen());
    // The program is the interactive shell's one child.
    const std::string shell = s.pane("#{pane_pid}");
    const int pid = std::atoi(
        read_file("/proc/" + shell + "/task/" + shell + "/children").value_or("0").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
              fs::weakly_canonical(tavo_exe()));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < 20; ++i) {
            ::kill(pid, SIGTSTP);
            std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
            ::kill(pid, SIGCONT);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const ProcessState now = process_state(pid);
        const std::string modes = s.pane("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}");
        if (now.state == 'T') {
            EXPECT_EQ(modes, "0 0 0");
            s.type("fg");
            s.keys({"Enter"});
        } else {
            EXPECT_TRUE(now.foreground) << "running in the background";
            EXPECT_EQ(modes, "1 1 1");
        }
        ASSERT_TRUE(s.wait_text("TAVO for RQ-540"));
        ASSERT_TRUE(
            poll_until([&] { return process_state(pid).state != 'T'; }, std::chrono::seconds(3)));
    }
    ASSERT_TRUE(choose_exit(s));
    ASSERT_TRUE(s.wait_gone("TAVO for RQ-540"));
}

} // namespace
} // namespace e2e
