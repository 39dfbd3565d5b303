/*
 * Prints the general help: a fixed head, one block of lines for each command in the command table,
 * a sentence on --json, and a fixed tail. write_usage walks the table for the summaries, and
 * json_sentence walks it again for the commands that declare --json, so the help follows the table
 * without a change here. Only the --json sentence is wrapped by code, because its length depends
 * on the table.
 */
#include "cli/usage.h"

#include "cli/command_table.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* head =
    "usage: rq540 COMMAND [ARGUMENTS]\n"
    "\n"
    "The RQ-540's data files and the radio itself from the command line, without\n"
    "the full screen of tavo.\n"
    "\n";

constexpr const char* tail =
    "rq540 COMMAND --help tells more about each command; rq540 --version gives\n"
    "the version.\n"
    "\n"
    "Exit status:\n"
    "  0  success (check: every file is sound; diff: the same plan)\n"
    "  1  check found a fault, diff or write --verify a difference, a radio of\n"
    "     write --repeat failed, import-csv refused the CSV, or log --check\n"
    "     found a record that does not fit\n"
    "  2  usage error\n"
    "  3  a file could not be read or written, or exists without --force, or\n"
    "     the ledger could not be written or read\n"
    "  4  a transfer failed: the port, the lead or the radio; probe or doctor\n"
    "     found no port that would serve one\n";

// Where the summaries begin, past the longest arguments.
constexpr size_t summary_column = 36;
// The width of the sentences.
constexpr size_t text_width = 75;

// `text` in lines of at most text_width, broken between words.
std::string wrapped(const std::string& text) {
    std::string lines, line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The 1 is the blank before the word: a line of 70 takes a word of 4 (75) but not one of 5
        // (76). A word longer than text_width gets a line of its own, unbroken.
        if (!line.empty() && line.size() + 1 + word.size() > text_width) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines + line + "\n";
}

// Which commands take --json.
std::string json_sentence() {
    std::vector<std::string_view> names;
    for (const Command& command : command_table())
        if (std::any_of(command.options.begin(), command.options.end(),
                        [](const Option& option) { return option.name == "--json"; }))
            names.push_back(command.name);
    std::string sentence = "With --json,";
    // Three names a, b and c come out as "a, b and c"; a single name only gets its leading blank.
    for (size_t i = 0; i < names.size(); ++i)
        sentence += (i == 0 ? " " : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return wrapped(
        sentence +
        " write JSON on standard output instead of sentences, with the same exit status.");
}

} // namespace

void write_usage(std::ostream& out) {
    out << head;
    for (const Command& command : command_table()) {
        // The lines after the first give their arguments under the first's.
        std::string lead = "  " + std::string(command.name) + " ";
        for (const UsageLine& line : command.usage) {
            const std::string arguments = lead + std::string(line.arguments);
            // Arguments of 30 characters get 6 blanks. From 36 on they get one, which pushes the
            // summary right and keeps the unsigned subtraction from wrapping round.
            const size_t gap =
                arguments.size() < summary_column ? summary_column - arguments.size() : 1;
            out << arguments << std::string(gap, ' ') << line.summary << "\n";
            // Blanks of the same length, so "  wire " becomes seven blanks before the next line's
            // arguments.
            lead.assign(lead.size(), ' ');
        }
    }
    out << "\n" << json_sentence() << tail;
}
