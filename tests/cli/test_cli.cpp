/*
 * Runs the rq540 command line with mistaken arguments and with requests for help, and compares
 * exit status, standard error and standard output with what is expected. The expected text comes
 * from tables in the tests or, for checks meant to follow the tool as it grows, from
 * command_table(). The last tests search the tool's help as plain text, so phrases such as "With
 * --json,", " write JSON" and "Exit status:" are anchors: rewording the help can fail them
 * although the commands behave as before.
 */
#include "cli/command_table.h"
#include "cli_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using test::channel;
using test::slurp;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Adds nothing to CliTest, which supplies run(), make_file() and no_radio. GoogleTest builds a new
// fixture object for each test, so members set in one test don't reach the next.
class CommandLine : public test::CliTest {};

TEST_F(CommandLine, StatusAndMessageOfEachMistake) {
    make_file("plan.ch", {0, 0.0, {channel(146.52, 146.52)}});
    std::string short_file = slurp("plan.ch");
    // 40 bytes is less than the 70-byte image a data file must hold, so export-csv has to refuse
    // short.ch for its length.
    short_file.resize(40);
    test::spit("short.ch", short_file);
    test::spit("in.csv", "Frequency\n146.52\n");
    test::spit("both.csv", "Frequency\n146.52\n440.0\n");
    // An option's value can look like an operand: in "-d plan.ch plan.ch" the first name is the
    // directory and the second the data file. The case therefore gets past the usage checks and
    // fails as a file error.
    const struct {
        std::vector<std::string> args;
        int status;
        // Matched as a substring of standard error, so a row can give just the part that
        // identifies the mistake.
        const char* message;
    } cases[] = {
        {{}, exit_usage, "usage: rq540 COMMAND"},
        {{"erase"}, exit_usage, "rq540: unknown command erase"},
        {{"show"}, exit_usage, "rq540 show: no data file given"},
        {{"export-csv", "plan.ch", "plan.ch"},
         exit_usage,
         "rq540 export-csv: give one data file, or -d DIR and data files"},
        {{"export-csv", "--force", "plan.ch"},
         exit_usage,
         "rq540 export-csv: --force goes with -d"},
        {{"export-csv", "-d", "plan.ch", "plan.ch"},
         exit_file,
         "rq540 export-csv: plan.ch is not a directory"},
        {{"export-csv", "-d", "csv/", "plan.ch"},
         exit_file,
         "rq540 export-csv: csv/ does not exist: make it first"},
        {{"diff", "--against", "plan.ch"},
         exit_usage,
         "rq540 diff: give --against PLAN.ch and data files"},
        {{"diff", "--against", "plan.ch", "--port", "/dev/x", "plan.ch"},
         exit_usage,
         "rq540 diff: give --port or --against, not both"},
        {{"diff", "--against", "plan.ch", "--wait", "3", "plan.ch"},
         exit_usage,
         "rq540 diff: --wait goes with --port"},
        {{"show", "--verbose", "plan.ch"}, exit_usage, "rq540 show: unknown option --verbose"},
        {{"show", "missing.ch"}, exit_file, "rq540 show: missing.ch does not exist"},
        {{"export-csv", "short.ch"},
         exit_file,
         "rq540 export-csv: short.ch is too short to hold the radio's 70-byte image"},
        {{"check"}, exit_usage, "rq540 check: no data file given"},
        {{"import-csv", "in.csv", "plan.ch"},
         exit_file,
         "rq540 import-csv: plan.ch exists; give --force to replace it"},
        {{"import-csv", "both.csv", "new.ch"},
         exit_faults,
         "both.csv: the frequencies do not lie in one band: line 2 in VHF (134.0 to 174.0 MHz), "
         "line 3 in UHF (400.0 to 512.0 MHz); give --band vhf or --band uhf"},
        {{"import-csv", "in.csv", "new.ch", "--first", "-1"},
         exit_usage,
         "rq540 import-csv: --first is a whole number from 0, not -1"},
        {{"import-csv", "in.csv", "new.ch", "--band", "hf"},
         exit_usage,
         "rq540 import-csv: --band is vhf or uhf, not hf"},
        {{"import-csv", "none.csv", "new.ch", "--band", "uhf"},
         exit_file,
         "rq540 import-csv: none.csv does not exist; nothing written"},
        {{"read", "-o", "got.ch"}, exit_usage, "rq540 read: give --port DEV and -o FILE.ch"},
        {{"read", "--port", "/dev/x", "-o", "plan.ch"},
         exit_file,
         "rq540 read: plan.ch exists; give --force to replace it"},
        {{"read", "--port", "/dev/x", "-o", "got.ch", "--split", "150"},
         exit_usage,
         "rq540 read: --split is a number of MHz from -99.9 to 99.9"},
        {{"read", "--port"}, exit_usage, "rq540 read: --port needs a value"},
        {{"write", "plan.ch"}, exit_usage, "rq540 write: give --port DEV and one data file"},
        {{"write", "--port", "/dev/x", "missing.ch"},
         exit_file,
         "rq540 write: missing.ch does not exist"},
        {{"write", "--port", "/dev/x", "--wait", "5", "plan.ch"},
         exit_usage,
         "rq540 write: --wait goes with --verify"},
        {{"write", "--port", "/dev/x", "--verify", "--wait", "soon", "plan.ch"},
         exit_usage,
         "rq540 write: --wait is a number of seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const test::Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // The complaint belongs on standard error alone, so a script that captures standard output
        // gets no stray text.
        EXPECT_EQ(r.out, "");
    }
    // Several rows name /dev/x together with another mistake. Checking once after the loop covers
    // them all: each mistake must be found before a device is opened.
    EXPECT_EQ(no_radio.opened_device(), "");
}

TEST_F(CommandLine, HelpForTheToolAndEachCommand) {
    const struct {
        std::vector<std::string> args;
        // A prefix of the help. With "\n" at its end it fixes the whole first line; without it, as
        // for import-csv and read, more may follow on that line.
        const char* first_line;
    } cases[] = {
        {{"--help"}, "usage: rq540 COMMAND [ARGUMENTS]\n"},
        {{"show", "--help"}, "usage: rq540 show [--json] FILE.ch...\n"},
        {{"check", "-h"}, "usage: rq540 check [--json] FILE.ch...\n"},
        {{"export-csv", "--help"}, "usage: rq540 export-csv FILE.ch\n"},
        {{"import-csv", "--help"}, "usage: rq540 import-csv IN.csv FILE.ch"},
        {{"read", "--help"}, "usage: rq540 read --port DEV -o FILE.ch"},
        {{"write", "--help"}, "usage: rq540 write --port DEV [--radio TAG] [--force] FILE.ch\n"},
        {{"diff", "--help"}, "usage: rq540 diff [--json] A.ch B.ch\n"},
        {{"probe", "--help"}, "usage: rq540 probe --port DEV [--loopback] [--json]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        const test::Result r = run(c.args);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_THAT(r.out, StartsWith(c.first_line));
        EXPECT_THAT(r.out, HasSubstr("Exit status"));
    }
}

// Every line of the tool's help and of each command's fits a terminal of 80
// columns without wrapping.
TEST_F(CommandLine, EveryHelpLineFitsEightyColumns) {
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    // Taking the names from the table brings a newly added command under the width check with no
    // change here.
    for (const Command& command : command_table())
        helps.push_back({std::string(command.name), "--help"});
    for (const auto& args : helps) {
        SCOPED_TRACE(args[0]);
        std::istringstream text(run(args).out);
        // The limit is 79, one below the 80 columns, which leaves the last column free. size()
        // counts bytes, so a character outside ASCII would count more than once.
        for (std::string line; std::getline(text, line);)
            EXPECT_LE(line.size(), 79u) << line;
    }
}

// The tool's help names, in its sentence on --json, each command that takes
// it and no other.
TEST_F(CommandLine, TheToolsHelpNamesEachCommandThatTakesJson) {
    const std::string help = run({"--help"}).out;
    const auto from = help.find("With --json,");
    ASSERT_NE(from, std::string::npos);
    // The cut falls before " write JSON", which keeps the verb "write" from being taken for the
    // command of that name.
    std::string sentence = help.substr(from, help.find(" write JSON", from) - from);
    // The sentence may wrap between names; with line breaks turned into spaces, a name at the
    // start or end of a line still has the space the search below looks for.
    std::replace(sentence.begin(), sentence.end(), '\n', ' ');
    for (const Command& command : command_table()) {
        const std::string name(command.name);
        SCOPED_TRACE(name);
        // With --help last, a command that knows --json prints its help and succeeds without
        // needing a file or a radio. One that doesn't is expected to refuse the option, giving
        // another status.
        const bool takes_json = run({name, "--json", "--help"}).status == exit_ok;
        // The space in front and the delimiter behind match whole words only: "--check" does not
        // count as the command check. The last name ends the cut sentence, so ends_with() covers
        // it.
        const bool named = sentence.find(" " + name + ",") != std::string::npos ||
                           sentence.find(" " + name + " ") != std::string::npos ||
                           sentence.ends_with(" " + name);
        // Equality tests both directions: a command missing from the sentence fails, and so does
        // one named there that refuses --json.
        EXPECT_EQ(named, takes_json) << sentence;
    }
}

// A script writer reads the statuses in the tool's help: each command whose
// own help gives it a status of its own is named at that status there.
TEST_F(CommandLine, TheToolsExitStatusesNameEachCommandsOwn) {
    const std::string help = run({"--help"}).out;
    // Starting at the heading keeps a command's mention earlier in the help from counting. Without
    // the heading, find() gives npos and substr() throws, which fails the test.
    const std::string statuses = help.substr(help.find("Exit status:"));
    const struct {
        const char* command;
        // The line break and two spaces tie the digit to the start of an entry, so a number inside
        // a description isn't taken for a status.
        const char* status_line;
        const char* next_line; // none: the last status
    } cases[] = {
        {"log --check", "\n  1  ", "\n  2  "},
        {"probe", "\n  4  ", nullptr},
        {"doctor", "\n  4  ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto from = statuses.find(c.status_line);
        ASSERT_NE(from, std::string::npos);
        // Status 1's entry runs up to the line for status 2. For the last status `to` is npos, and
        // the length npos - from is more than what remains, so substr() takes everything to the
        // end.
        const auto to = c.next_line ? statuses.find(c.next_line, from + 1) : std::string::npos;
        // Line breaks are kept here, so "log --check" must stand unbroken on one line of the help.
        EXPECT_THAT(statuses.substr(from, to - from), HasSubstr(c.command));
    }
}

} // namespace
