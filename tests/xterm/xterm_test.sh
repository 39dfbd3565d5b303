#!/bin/bash
# A stock xterm (metaSendsEscape off, as Debian ships it) under Xvfb, typed
# into with xdotool: it sends Alt+E as "å" before tavo runs and after it has
# ended, while inside tavo Alt+F opens FILES, so the program turned xterm's
# mode 1036 on for its run and put the terminal's own setting back. With the
# mode on, a typed "é" still arrives as "é": FILES, SAVE under "café.ch"
# writes the file of that UTF-8 name.
#
# xterm_test.sh TAVO
set -euo pipefail

tavo=$1
for program in Xvfb xterm xdotool; do
    if ! command -v "$program" >/dev/null; then
        echo "SKIPPED: $program is not installed (scripts/setup.sh installs xterm, xvfb and xdotool)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-xterm-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 10 s for a file to hold `size` bytes or more.
wait_file() {
    local file=$1 size=${2:-1}
    for _ in $(seq 200); do
        [ -f "$file" ] && [ "$(stat -c %s "$file")" -ge "$size" ] && return 0
        sleep 0.05
    done
    echo "FAIL: no $file after 10 s" >&2
    return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_file "$work/display"
export DISPLAY=:$(head -n 1 "$work/display")

# The two bytes Alt+E gives at the shell prompt, before tavo and after it.
mkdir "$work/dir" "$work/home"
cat >"$work/inner.sh" <<INNER
cd '$work/dir'
alt_e() { stty raw -echo; dd bs=1 count=2 of="\$1" 2>/dev/null; stty sane; }
alt_e '$work/before'
'$tavo'
echo \$? >'$work/status'
alt_e '$work/after'
INNER

env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$work/home" LC_ALL=C.UTF-8 \
    XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" \
    xterm -geometry 80x25 -e bash --norc --noprofile "$work/inner.sh" 2>"$work/xterm.log" &
pids+=($!)
window=$(timeout 10 xdotool search --sync --onlyvisible --class xterm | head -n 1)
[ -n "$window" ] || { echo "FAIL: no xterm window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
key() { xdotool key --clearmodifiers "$@"; }

sleep 0.5 # bash has put the terminal in raw mode
key alt+e
wait_file "$work/before" 2
# TAVO.CFG is written once the program has taken the terminal; xterm then
# has its modes to read.
wait_file "$work/dir/TAVO.CFG" 62
sleep 1
key Return # the notice about the missing noname.ch
sleep 0.5
key alt+f # FILES
sleep 0.5
key s # SAVE
sleep 0.5
key alt+n ctrl+Home # the Name field, emptied
sleep 0.3
xdotool type --clearmodifiers --delay 50 'café.ch'
sleep 0.3
key Return
saved=$work/dir/$(printf 'caf\xc3\xa9.ch')
wait_file "$saved" 78 || { ls -b "$work/dir" >&2; exit 1; }
sleep 2 # the save's pause on the message line
key alt+f # FILES
sleep 0.5
key e # EXIT: nothing is unsaved, so the program ends
wait_file "$work/status" || { echo "FAIL: Alt+F, E did not end tavo" >&2; exit 1; }
sleep 0.5
key alt+e
wait_file "$work/after" 2

failures=0
stock=$(printf '\xc3\xa5') # "å", UTF-8
[ "$(cat "$work/before")" = "$stock" ] || {
    echo "FAIL: before tavo, Alt+E gave $(od -An -tx1 "$work/before"), not å: not a stock xterm" >&2
    failures=1
}
[ "$(cat "$work/status")" = 0 ] || { echo "FAIL: tavo ended with $(cat "$work/status")" >&2; failures=1; }
[ "$(cat "$work/after")" = "$stock" ] || {
    echo "FAIL: after tavo, Alt+E gave $(od -An -tx1 "$work/after"), not å: mode 1036 left on" >&2
    failures=1
}
[ "$failures" -eq 0 ] || exit 1
echo "Alt+F opened FILES inside a stock xterm and é typed there saved café.ch; Alt+E is å again afterwards"
