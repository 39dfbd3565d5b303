// The GNU-style options of the three programs: answered on the standard
// output without a terminal, in any session.
#include "e2e/session.h"
#include "support/programs/child.h"
#include "support/programs/radio_sim.h"

namespace e2e {
namespace {

// One call of a program with a single option, and what its output must start with.
struct Asked {
    std::string exe;
    std::string option;
    std::string starts; // how the answer begins
};

// setsid leaves the program without a controlling terminal: one that tried
// to take it would fail.
std::pair<std::optional<int>, std::string> answer(const Asked& a) {
    // With -w setsid waits for the program and passes on its exit status, so the status checked is
    // the program's own.
    Child c({"/usr/bin/setsid", "-w", a.exe, a.option}, {});
    std::optional<int> status = c.finish();
    return {status, c.output()};
}

TEST(CommandLine, VersionAndHelpAnswerOnTheStandardOutput) {
    std::vector<Asked> asked = {
        {tavo_exe(), "--version", "tavo 2.12\n"},
        {TAVO_E2E_RQ540, "--version", "rq540 2.12\n"},
        {tavo_exe(), "--help", "Usage: tavo [DATAFILE] [-c1|-c2] [-l1|-l2] [-m]"},
        {TAVO_E2E_RQ540, "--help", "usage: rq540 COMMAND"},
    };
    if (!radio_sim_exe().empty()) {
        asked.push_back({radio_sim_exe(), "--version", "radio-sim 2.12\n"});
        asked.push_back({radio_sim_exe(), "--help", "usage: radio-sim --send FILE"});
    }
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.exe + " " + a.option);
        const auto [status, out] = answer(a);
        // The status is an optional, and an empty one does not equal 0, so a program that gave no
        // status fails here too.
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(out.starts_with(a.starts)) << out;
        // The version line must be the whole output, while a help text is only held to its
        // beginning.
        if (a.option == "--version") {
            EXPECT_EQ(out, a.starts);
        }
    }
}

TEST(CommandLine, TavoHelpHasTheUsageBoxOptionsTheEnvironmentAndTheFiles) {
    // The empty third field plays no part, as answer() uses only the program and the option.
    const auto [status, out] = answer({tavo_exe(), "--help", ""});
    EXPECT_EQ(status, 0);
    for (const char* part : {"-c1, -c2", "-l1, -l2", "-m ", "-h, -?", "DATAFILE", "TAVO_COM1",
                             "TAVO_LPT1", "TAVO_BACKUPS", "XDG_DATA_HOME", "ESCDELAY", "TAVO.CFG",
                             "TAVO.HLP", "backups", "Exit status", "--screen-reader",
                             "TAVO_SCREEN_READER"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
}

// Unlike --help, -h is answered on the full screen, so this test needs a Session with a terminal
// instead of answer().
TEST(CommandLine, TheDosOptionStillShowsTheUsageBox) {
    Launch l;
    l.args = {"-h"};
    Session s(l);
    ASSERT_TRUE(s.wait_text("-? or -h : GETS THIS MESSAGE"));
    EXPECT_TRUE(s.wait_text("PRESS ANY KEY"));
}

} // namespace
} // namespace e2e
