#!/usr/bin/env bash
# quobs-rankd on the crafted ranking (tests/server/crafted_ranking.h: ENTRIES - 1 devices whose ids sort
# first, their submissions in the order that lines a fixed-seed treap up into a chain, and one ordinary
# device below them) beside a random ranking of the same size. For each server: its listing rate with
# every listing asking for a random device of the ranking, then one ordinary submission and whether the
# server is still up after it, and again after a restart on the same file.
# usage: bench/server/crafted.sh [build dir]   (ENTRIES (250000), DURATION (10 s per run) and
# CLIENT_THREADS as in run.sh; BEFORE=<another quobs-rankd> measures that binary too, in the same run).
# Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
entries="${ENTRIES:-250000}"
duration="${DURATION:-10}"
. "$here/common.sh"

"$bin/rankd_seed" crafted "$work/crafted.db" "$entries"
"$bin/rankd_seed" sqlite "$work/random.db" "$entries"

# Starts server $1 on a fresh copy of ranking $2 (or, with $3 = again, on the file the last run left);
# leaves server_pid and port set.
start() {
  local server="$1" ranking="$2"
  if [ "${3:-}" != again ]; then
    cp "$work/$ranking.db" "$work/rank.db"
    rm -f "$work/rank.db-wal" "$work/rank.db-shm"
  fi
  port="$(free_port)"
  "$server" --listen "127.0.0.1:$port" --db "$work/rank.db" --quiet --device-rate 0 --address-rate 0 \
    --workers "$workers" >/dev/null 2>"$work/server.log" &
  server_pid=$!
  pids+=("$server_pid")
  wait_http "$port" 1200
}

# One ordinary submission; prints its status and whether the server is up a moment later.
ordinary_write() {
  local status
  status="$(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
    --data "{\"record\":7,\"user\":\"ana\",\"mode\":0,\"deviceID\":\"ordinary-$1\"}" \
    "http://127.0.0.1:$port/quobs/record/json/new/" || true)"
  sleep 0.5
  if kill -0 "$server_pid" 2>/dev/null; then echo "write $status, server up"; else echo "write $status, server DOWN"; fi
}

stop() { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }

echo "cores: $(nproc)   entries: $entries   run: ${duration}s each   client threads: $client_threads   service workers: $workers"
for entry in "${servers[@]}"; do
  label="${entry%%:*}"
  server="${entry#*:}"
  for ranking in random crafted; do
    ids=seeded
    [ "$ranking" = crafted ] && ids=crafted
    start "$server" "$ranking"
    for c in 1 50; do
      echo "$label $ranking $("$bin/rankd_http_load" "$port" top10 "$c" "$duration" "$entries" "$client_threads" "$ids")"
    done
    echo "$label $ranking first ordinary write: $(ordinary_write 1)"
    stop
    start "$server" "$ranking" again || { echo "$label $ranking: no answer after the restart"; stop; continue; }
    echo "$label $ranking after a restart: $(ordinary_write 2)"
    stop
  done
done
