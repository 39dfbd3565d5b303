/*
 * Sorts a command line into values, flags and operands against the caller's list of accepted
 * options. One pass from left to right does it, and the first error ends the pass with no Options
 * at all. Repeated values pile up under their name, for value and all to pick from.
 */
#include "cli/options.h"

#include <algorithm>
#include <utility>

const std::string* Options::value(const std::string& name) const {
    const auto it = values.find(name);
    // parse_options makes an entry only by pushing a value onto it, so a list found here has a
    // last element.
    return it == values.end() ? nullptr : &it->second.back();
}

std::vector<std::string> Options::all(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::vector<std::string>{} : it->second;
}

std::optional<Options> parse_options(std::span<const std::string> args,
                                     std::span<const Option> accepted, std::string& error) {
    Options options;
    bool operands_only = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short to be an option and counts as an operand.
        if (operands_only || arg.size() < 2 || arg[0] != '-') {
            options.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operands_only = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Only the first '=' splits: "--radio=a=b" gives the value "a=b". Without one, substr
        // takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const auto option = std::find_if(accepted.begin(), accepted.end(),
                                         [&](const Option& o) { return o.name == name; });
        // A flag given a value is not the flag.
        if (option == accepted.end() ||
            (option->value == Kind::none && equals != std::string::npos)) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (option->value == Kind::none) {
            options.flags.insert(name);
            continue;
        }
        std::string given;
        if (equals != std::string::npos) {
            given = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so "--radio --json" sets the
            // value "--json" and no flag.
            given = args[++i];
        } else {
            error = name + " needs a value";
            return std::nullopt;
        }
        // An empty value names nothing: a script's unset variable must
        // not fall back to a default device or file.
        if (given.empty()) {
            error = name + " is empty";
            return std::nullopt;
        }
        options.values[name].push_back(std::move(given));
    }
    return options;
}
