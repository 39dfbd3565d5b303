#!/usr/bin/env bash
# Runs the fleet's tests from BUILD (default build-tsan), built with
# ThreadSanitizer: its unit tests, its end-to-end runs, and one run of eight
# radios on four lanes (bench/fleet.sh), the most its disk threads overlap.
#
#   scripts/tsan.sh [BUILD]
#
# Every process of theirs writes what ThreadSanitizer finds to
# BUILD/tsan/reports/report.PID; the run goes on past a report. The exit
# status is 1 when a test failed or any report was written.
set -u

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-build-tsan}")"
for program in test_cli tests/e2e/test_e2e rq540 radio-sim; do
  if [ ! -x "$build/$program" ]; then
    echo "tsan: $build/$program is not built" >&2
    exit 2
  fi
done

reports="$build/tsan/reports"
scratch="$build/tsan/fleet"
rm -rf "$reports" "$scratch"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:log_path=$reports/report"

status=0
"$build/test_cli" --gtest_filter='Fleet*:*Fleet*' || status=1
"$build/tests/e2e/test_e2e" --gtest_filter='Fleet.*:*Fleet*' || status=1
# Fewer radios verified: the lanes did not all get as far as their disk work.
figures="$("$here/bench/fleet.sh" "$build" "$here/bench/radio.ch" 8 4 "$scratch")" || status=1
echo "$figures"
grep -qx 'fleet_done 8' <<<"$figures" || { echo "tsan: the fleet run did not verify 8 radios" >&2; status=1; }

found=("$reports"/report.*)
if [ -e "${found[0]}" ]; then
  cat "${found[@]}"
  echo "tsan: reports from ${#found[@]} processes, in $reports" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "tsan: no reports"
exit "$status"
