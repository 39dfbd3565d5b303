#!/bin/bash
# The Debian package as `make package` builds it, unpacked with dpkg-deb:
# its files, stripped programs that run, the help index made with the help
# file, dependencies from dpkg-shlibdeps, the rq540 completion and the
# tavo-print converter with either kind of report. Then make install and make uninstall under DESTDIR.
#
# package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail

source_dir=$1 build=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack"
    exit 1
fi
deb=$work/out/tavo_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $deb: $(ls "$work/out")"; exit 1; }
root=$work/root
dpkg-deb -x "$deb" "$root"

# The files, and nothing else.
expected="/usr/bin/radio-sim
/usr/bin/rq540
/usr/bin/tavo
/usr/bin/tavo-print
/usr/lib/udev/rules.d/60-rq540-leads.rules
/usr/share/bash-completion/completions/rq540
/usr/share/doc/tavo/README.md
/usr/share/doc/tavo/copyright
/usr/share/man/man1/radio-sim.1
/usr/share/man/man1/rq540.1
/usr/share/man/man1/tavo-print.1
/usr/share/man/man1/tavo.1
/usr/share/tavo/TAVO.HDX
/usr/share/tavo/TAVO.HLP"
actual=$(cd "$root" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "file list:
$(diff <(echo "$expected") <(echo "$actual"))"

for program in tavo rq540 radio-sim; do
    description=$(file -b "$root/usr/bin/$program")
    [[ $description == *ELF* && $description == *", stripped"* ]] ||
        fail "$program is not a stripped program: $description"
done
[ -x "$root/usr/bin/tavo-print" ] || fail "tavo-print is not executable"

[ "$("$root/usr/bin/tavo" --version)" = "tavo $version" ] || fail "tavo --version"
[ "$("$root/usr/bin/rq540" --version)" = "rq540 $version" ] || fail "rq540 --version"
# The doctor, looking at the unpacked package as a system's tree, finds the
# rule that keeps ModemManager off the leads.
# It finds no serial device there, so its status is 4.
doctor=$("$root/usr/bin/rq540" doctor --root "$root" || true)
grep -qx "  udev rule keeping ModemManager off the leads: in place, /usr/lib/udev/rules.d/60-rq540-leads.rules" \
    <<<"$doctor" || fail "the doctor does not find the packaged udev rule: $doctor"
grep -q "^\.TH TAVO 1 .*\"TAVO $version\"" "$root/usr/share/man/man1/tavo.1" ||
    fail "the man page's header has no version $version"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *bash-completion* && $recommends == *cups-client* ]] || fail "Recommends: $recommends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version"

# The index was made from the help file: as new, and pointing at its markers.
hlp=$root/usr/share/tavo/TAVO.HLP hdx=$root/usr/share/tavo/TAVO.HDX
[ "$(stat -c %Y "$hdx")" -ge "$(stat -c %Y "$hlp")" ] || fail "the index is older than the help file"
markers=$(grep -c '^\\' "$hlp")
[ "$(grep -c ', ' "$hdx")" -eq "$markers" ] || fail "the index does not list the $markers markers"

# The completion, as bash runs it for `rq540 <Tab>`: every command rq540's
# help lists, and the options and files of a command.
complete_words() {
    (cd "$work/files" && bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _rq540
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' _ \
        "$root/usr/share/bash-completion/completions/rq540" "$@")
}
mkdir -p "$work/files/sub"
touch "$work/files/radio1.ch" "$work/files/plan.csv" "$work/files/notes.txt"
commands=$("$root/usr/bin/rq540" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | LC_ALL=C sort)
offered=$(complete_words rq540 "" | grep -v '^-')
[ -n "$commands" ] && [ "$offered" = "$commands" ] || fail "commands offered:
$offered
rq540 --help lists:
$commands"
[ "$(complete_words rq540 --v)" = "--version" ] || fail "--version not offered"
# Every option in a command's usage lines (its help up to the first blank
# line) is offered after that command.
for command in $commands; do
    offered=$(complete_words rq540 "$command" -)
    for option in $("$root/usr/bin/rq540" "$command" --help | sed '/^$/q' |
        grep -oE -- '(^|[[ ])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u); do
        grep -qxF -- "$option" <<<"$offered" || fail "$command's $option not offered"
    done
done
[ "$(complete_words rq540 read --p)" = "--port" ] || fail "read's --port not offered"
[ "$(complete_words rq540 write --v)" = "--verify" ] || fail "write's --verify not offered"
[ "$(complete_words rq540 probe --l)" = "--loopback" ] || fail "probe's --loopback not offered"
[ "$(complete_words rq540 import-csv --b)" = "--band" ] || fail "import-csv's --band not offered"
[ "$(complete_words rq540 import-csv --band u)" = "uhf" ] || fail "--band's values"
[ "$(complete_words rq540 show "")" = "$(printf 'radio1.ch\nsub')" ] || fail "show's files"
[ "$(complete_words rq540 check --j)" = "--json" ] || fail "check's --json not offered"
[ "$(complete_words rq540 export-csv -d "")" = "sub" ] || fail "export-csv -d's directories"
[ "$(complete_words rq540 diff --against "")" = "$(printf 'radio1.ch\nsub')" ] ||
    fail "diff --against's plan"
[ "$(complete_words rq540 import-csv "")" = "$(printf 'plan.csv\nsub')" ] || fail "import-csv's CSV"
[ "$(complete_words rq540 import-csv plan.csv "")" = "$(printf 'radio1.ch\nsub')" ] ||
    fail "import-csv's data file"

# tavo-print hands lp the full screen's report in UTF-8 with plain line ends.
mkdir -p "$work/bin"
cat >"$work/bin/lp" <<'LP'
#!/bin/sh
for arg; do last=$arg; done
printf '%s\n' "$*" >"$LP_RECORD.args"
cat "$last" >"$LP_RECORD.text"
LP
chmod +x "$work/bin/lp"
printf 'A \xc4\xc4\xc4 \x82\r\nB\r\n\f' |
    LP_RECORD=$work/lp PATH="$work/bin:$PATH" "$root/usr/bin/tavo-print" office ||
    fail "tavo-print's status"
[ "$(cat "$work/lp.text" 2>/dev/null)" = "$(printf 'A ─── é\nB')" ] ||
    fail "tavo-print gave lp: $(od -c "$work/lp.text" 2>&1)"
[[ $(cat "$work/lp.args" 2>/dev/null) == "-d office "* ]] || fail "lp's arguments"
# rq540 show writes UTF-8 already: lp gets it as it is, not converted again.
"$root/usr/bin/rq540" show "$source_dir/bench/radio.ch" >"$work/show.text" || fail "rq540 show"
grep -q '────' "$work/show.text" || fail "rq540 show drew no rule in UTF-8"
"$root/usr/bin/rq540" show "$source_dir/bench/radio.ch" |
    LP_RECORD=$work/lp PATH="$work/bin:$PATH" "$root/usr/bin/tavo-print" office ||
    fail "tavo-print's status for rq540 show"
cmp -s "$work/show.text" "$work/lp.text" ||
    fail "tavo-print changed rq540 show's text: $(diff "$work/show.text" "$work/lp.text" | head -5)"

# make install strips and honours DESTDIR; make uninstall takes it all away.
dest=$work/dest
make -s -C "$source_dir" install BUILD="$build" PREFIX=/opt/tavo \
    DESTDIR="$dest" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "make install"; }
[ -f "$dest/opt/tavo/share/tavo/TAVO.HDX" ] || fail "make install put down no index"
[ -f "$dest/opt/tavo/lib/udev/rules.d/60-rq540-leads.rules" ] || fail "make install put down no udev rule"
[[ $(file -b "$dest/opt/tavo/bin/tavo") == *", stripped"* ]] || fail "make install did not strip"
make -s -C "$source_dir" uninstall BUILD="$build" PREFIX=/opt/tavo DESTDIR="$dest" \
    >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log" >&2; fail "make uninstall"; }
left=$(cd "$dest" && find . ! -type d)
[ -z "$left" ] || fail "make uninstall left: $left"
[ ! -e "$dest/opt/tavo/share/tavo" ] || fail "make uninstall left share/tavo"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") checked"
