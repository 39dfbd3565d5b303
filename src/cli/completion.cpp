/*
 * Writes a bash script in three parts: a fixed head, a middle made from the command table, and a
 * fixed tail. The middle opens a case statement with one arm a command, each setting the shell
 * variables options, values and operands; the tail closes the case and reads them. The parts fit
 * together only in this order, and the variable names and the kind words must agree between the
 * C++ code and the script.
 */
#include "cli/completion.h"

#include "cli/command_table.h"

#include <string>

namespace {

// The script's word for what an option's value or an operand names; the
// script's _rq540_offer says what it offers for each.
const char* script_word(Kind kind) {
    // The words for none, number, tag and date have no arm in _rq540_offer, which then fails. For
    // an operand the script falls back to the command's options; for an option's value it offers
    // nothing.
    switch (kind) {
    case Kind::none:
        break;
    case Kind::data_file:
        return "data_file";
    case Kind::csv_file:
        return "csv_file";
    case Kind::wire_record:
        return "wire_record";
    case Kind::directory:
        return "directory";
    case Kind::device:
        return "device";
    case Kind::band:
        return "band";
    case Kind::number:
        return "number";
    case Kind::tag:
        return "tag";
    case Kind::date:
        return "date";
    }
    return "none";
}

constexpr const char* head =
    R"(# Bash completion for rq540, as `rq540 --completion bash` writes it from the
# tool's command table: its commands, each command's options, and what an
# option's value or an operand names (data files, CSV files, records of the
# line, directories, serial devices, bands). It needs nothing of the
# bash-completion package.

_rq540() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

)";

// Starts inside the case statement that write_bash_completion() opened, with the arm for an
// unknown command. To find the operand at the cursor it counts the words after the command,
// passing over options and their values: after "rq540 diff a.ch " one operand is counted, so n is
// 1 and the second kind applies. If the command lists a single kind, n drops to 0 and that kind
// repeats; if it lists none, n becomes -1 and the options are offered.
constexpr const char* tail = R"(    *) return ;;
    esac

    # The value of the option before the cursor; bash makes "--port=DEV"
    # three words.
    local option=$prev pair
    ((COMP_CWORD > 2)) && [[ $prev == = ]] && option=${COMP_WORDS[COMP_CWORD - 2]}
    for pair in $values; do
        if [[ $option == "${pair%%=*}" ]]; then
            _rq540_offer "${pair#*=}" "$cur"
            return
        fi
    done

    # Else the operand at the cursor, counted past the options and their
    # values as the command counts them; an option, or an operand with
    # nothing to offer, gets the options.
    local i n=0 word operands_only=
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $operands_only || $word != -?* ]]; then
            ((n++))
        elif [[ $word == -- ]]; then
            operands_only=1
        elif [[ " $values " == *" $word="* ]]; then
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
        fi
    done
    local kinds=($operands)
    ((n < ${#kinds[@]})) || n=$((${#kinds[@]} - 1))
    if [[ $cur == -* && -z $operands_only ]] || ((n < 0)) || ! _rq540_offer "${kinds[n]}" "$cur"; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}

# What a word of the kind $1 starting with $2 may be; fails when there is
# nothing to offer.
_rq540_offer() {
    case $1 in
    data_file) _rq540_files "$2" '*.[cC][hH]' ;;
    csv_file) _rq540_files "$2" '*.[cC][sS][vV]' ;;
    wire_record) _rq540_files "$2" '*.[wW][iI][rR][eE]' ;;
    directory)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$2")
        ;;
    device)
        local device
        for device in /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do
            [[ -e $device && $device == "$2"* ]] && COMPREPLY+=("$device")
        done
        ;;
    band) COMPREPLY=($(compgen -W "vhf uhf" -- "$2")) ;;
    *) return 1 ;;
    esac
    return 0
}

# The directories, and the files matching the pattern $2 (in any case).
_rq540_files() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$1"; compgen -f -X "!$2" -- "$1")
}

complete -F _rq540 rq540
)";

} // namespace

void write_bash_completion(std::ostream& out) {
    out << head;
    // Each name carries a trailing space, so that --help can follow directly in the word list.
    std::string commands;
    for (const Command& command : command_table())
        commands += std::string(command.name) + " ";
    out << "    if ((COMP_CWORD == 1)); then\n"
        << "        COMPREPLY=($(compgen -W \"" << commands << "--help --version\" -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "\n"
        << "    # The command's options, those with a value as NAME=KIND, and what its\n"
        << "    # operands name in order (the last also for those after it).\n"
        << "    local command=${COMP_WORDS[1]} options values operands\n"
        << "    case $command in\n";
    // Names go into double-quoted shell strings unescaped, so the table must keep to plain words
    // without spaces, quotes or dollar signs.
    for (const Command& command : command_table()) {
        std::string options, values, operands;
        for (const Option& option : command.options) {
            options += std::string(option.name) + " ";
            // Options with a value become pairs such as --port=device, parted by spaces. The tail
            // splits each pair at its equals sign, and also uses the list to know which options
            // take the next word with them.
            if (option.value != Kind::none)
                values += (values.empty() ? "" : " ") + std::string(option.name) + "=" +
                          script_word(option.value);
        }
        for (const Kind kind : command.operands)
            operands += (operands.empty() ? "" : " ") + std::string(script_word(kind));
        out << "    " << command.name << ")\n"
            << "        options=\"" << options << "--help\"\n"
            << "        values=\"" << values << "\"\n"
            << "        operands=\"" << operands << "\"\n"
            << "        ;;\n";
    }
    out << tail;
}
