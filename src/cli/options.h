// A subcommand's command line: its options, with or without a value, and its
// operands.
#pragma once

// The option values that are numbers are read with parse_number.
#include "model/number.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What an option's value or an operand names: what the completion offers
// for it. The last three name nothing it could offer.
enum class Kind {
    none,        // an option without a value
    data_file,   // FILE.ch
    csv_file,    // IN.csv
    wire_record, // FILE.wire
    directory,
    device, // a serial device
    band,   // vhf or uhf
    number,
    tag, // a radio's tag
    date,
};

// An option a command takes: "--port" with a device, "--force" alone.
struct Option {
    std::string_view name;
    Kind value = Kind::none;
};

struct Options {
    // "--port" -> "/dev/ttyUSB0", each value in the order given.
    std::map<std::string, std::vector<std::string>> values;
    std::set<std::string> flags; // "--force"
    std::vector<std::string> operands;
    bool help = false; // -h or --help

    bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
    // The last value given; the option given again replaces it.
    const std::string* value(const std::string& name) const;
    // Every value given, for an option that may be repeated.
    std::vector<std::string> all(const std::string& name) const;
};

// Takes "--name value", "--name=value" and "-o value" for the options that
// have a value, the flags alone, and "--" before operands that start with a
// dash. Anything else starting with a dash, and an empty value, is an error,
// said in `error`.
std::optional<Options> parse_options(std::span<const std::string> args,
                                     std::span<const Option> accepted, std::string& error);
