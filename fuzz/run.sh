#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD (default build-fuzz) one after another
# and prints what each did.
#
#   fuzz/run.sh [BUILD] [NAME...]      NAME: input_parser, config, help...
#
# FUZZ_TIME  seconds for each target (default 60)
# FUZZ_RUNS  executions for each target instead of a time, e.g. 10000000
#
# Each target keeps its growing corpus in BUILD/fuzz/corpus/NAME, started
# from the seeds in fuzz/corpus/NAME, and libFuzzer writes an input that
# crashes to BUILD/fuzz/artifacts/NAME/. The exit status is 1 when any
# target found one.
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

if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$FUZZ_RUNS")
else
  limit=(-max_total_time="${FUZZ_TIME:-60}")
fi

found=0
rows=()
for name in "${names[@]}"; do
  bin="$build/fuzz/fuzz_$name"
  corpus="$build/fuzz/corpus/$name"
  artifacts="$build/fuzz/artifacts/$name"
  log="$build/fuzz/$name.log"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")

  echo "fuzz: $name ${limit[*]}"
  start=$(date +%s)
  "$bin" "${limit[@]}" "${dict[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  status=$?
  secs=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  crashes=$(find "$artifacts" -type f | wc -l)
  [ "$crashes" -gt 0 ] || [ "$status" -ne 0 ] && found=1
  rows+=("$(printf '%-14s %12s %7ss %8s %7s' "$name" "${runs:-?}" "$secs" \
    "$(find "$corpus" -type f | wc -l)" "$crashes")")
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name stopped with status $status; the end of $log:"
    tail -n 30 "$log"
  fi
done

printf '\n%-14s %12s %8s %8s %7s\n' target executions time corpus crashes
printf '%s\n' "${rows[@]}"
[ "$found" -eq 0 ] || echo "fuzz: inputs that crash are in $build/fuzz/artifacts/"
exit "$found"
