#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD (default build-fuzz) one after another
# and prints what each did.
#
#   fuzz/run.sh [BUILD] [NAME...]      NAME: input_parser, config, help...
#
# FUZZ_TIME  seconds for each target (default 60)
# FUZZ_RUNS  executions for each target instead of a time, e.g. 10000000
# FUZZ_JOBS  processes that fuzz each target side by side (default 1); with
#            FUZZ_RUNS they share the executions out between them
#
# Each target keeps its growing corpus in BUILD/fuzz/corpus/NAME, started
# from the seeds in fuzz/corpus/NAME, and libFuzzer writes an input that
# crashes to BUILD/fuzz/artifacts/NAME/. Every process logs to
# BUILD/fuzz/logs/NAME-K.log. The exit status is 1 when any target found one.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-build-fuzz}")"
[ $# -gt 0 ] && shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && names+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz" >&2
  exit 2
fi

jobs="${FUZZ_JOBS:-1}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "fuzz: FUZZ_JOBS must be a number from 1" >&2; exit 2 ;;
esac
if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$(( (FUZZ_RUNS + jobs - 1) / jobs ))")
else
  limit=(-max_total_time="${FUZZ_TIME:-60}")
fi

# The targets make and remove a scratch directory on every execution; on a
# disk that costs more than the code under test, so they work in memory when
# the machine has a tmpfs to spare.
scratch="$(mktemp -d /dev/shm/tavo-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
# A run that is stopped stops its fuzz processes before their scratch
# directories go: one left running there would fail and save its input as
# a crash.
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait; rm -rf "$scratch"' EXIT
logs="$build/fuzz/logs"
mkdir -p "$logs"

found=0
rows=()
for name in "${names[@]}"; do
  bin="$build/fuzz/fuzz_$name"
  corpus="$build/fuzz/corpus/$name"
  artifacts="$build/fuzz/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")

  echo "fuzz: $name ${limit[*]} in $jobs process(es)"
  start=$(date +%s)
  pids=()
  for k in $(seq 1 "$jobs"); do
    mkdir -p "$scratch/$name-$k"
    TMPDIR="$scratch/$name-$k" "$bin" "${limit[@]}" "${dict[@]}" -seed="$k" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
      >"$logs/$name-$k.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for k in $(seq 1 "$jobs"); do
    wait "${pids[$((k - 1))]}" || {
      status=1
      echo "fuzz: $name process $k stopped with an error; the end of $logs/$name-$k.log:"
      tail -n 30 "$logs/$name-$k.log"
    }
  done
  secs=$(( $(date +%s) - start ))
  runs=0
  for k in $(seq 1 "$jobs"); do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name-$k.log" | tail -1)
    runs=$(( runs + ${n:-0} ))
  done
  crashes=$(find "$artifacts" -type f | wc -l)
  { [ "$crashes" -gt 0 ] || [ "$status" -ne 0 ]; } && found=1
  rows+=("$(printf '%-14s %12s %7ss %8s %7s' "$name" "$runs" "$secs" \
    "$(find "$corpus" -type f | wc -l)" "$crashes")")
done

printf '\n%-14s %12s %8s %8s %7s\n' target executions time corpus crashes
printf '%s\n' "${rows[@]}"
[ "$found" -eq 0 ] || echo "fuzz: inputs that crash are in $build/fuzz/artifacts/"
exit "$found"
