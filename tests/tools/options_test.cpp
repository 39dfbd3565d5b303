// radio-sim's command line: what each one sets, and the message for each
// mistake (the program prints it after "radio-sim: ", then its usage).
#include "radio-sim/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace radio_sim {
namespace {

// Calls parse the way main would, with the program's name at index 0. Unlike main's, this argv has
// no null pointer after its last entry, so parse has to stop by the count.
Parsed parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "radio-sim");
    std::vector<const char*> argv;
    // The pointers go into the strings of args, so the name must be inserted before they are
    // taken.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return parse(int(argv.size()), argv.data());
}

// A case holds a predicate instead of a whole Options, so it names just the fields its command
// line is about.
TEST(RadioSimOptions, EachSoundCommandLineSetsWhatItSays) {
    const struct {
        std::vector<std::string> args;
        std::function<bool(const Options&)> holds;
    } cases[] = {
        {{"--send", "radio.ch"},
         [](const Options& o) {
             // This case also pins the defaults. silent_after is 70, the length of an image, so by
             // default no byte of it is held back.
             return o.mode == Options::send && o.file == "radio.ch" && !o.delay_s && !o.timeout_s &&
                    o.jitter_ms == 5 && o.radios == 1 && o.faulty == 0 && !o.faults.bad_sum &&
                    o.faults.silent_after == 70 && !o.faults.change_byte;
         }},
        {{"--receive", "got.ch", "--raw", "--split", "-2.5", "--jitter", "19.5"},
         [](const Options& o) {
             // A split may be negative, which a delay may not, and a jitter may have a fraction.
             return o.mode == Options::receive && o.file == "got.ch" && o.raw && o.split == -2.5 &&
                    o.jitter_ms == 19.5 && !o.send_back;
         }},
        {{"--receive", "got.ch", "--send-back", "--delay", "0", "--before", "own.ch",
          "--before-delay", "1.5"},
         [](const Options& o) {
             // A delay of 0 is not the same as none: with 0 the image goes back at once, without a
             // delay radio-sim waits to be told.
             return o.send_back && o.delay_s == 0.0 && o.before == "own.ch" && o.before_s == 1.5;
         }},
        {{"--send", "f", "--bad-sum", "--silent-after", "0", "--change-byte", "68"},
         [](const Options& o) {
             // Both ends of the ranges: silence may begin before the first byte, and 68 is the
             // last byte that can be changed, since 69 holds the sum.
             return o.faults.bad_sum && o.faults.silent_after == 0 && o.faults.change_byte == 68u;
         }},
        {{"--send", "f", "--radios", "1000", "--faulty", "1000", "--link", "/tmp/radio.tty"},
         [](const Options& o) {
             // The highest count is allowed, and the faulty radio may be the last one.
             return o.radios == 1000 && o.faulty == 1000 && o.link == "/tmp/radio.tty";
         }},
        {{"--echo"}, [](const Options& o) { return o.mode == Options::echo; }},
        {{"--replay", "read.wire", "--delay", "2"},
         [](const Options& o) {
             return o.mode == Options::replay && o.file == "read.wire" && o.delay_s == 2.0;
         }},
        // A later value wins: a script's own time-out overrides one given before it.
        {{"--timeout", "60", "--send", "f", "--timeout", "20"},
         [](const Options& o) { return o.timeout_s == 20.0; }},
        {{"--send", "a", "--receive", "b"},
         [](const Options& o) { return o.mode == Options::receive && o.file == "b"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed p = parsed(c.args);
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(p.answer, Answer::run);
        EXPECT_TRUE(c.holds(p.options));
    }
}

// In the last case --send-back without --receive would be a mistake by itself, but arguments are
// checked against each other only after the reading, which --help ends before it reaches --bogus.
TEST(RadioSimOptions, HelpAndVersionAnswerWhateverFollows) {
    const struct {
        std::vector<std::string> args;
        Answer answer;
    } cases[] = {
        {{"--help"}, Answer::help},
        {{"-h"}, Answer::help},
        {{"--version"}, Answer::version},
        {{"--send-back", "--help", "--bogus"}, Answer::help},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed p = parsed(c.args);
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(p.answer, c.answer);
    }
}

// Two kinds of mistake are told apart. A missing, empty or malformed value is named as soon as it
// is read; a missing mode or options that do not go together are found once all arguments are in.
// So --radios 2 and --faulty 3 each pass their own range of 1 to 1000 and are refused only when
// compared.
TEST(RadioSimOptions, EachMistakeIsNamed) {
    const struct {
        std::vector<std::string> args;
        // A number has to take up the whole value, so 5MHz is refused, and 1e400 is refused like
        // inf because it is too large for a double. Control bytes from the command line are
        // escaped in the message: the bell in "1\a" is shown as \x07.
        std::string error;
    } cases[] = {
        {{}, "say --send FILE, --receive FILE, --replay FILE or --echo"},
        {{"--raw", "--bad-sum"}, "say --send FILE, --receive FILE, --replay FILE or --echo"},
        {{"--send"}, "--send needs a value"},
        {{"--receive", ""}, "--receive is empty"},
        {{"--echo", "--link"}, "--link needs a value"},
        {{"--send", "f", "--delay", "-1"}, "--delay wants seconds, not -1"},
        {{"--echo", "--timeout", "inf"}, "--timeout wants seconds, not inf"},
        {{"--echo", "--timeout", "1e400"}, "--timeout wants seconds, not 1e400"},
        {{"--send", "f", "--delay", "1\a"}, "--delay wants seconds, not 1\\x07"},
        {{"--receive", "f", "--split", "5MHz"}, "--split wants MHz, not 5MHz"},
        {{"--receive", "f", "--jitter", "20"}, "--jitter wants 0 to 19 ms, not 20"},
        {{"--receive", "f", "--jitter", "-0.5"}, "--jitter wants 0 to 19 ms, not -0.5"},
        {{"--send", "f", "--silent-after", "70"},
         "--silent-after wants a whole number from 0 to 69, not 70"},
        {{"--send", "f", "--change-byte", "69"},
         "--change-byte wants a whole number from 0 to 68, not 69"},
        {{"--send", "f", "--radios", "2.5"},
         "--radios wants a whole number from 1 to 1000, not 2.5"},
        {{"--send", "f", "--faulty", "0"}, "--faulty wants a whole number from 1 to 1000, not 0"},
        {{"--send", "f", "--radios", "1001"},
         "--radios wants a whole number from 1 to 1000, not 1001"},
        {{"--send", "f", "--send-back"}, "--send-back goes with --receive"},
        {{"--echo", "--before", "own.ch"}, "--before goes with --receive"},
        {{"--send", "f", "--before-delay", "1"}, "--before goes with --receive"},
        {{"--receive", "f", "--before-delay", "1"}, "--before-delay goes with --before FILE"},
        {{"--send", "f", "--radios", "2", "--faulty", "3"}, "--faulty names a radio past --radios"},
        {{"--send", "f", "--x\x1b[2J"}, "unknown argument --x\\x1b[2J"},
        // The first mistake stops the reading: what follows it is not looked at.
        {{"--send", "f", "--bogus", "--help"}, "unknown argument --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed p = parsed(c.args);
        EXPECT_EQ(p.error, c.error);
        // The answer stays run beside an error, so a caller has to look at error first.
        EXPECT_EQ(p.answer, Answer::run);
    }
}

} // namespace
} // namespace radio_sim
