#!/usr/bin/env bash
# One fleet run of M radios on N lanes against N radio-sims that answer at
# once, with an operator who confirms each lane as soon as it asks. Prints
#   fleet_wall_s W
#   fleet_cpu_s C
#   fleet_done D
# Figures only: nothing here passes or fails.
#
#   bench/fleet.sh BUILD PLAN.ch M N SCRATCH
set -eu

build="$1" plan="$2" radios="$3" lanes="$4" scratch="$5"
mkdir -p "$scratch"
each=$(((radios + lanes - 1) / lanes))
roster="$scratch/roster.csv"
echo tag >"$roster"
for ((i = 1; i <= radios; i++)); do printf 'R%03d\n' "$i" >>"$roster"; done

sims=()
ports=()
for ((n = 1; n <= lanes; n++)); do
  "$build/radio-sim" --receive "$scratch/got$n.ch" --send-back --delay 0 --before "$plan" \
    --before-delay 0 --radios "$each" --jitter 19 --timeout 600 \
    --link "$scratch/lead$n" >"$scratch/sim$n.log" 2>&1 &
  sims+=($!)
  ports+=(--port "$scratch/lead$n")
done
for ((n = 1; n <= lanes; n++)); do
  for _ in $(seq 100); do [ -e "$scratch/lead$n" ] && break; sleep 0.05; done
done

export XDG_DATA_HOME="$scratch/data"
start=$(date +%s%N)
coproc FLEET {
  "$build/rq540" fleet "$plan" --roster "$roster" --wait 10 "${ports[@]}" 2>&1 >"$scratch/out"
  times >"$scratch/times"
}
fleet_pid=$FLEET_PID
# The operator reads the prompts as they come, a buffer at a time (a shell's
# read takes a byte at a time, slower than 64 lanes prompt).
perl -e '$| = 1;
  while (<STDIN>) {
    print $1 eq "Enter" ? "\n" : "$1\n" if /into receiving mode, then type (\S+)$/;
  }' <&"${FLEET[0]}" >&"${FLEET[1]}"
wait "$fleet_pid" 2>/dev/null || true
end=$(date +%s%N)
for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
wait 2>/dev/null || true

awk -v s="$start" -v e="$end" 'BEGIN { printf "fleet_wall_s %.2f\n", (e - s) / 1e9 }'
# The second line of `times`: the children's user and system time.
sed -n 2p "$scratch/times" | awk '{
  split($1, u, "m"); split($2, k, "m")
  printf "fleet_cpu_s %.2f\n", u[1] * 60 + u[2] + k[1] * 60 + k[2] }'
echo "fleet_done $(grep -c ': verified$' "$scratch/out" || true)"
