# Bash completion for rq540: its commands, each command's options, data files
# (*.ch) and CSV files where the command takes them, serial devices after
# --port. It needs nothing of the bash-completion package.
#
# A new command goes into `commands` and, with its options and operands,
# into the two case lists below.

_rq540() {
    local commands="show check diff export-csv import-csv read write probe doctor wire"
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]} options=""
    case $command in
    show | check | export-csv) options="--help" ;;
    diff) options="--port --wait --help" ;;
    import-csv) options="--band --force --help" ;;
    read) options="--port -o --split --wait --force --help" ;;
    write) options="--port --verify --wait --repeat --help" ;;
    probe) options="--port --loopback --help" ;;
    doctor) options="--port --loopback --root --json --help" ;;
    wire) options="--help" ;;
    *) return ;;
    esac

    case $prev in
    --port)
        local device
        for device in /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do
            [[ -e $device && $device == "$cur"* ]] && COMPREPLY+=("$device")
        done
        return
        ;;
    --band)
        COMPREPLY=($(compgen -W "vhf uhf" -- "$cur"))
        return
        ;;
    --split | --wait)
        return
        ;;
    --root)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    esac

    if [[ $cur == -* || $command == probe || $command == doctor ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # import-csv reads a CSV file first; wire a record of the line;
    # everything else names data files.
    local pattern='!*.[cC][hH]'
    [[ $command == wire ]] && pattern='!*.wire'
    if [[ $command == import-csv ]]; then
        local i operands=0
        for ((i = 2; i < COMP_CWORD; i++)); do
            case ${COMP_WORDS[i]} in
            --band) ((i++)) ;;
            -*) ;;
            *) ((operands++)) ;;
            esac
        done
        ((operands == 0)) && pattern='!*.[cC][sS][vV]'
    fi
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "$pattern" -- "$cur"))
}
complete -F _rq540 rq540
