#!/usr/bin/env bash
# The listing rate per core: quobs-rankd with one worker and raw Redis (single-threaded) each pinned
# to the same one core, asked by the same load tools pinned to other cores for the same work (a top
# ten and the asker's rank, the asker a random seeded device of ENTRIES per mode), one after the
# other, RUNS times (each server's run beside the others', so a drift of the machine favours none).
# usage: bench/server/per_core.sh [build dir]   (ENTRIES (1,000,000), DURATION (10 s per run), RUNS
# (2), CONNECTIONS (50), SERVER_CORE (1), CLIENT_CORES (2-7); BEFORE=<another quobs-rankd> measures
# that binary too). Needs redis-server and taskset. Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
entries="${ENTRIES:-1000000}"
duration="${DURATION:-10}"
runs="${RUNS:-2}"
connections="${CONNECTIONS:-50}"
server_core="${SERVER_CORE:-1}"
client_cores="${CLIENT_CORES:-2-7}"
. "$here/common.sh"
client_threads=$(taskset -c "$client_cores" nproc)
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

"$bin/rankd_seed" sqlite "$work/rank.db" "$entries"
redis_port="$(free_port)"
taskset -c "$server_core" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no \
  --dir "$work" --loglevel warning >/dev/null &
pids+=($!)
redis_pid=$!
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
"$bin/rankd_seed" redis "127.0.0.1:$redis_port" "$entries"

# Listings a second of quobs-rankd $1 (one worker, pinned), and its CPU seconds per 1000 listings.
rankd_rate() {
  local server="$1" port
  port="$(free_port)"
  taskset -c "$server_core" "$server" --listen "127.0.0.1:$port" --db "$work/rank.db" --quiet --device-rate 0 \
    --address-rate 0 --workers 1 >/dev/null 2>&1 &
  local pid=$!
  pids+=($pid)
  wait_http "$port" 1200
  local before after line rate
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  line="$(taskset -c "$client_cores" "$bin/rankd_http_load" "$port" top10 "$connections" "$duration" "$entries" "$client_threads")"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rate="$(awk '{print $3}' <<<"$line")"
  echo "$rate $(calc "($after - $before) / $(getconf CLK_TCK) * 1000 * 1000 / ($rate * $duration)")"
}

# Listings a second of raw Redis (ZREVRANGE 0 9 + ZREVRANK pipelined), and its CPU ms per 1000.
redis_rate() {
  local before after line rate
  before=$(awk '{print $14 + $15}' "/proc/$redis_pid/stat")
  line="$(taskset -c "$client_cores" "$bin/rankd_redis_raw" "127.0.0.1:$redis_port" top10 "$connections" "$duration" \
    "$entries" quobs: "$client_threads")"
  after=$(awk '{print $14 + $15}' "/proc/$redis_pid/stat")
  rate="$(awk '{print $4}' <<<"$line")"
  echo "$rate $(calc "($after - $before) / $(getconf CLK_TCK) * 1000 * 1000 / ($rate * $duration)")"
}

echo "entries per mode: $entries   ${duration}s a run   $connections connections   server core $server_core   load cores $client_cores ($client_threads threads)"
for run in $(seq "$runs"); do
  raw=($(redis_rate))
  printf 'run %s  raw Redis           %9.0f listings/s  %5.2f ms CPU per 1000\n' "$run" "${raw[0]}" "${raw[1]}"
  for entry in "${servers[@]}"; do
    label="${entry%%:*}"
    got=($(rankd_rate "${entry#*:}"))
    # Per core both ways: listings a second with the one core each had, and listings per CPU second
    # (the load tools may not keep a server's core busy when the machine is loaded).
    printf 'run %s  quobs-rankd %-7s %9.0f listings/s  %5.2f ms CPU per 1000  %.2fx raw Redis a second, %.2fx per CPU second\n' \
      "$run" "$label" "${got[0]}" "${got[1]}" "$(calc "${got[0]} / ${raw[0]}")" "$(calc "${raw[1]} / ${got[1]}")"
  done
done
