# Bash completion for rq540: its commands, each command's options, data files
# (*.ch) and CSV files where the command takes them, serial devices after
# --port. It needs nothing of the bash-completion package.
#
# A new command goes into `commands` and, with its options and operands,
# into the two case lists below.

_rq540() {
    local commands="show check diff export-csv import-csv read write probe log receipt doctor wire fleet"
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]} options=""
    case $command in
    show | check) options="--json --help" ;;
    export-csv) options="-d --force --help" ;;
    diff) options="--port --radio --wait --against --json --help" ;;
    import-csv) options="--band --first --force --json --help" ;;
    read) options="--port -o --radio --split --wait --force --json --help" ;;
    write) options="--port --radio --force --verify --wait --repeat --json --help" ;;
    probe) options="--port --loopback --json --help" ;;
    log) options="--radio --since --until --failed --check --json --help" ;;
    receipt) options="--record --all --json --help" ;;
    doctor) options="--port --loopback --root --json --help" ;;
    wire) options="--json --help" ;;
    fleet) options="--roster --port --wait --ask-tag --again --status --json --help" ;;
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
    --split | --wait | --first | --radio | --since | --until | --record | --again)
        return
        ;;
    --roster)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -X '!*.[cC][sS][vV]' -- "$cur") $(compgen -d -- "$cur"))
        return
        ;;
    -d)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --root)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    esac

    if [[ $cur == -* || $command == probe || $command == log || $command == receipt ||
          $command == doctor ]]; then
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
            --band | --first) ((i++)) ;;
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
