#!/usr/bin/env bash
# Runs the benchmarks against the build in BUILD (default build) and prints
# each figure beside its goal. Figures only: nothing here passes or fails.
#
#   bench/run.sh [BUILD]
#
# Needs tmux (for the idle measurement) and the build's tavo, radio-sim,
# bench/bench_screen, bench/bench_probe and bench/bench_save_kill.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-build}")"
tavo="$build/tavo"
sim="$build/radio-sim"
probe="$build/bench/bench_probe"
data="$here/radio.ch"
for f in "$tavo" "$sim" "$probe" "$build/bench/bench_screen" "$build/bench/bench_save_kill"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build with -DTAVO_BENCH=ON" >&2; exit 2; }
done

scratch="$(mktemp -d)"
sock="tavo-bench-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

value() { sed -n "s/^$1 //p" "$2"; }

# Idle: the main screen in tmux, its CPU time over 10 s from /proc.
echo "bench: idle main screen, 10 s"
mkdir -p "$scratch/idle"
cp "$data" "$scratch/idle/noname.ch"
tmux -L "$sock" new-session -d -x 80 -y 25 -c "$scratch/idle" "$tavo"
sleep 1
pid="$(tmux -L "$sock" list-panes -F '#{pane_pid}')"
# The pane's shell may have started the program as its child.
[ "$(cat "/proc/$pid/comm")" = tavo ] || pid="$(pgrep -P "$pid" -x tavo)"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before="$(ticks)"
sleep 10
after="$(ticks)"
hz="$(getconf CLK_TCK)"
idle="$(awk -v d="$((after - before))" -v hz="$hz" 'BEGIN { printf "%.2f", d / hz / 10 * 100 }')"
tmux -L "$sock" kill-server 2>/dev/null || true

# Keystrokes and bytes: the whole program in-process.
echo "bench: keystrokes and terminal bytes"
"$build/bench/bench_screen" --benchmark_format=json --benchmark_out="$scratch/screen.json" \
  --benchmark_out_format=json >/dev/null
counter() {
  sed -n "s/^ *\"$1\": *\([0-9.e+-]*\).*/\1/p" "$scratch/screen.json" | head -1 |
    awk '{ printf "%.0f", $1 }'
}
keys="$(counter keys_per_s)"
move="$(counter bytes_per_move)"
first="$(counter bytes_first_frame)"
repaint="$(counter bytes_full_repaint)"

# Start-up, the rebuild after COLOR/MONO and memory: five starts on a
# pseudo-terminal in a directory a first run has set up, the median and the worst.
echo "bench: start-up and rebuild, five times"
: >"$scratch/starts"
: >"$scratch/rebuilds"
for _ in 1 2 3 4 5; do
  "$probe" startup "$tavo" "$data" >"$scratch/start"
  value startup_ms "$scratch/start" >>"$scratch/starts"
  value rebuild_ms "$scratch/start" >>"$scratch/rebuilds"
  value peak_rss_kb "$scratch/start" >>"$scratch/rss"
done
start_median="$(sort -n "$scratch/starts" | sed -n 3p)"
start_worst="$(sort -n "$scratch/starts" | tail -1)"
rebuild_median="$(sort -n "$scratch/rebuilds" | sed -n 3p)"
rebuild_worst="$(sort -n "$scratch/rebuilds" | tail -1)"
rss_kb="$(sort -n "$scratch/rss" | tail -1)"
rss_mb="$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')"

# FILES/OPEN in directories of 20 000 and 100 000 data files, five times
# each: the median time and the worst peak memory.
for count in 20000 100000; do
  echo "bench: file selector over $count files, five times"
  "$probe" listing "$tavo" "$data" "$count" 5 >"$scratch/listing-$count"
  value listing_ms "$scratch/listing-$count" | sort -n | sed -n 3p >"$scratch/listing-ms-$count"
  value listing_rss_kb "$scratch/listing-$count" | sort -n | tail -1 |
    awk '{ printf "%.1f", $1 / 1024 }' >"$scratch/listing-mb-$count"
done
listing="$(cat "$scratch/listing-ms-20000")"
listing_mb="$(cat "$scratch/listing-mb-20000")"
listing_100k="$(cat "$scratch/listing-ms-100000")"
listing_100k_mb="$(cat "$scratch/listing-mb-100000")"

# The transfers against the radio stand-in.
echo "bench: write to and read from radio-sim"
"$probe" download "$tavo" "$sim" "$data" >"$scratch/down" || true
"$probe" upload "$tavo" "$sim" "$data" >"$scratch/up" || true
down="$(value download_ms "$scratch/down")"
up="$(value upload_ms "$scratch/up")"
down_ok="$(value download_right "$scratch/down")"
up_ok="$(value upload_right "$scratch/up")"

# A read that waits 10 s for a radio that never starts: rq540's CPU time
# over the wait, as a share of it.
echo "bench: a read waiting 10 s for a silent radio"
coproc silent { exec "$sim" --send "$data"; }
read -r silent_dev <&"${silent[0]}"
TIMEFORMAT='%R %U %S'
{ time "$build/rq540" read --port "$silent_dev" -o "$scratch/waited.ch" --wait 10 \
    >/dev/null 2>&1; } 2>"$scratch/waited" || true
kill "$silent_PID" 2>/dev/null || true
wait_cpu="$(awk '{ printf "%.2f", ($2 + $3) * 100 / $1 }' "$scratch/waited")"

# Saves killed at random moments: what each left behind.
echo "bench: 500 saves killed at random moments"
"$build/bench/bench_save_kill" 500 >"$scratch/kills" || true
kills="$(value kill_runs "$scratch/kills")"
kill_old="$(value kill_old_whole "$scratch/kills")"
kill_new="$(value kill_new_whole "$scratch/kills")"
kill_other="$(value kill_other "$scratch/kills")"
kill_left="$(value kill_temporary_left "$scratch/kills")"
kill_kept="$(value kill_temporary_after_next_save "$scratch/kills")"

# A fleet of 64 radios on 1, 4, 16 and 64 lanes, one radio-sim a lane that
# answers at once: the wall time against the floor of ceil(64/N) radios
# (read 80 ms + write 2.4 s + read-back 80 ms each) and rq540's CPU time.
fleet_rows=()
for lanes in 1 4 16 64; do
  echo "bench: fleet of 64 radios on $lanes lanes"
  "$here/fleet.sh" "$build" "$data" 64 "$lanes" "$scratch/fleet-$lanes" >"$scratch/fleet-$lanes.out" || true
  wall="$(value fleet_wall_s "$scratch/fleet-$lanes.out")"
  cpu="$(value fleet_cpu_s "$scratch/fleet-$lanes.out")"
  done_radios="$(value fleet_done "$scratch/fleet-$lanes.out")"
  floor="$(awk -v n="$lanes" 'BEGIN { printf "%.2f", int((64 + n - 1) / n) * 2.56 }')"
  ratio="$(awk -v w="$wall" -v f="$floor" 'BEGIN { if (w == "") print "?"; else printf "%.3f", w / f }')"
  fleet_rows+=("$lanes|${wall:-?}|$floor|$ratio|${cpu:-?}|${done_radios:-?}")
done

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v != "" && v + 0 < g + 0) ? "met" : "NOT MET" }'; }

echo
printf '%-44s %14s   %-22s %s\n' figure measured goal ""
printf '%-44s %14s   %-22s %s\n' "idle CPU of the main screen (10 s)" "$idle %" "under 1 % of a core" "$(verdict "$idle" 1)"
printf '%-44s %14s   %-22s\n' "keystrokes per second, channel list" "$keys" "-"
printf '%-44s %14s   %-22s %s\n' "bytes to the terminal per cursor move" "$move" "under 40" "$(verdict "$move" 40)"
printf '%-44s %14s   %-22s\n' "bytes for the first frame" "$first" "-"
printf '%-44s %14s   %-22s\n' "bytes for a full repaint" "$repaint" "-"
printf '%-44s %14s   %-22s %s\n' "start-up to first complete frame, median" "$start_median ms" "under 20 ms" "$(verdict "$start_median" 20)"
printf '%-44s %14s   %-22s %s\n' "start-up to first complete frame, worst" "$start_worst ms" "under 20 ms" "$(verdict "$start_worst" 20)"
printf '%-44s %14s   %-22s %s\n' "COLOR/MONO to the rebuilt frame, median" "$rebuild_median ms" "under 20 ms" "$(verdict "$rebuild_median" 20)"
printf '%-44s %14s   %-22s %s\n' "COLOR/MONO to the rebuilt frame, worst" "$rebuild_worst ms" "under 20 ms" "$(verdict "$rebuild_worst" 20)"
printf '%-44s %14s   %-22s %s\n' "OPEN to the list of 20 000 files, median" "$listing ms" "under 50 ms" "$(verdict "$listing" 50)"
printf '%-44s %14s   %-22s %s\n' "OPEN over 20 000 files, peak memory" "$listing_mb MB" "under 8 MB" "$(verdict "$listing_mb" 8)"
printf '%-44s %14s   %-22s %s\n' "OPEN to the list of 100 000 files, median" "$listing_100k ms" "under 50 ms" "$(verdict "$listing_100k" 50)"
printf '%-44s %14s   %-22s %s\n' "OPEN over 100 000 files, peak memory" "$listing_100k_mb MB" "under 8 MB" "$(verdict "$listing_100k_mb" 8)"
printf '%-44s %14s   %-22s %s\n' "peak memory" "$rss_mb MB" "under 8 MB" "$(verdict "$rss_mb" 8)"
printf '%-44s %14s   %-22s %s\n' "write to radio-sim, Space to success" "${down:-?} ms" "floor 2400 ms" \
  "$([ "$down_ok" = 1 ] && echo "image right" || echo "IMAGE WRONG")"
printf '%-44s %14s   %-22s %s\n' "read from radio-sim, told to send to success" "${up:-?} ms" "floor 80 ms on the line" \
  "$([ "$up_ok" = 1 ] && echo "image taken" || echo "NOT TAKEN")"
printf '%-44s %14s   %-22s %s\n' "CPU of a read waiting 10 s for the radio" "$wait_cpu %" "under 1 % of the wait" "$(verdict "$wait_cpu" 1)"
printf '%-44s %14s   %-22s %s\n' "killed saves: old whole / new whole" "${kill_old:-?} / ${kill_new:-?}" "of ${kills:-?}, all" \
  "$([ -n "$kills" ] && [ "$((kill_old + kill_new))" = "$kills" ] && echo "met" || echo "NOT MET")"
printf '%-44s %14s   %-22s %s\n' "killed saves: anything else" "${kill_other:-?}" "0" \
  "$([ "$kill_other" = 0 ] && echo "met" || echo "NOT MET")"
printf '%-44s %14s   %-22s %s\n' "killed saves: temporary left / after next" "${kill_left:-?} / ${kill_kept:-?}" "none after next save" \
  "$([ "$kill_kept" = 0 ] && echo "met" || echo "NOT MET")"
for row in "${fleet_rows[@]}"; do
  IFS='|' read -r lanes wall floor ratio cpu done_radios <<<"$row"
  printf '%-44s %14s   %-22s %s\n' "fleet 64 radios, $lanes lanes: wall / floor" "$wall / $floor s" "ratio at most 1.03" \
    "$ratio, $done_radios done, CPU $cpu s"
done
