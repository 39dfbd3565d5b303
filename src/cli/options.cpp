#include "cli/options.h"

#include <algorithm>

const std::string* Options::value(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<Options> parse_options(std::span<const std::string> args,
                                     std::initializer_list<const char*> with_value,
                                     std::initializer_list<const char*> flags, std::string& error) {
    const auto listed = [](std::initializer_list<const char*> names, const std::string& name) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
    };
    Options options;
    bool operands_only = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        const std::string name = arg.substr(0, equals);
        if (listed(with_value, name)) {
            if (equals != std::string::npos) {
                options.values[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                options.values[name] = args[++i];
            } else {
                error = name + " needs a value";
                return std::nullopt;
            }
            // An empty value names nothing: a script's unset variable must
            // not fall back to a default device or file.
            if (options.values[name].empty()) {
                error = name + " is empty";
                return std::nullopt;
            }
        } else if (listed(flags, name) && equals == std::string::npos) {
            options.flags.insert(name);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return options;
}
