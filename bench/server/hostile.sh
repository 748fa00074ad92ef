#!/usr/bin/env bash
# What a normal client sees while quobs-rankd is under hostile load: 20,000 slowloris connections, then
# 4000 clients that never read their answers. Prints the client's latency (p50, max), requests that got
# no answer, the server's peak resident memory for each, and its resident memory 3 s after the attack.
# usage: bench/server/hostile.sh [build dir]   (DURATION overrides the 30 s per load; BEFORE=<path to
# another quobs-rankd> measures that binary too, in the same run). Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
duration="${DURATION:-30}"
. "$here/common.sh"
peak_rss_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

"$bin/rankd_seed" sqlite "$work/seed.db" 1000 >/dev/null

# measure <label> <server binary> <slowloris|nonreading> <connections per attacker> <source addresses...>
measure() {
  local label="$1" server="$2" kind="$3" per="$4"; shift 4
  cp "$work/seed.db" "$work/rank.db"
  rm -f "$work/rank.db-wal" "$work/rank.db-shm"
  local port
  port="$(free_port)"
  "$server" --listen "127.0.0.1:$port" --db "$work/rank.db" --quiet --device-rate 0 --address-rate 0 \
    >/dev/null 2>"$work/server.log" &
  local server_pid=$!
  pids+=("$server_pid")
  wait_http "$port"
  local attackers=()
  for source in "$@"; do
    "$bin/rankd_hostile_clients" "$port" "$kind" "$per" "$duration" "$source" >"$work/attack-$source.log" 2>&1 &
    attackers+=($!)
    pids+=($!)
  done
  sleep 5
  local probe
  probe="$("$bin/rankd_hostile_clients" "$port" probe "$((duration - 8))")"
  for a in "${attackers[@]}"; do wait "$a" || true; done
  sleep 3
  local after
  after="$(rss_kib "$server_pid")"
  local attack_lines
  attack_lines="$(cat "$work"/attack-*.log | tr '\n' ';')"
  rm -f "$work"/attack-*.log
  printf '%-8s %-10s %s | server peak RSS %s KiB, 3 s after %s KiB | %s\n' "$label" "$kind" "$probe" \
    "$(peak_rss_kib "$server_pid")" "$after" "$attack_lines"
  kill "$server_pid"
  wait "$server_pid" || true
}

echo "cores: $(nproc)   descriptor limit: $(ulimit -n)   ${duration}s per load"
for entry in "${servers[@]}"; do
  label="${entry%%:*}"
  server="${entry#*:}"
  # Two attacking processes, as one process holds at most the descriptor limit.
  measure "$label" "$server" slowloris 10000 127.0.1.1 127.0.2.1
  measure "$label" "$server" nonreading 4000 127.0.3.1
done
