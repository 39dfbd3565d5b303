// rq540's bash completion as bash runs it: the script `rq540 --completion
// bash` writes, sourced, then called with the words of a command line up to
// the cursor, in a directory of a data file, a CSV, a record of the line, a
// file of another kind and a folder.
#include "cli/command_table.h"
#include "cli_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Words = std::vector<std::string>;

Words sorted(Words words) {
    std::sort(words.begin(), words.end());
    return words;
}

class Completion : public test::CliTest {
  protected:
    Completion() {
        const test::Result written = run({"--completion", "bash"});
        EXPECT_EQ(written.status, exit_ok);
        EXPECT_EQ(written.err, "");
        test::spit(dir.file("completion.bash"), written.out);
        std::filesystem::create_directory(dir.file("sub"));
        for (const char* name : {"radio1.ch", "plan.csv", "line.wire", "notes.txt", "-x.ch"})
            test::spit(dir.file(name), "");
    }

    // What the completion offers for `words`, the last being the word at
    // the cursor; sorted.
    Words offered(const Words& words) {
        std::string command = "bash --norc --noprofile -c '"
                              "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                              "_rq540; printf \"%s\\n\" \"${COMPREPLY[@]}\"' _ completion.bash";
        for (const std::string& word : words)
            command += " '" + word + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {"popen failed"};
        std::string out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
        Words lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return sorted(lines);
    }

    // A command's options as the completion should offer them.
    static Words options_of(const Command& command) {
        Words options{"--help"};
        for (const Option& option : command.options)
            options.emplace_back(option.name);
        return sorted(options);
    }
};

TEST_F(Completion, OffersEveryCommandOfTheTableWhichTheUsageTextLists) {
    const std::string usage = run({"--help"}).out;
    Words commands{"--help", "--version"};
    for (const Command& command : command_table()) {
        EXPECT_THAT(usage, HasSubstr("\n  " + std::string(command.name) + " "));
        commands.emplace_back(command.name);
    }
    EXPECT_THAT(offered({"rq540", ""}), ElementsAreArray(sorted(commands)));
    EXPECT_THAT(offered({"rq540", "re"}), ElementsAreArray({"read", "receipt"}));
}

// Each command's options, among them every option its own usage lines
// (its help up to the first blank line) give.
TEST_F(Completion, OffersEachCommandsOptions) {
    const std::regex option_in_usage("(^|[[ ])(--?[a-z][a-z-]*)");
    for (const Command& command : command_table()) {
        const std::string name(command.name);
        SCOPED_TRACE(name);
        const Words options = offered({"rq540", name, "-"});
        EXPECT_THAT(options, ElementsAreArray(options_of(command)));
        const std::string help = run({name, "--help"}).out;
        const std::string usage = help.substr(0, help.find("\n\n"));
        for (std::sregex_iterator it(usage.begin(), usage.end(), option_in_usage), end; it != end;
             ++it)
            EXPECT_THAT(options, Contains((*it)[2].str()));
    }
    EXPECT_THAT(offered({"rq540", "write", "--v"}), ElementsAreArray({"--verify"}));
}

TEST_F(Completion, OffersWhatTheWordAtTheCursorNames) {
    const struct {
        Words words;
        Words offered;
    } cases[] = {
        {{"rq540", "show", ""}, {"-x.ch", "radio1.ch", "sub"}},
        {{"rq540", "diff", "radio1.ch", "r"}, {"radio1.ch"}},
        {{"rq540", "diff", "--against", ""}, {"-x.ch", "radio1.ch", "sub"}},
        {{"rq540", "read", "-o", ""}, {"-x.ch", "radio1.ch", "sub"}},
        // import-csv reads a CSV, then writes a data file; an option's value
        // is no operand.
        {{"rq540", "import-csv", ""}, {"plan.csv", "sub"}},
        {{"rq540", "import-csv", "--band", "uhf", "plan.csv", ""}, {"-x.ch", "radio1.ch", "sub"}},
        {{"rq540", "import-csv", "--first", "3", ""}, {"plan.csv", "sub"}},
        {{"rq540", "import-csv", "--band", "u"}, {"uhf"}},
        // "--band=uhf" as bash splits it.
        {{"rq540", "import-csv", "--band", "=", "u"}, {"uhf"}},
        {{"rq540", "import-csv", "--band", "=", "uhf", ""}, {"plan.csv", "sub"}},
        {{"rq540", "fleet", "radio1.ch", "--roster", ""}, {"plan.csv", "sub"}},
        {{"rq540", "wire", ""}, {"line.wire", "sub"}},
        {{"rq540", "export-csv", "-d", ""}, {"sub"}},
        {{"rq540", "doctor", "--root", "s"}, {"sub"}},
        // After "--" a word starting with a dash is a file.
        {{"rq540", "show", "--", "-"}, {"-x.ch"}},
        // A number, a tag or a date: nothing to offer.
        {{"rq540", "read", "--split", ""}, {}},
        {{"rq540", "diff", "--radio", ""}, {}},
        {{"rq540", "log", "--since", ""}, {}},
        {{"rq540", "nosuch", ""}, {}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.words)
            line += "[" + word + "]";
        SCOPED_TRACE(line);
        EXPECT_THAT(offered(c.words), ElementsAreArray(c.offered));
    }
}

// Where the operand names nothing to offer (receipt's tag) or there is none
// (read writes only -o's file), the options are offered.
TEST_F(Completion, OffersTheOptionsWhereTheOperandNamesNoFile) {
    for (const char* name : {"receipt", "read", "probe"}) {
        SCOPED_TRACE(name);
        const auto command = std::find_if(command_table().begin(), command_table().end(),
                                          [&](const Command& c) { return c.name == name; });
        ASSERT_NE(command, command_table().end());
        EXPECT_THAT(offered({"rq540", name, ""}), ElementsAreArray(options_of(*command)));
    }
}

// Every option naming a device offers the serial devices under /dev, and
// nothing else there.
TEST_F(Completion, OffersTheSerialDevicesAfterPort) {
    EXPECT_THAT(offered({"rq540", "probe", "--port", "/dev/n"}), ElementsAreArray(Words{}));
    Words devices;
    for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
        const std::string name = entry.path().filename().string();
        for (const char* serial : {"ttyUSB", "ttyACM", "ttyS"})
            if (name.starts_with(serial)) devices.push_back(entry.path().string());
    }
    if (devices.empty()) GTEST_SKIP() << "no serial device under /dev";
    for (const Command& command : command_table())
        for (const Option& option : command.options)
            if (option.value == Kind::device) {
                SCOPED_TRACE(command.name);
                const std::string name(command.name), port(option.name);
                EXPECT_THAT(offered({"rq540", name, port, "/dev/tty"}),
                            ElementsAreArray(sorted(devices)));
                EXPECT_THAT(offered({"rq540", name, port, "=", "/dev/tty"}),
                            ElementsAreArray(sorted(devices)));
            }
}

TEST_F(Completion, TakesBashAlone) {
    for (const Words& args : {Words{"--completion"}, Words{"--completion", "zsh"},
                              Words{"--completion", "bash", "bash"}}) {
        const test::Result r = run(args);
        EXPECT_EQ(r.status, exit_usage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "rq540: --completion takes bash alone\n");
    }
}

} // namespace
