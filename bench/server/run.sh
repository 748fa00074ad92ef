#!/usr/bin/env bash
# Benchmarks of quobs-rankd: memory and start-up at ENTRIES per mode (default 1,000,000) and at
# BIG_ENTRIES per mode (default 5,000,000; 0 skips it), listing and submission rates of both stores
# beside raw Redis holding the same data.
# usage: bench/server/run.sh [build dir]   (ENTRIES, BIG_ENTRIES and DURATION override the defaults;
# BEFORE=<another quobs-rankd> measures that binary's listing rate too, on the same data in the same run;
# CLIENT_THREADS sets the load tools' threads, default half the cores; the service gets the other half
# as its workers, so a server and its load generator do not fight over the same cores)
# Every listing asks for a random seeded device. Needs redis-server (tools/install_deps.sh installs it).
# Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
entries="${ENTRIES:-1000000}"
big_entries="${BIG_ENTRIES:-5000000}"
duration="${DURATION:-10}"
. "$here/common.sh"
# Its waits for the service get 1200 tries (a minute): start-up at 5,000,000 entries per mode takes seconds.
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

# Starts quobs-rankd on the SQLite file $1 and prints the time until it answers, the load time it
# logs and its resident memory; leaves rankd_pid and port set.
start_sqlite() {
  local db="$1" label="$2"
  port="$(free_port)"
  local started
  started="$(now)"
  "$bin/quobs-rankd" --listen "127.0.0.1:$port" --db "$db" --quiet --device-rate 0 --address-rate 0 \
    --workers "$workers" >"$work/rankd.out" &
  rankd_pid=$!
  pids+=($rankd_pid)
  wait_http "$port" 1200
  local answered
  answered="$(now)"
  local loaded
  loaded="$(grep -o 'loaded in [0-9.]* s' "$work/rankd.out" | awk '{print $3}')"
  rss_last="$(rss_kib "$rankd_pid")"
  printf '%s: answering after %.2f s (ranking loaded in %s s), RSS %s KiB\n' "$label" \
    "$(calc "$answered - $started")" "$loaded" "$rss_last"
}

# Resident bytes per entry of the server holding $1 entries per mode, whole and above an empty server.
per_entry() {
  local count="$1"
  printf 'bytes per entry at %s per mode: %.1f whole process, %.1f above an empty server\n' "$count" \
    "$(calc "$rss_last * 1024 / (2 * $count)")" "$(calc "($rss_last - $rss_empty) * 1024 / (2 * $count)")"
}

stop_rankd() { kill "$rankd_pid"; wait "$rankd_pid" || true; }

# rankd_http_load's requests/s of one run, also kept in $work/<name>-<work>-<c>.
http_load() {
  local name="$1" port="$2" what="$3" c="$4"
  local line
  line="$("$bin/rankd_http_load" "$port" "$what" "$c" "$duration" "$entries" "$client_threads")"
  echo "$name $line"
  awk '{print $3}' <<<"$line" >"$work/$name-$what-$c"
}

# Listings and submissions with rankd_http_load, whose latencies are exact per request.
run_http() {
  local name="$1" port="$2"
  curl -s "http://127.0.0.1:$port/quobs/records/time/json/10/bottom" | head -c 200; echo " ..."
  for c in 1 50; do http_load "$name" "$port" top10 "$c"; done
  for c in 1 50; do http_load "$name" "$port" submit "$c"; done
}

echo "cores: $(nproc)   entries per mode: $entries   run: ${duration}s each   client threads: $client_threads   service workers: $workers"
echo "== seeding SQLite"
"$bin/rankd_seed" sqlite "$work/rank.db" "$entries"
"$bin/rankd_seed" sqlite "$work/empty.db" 0
echo "== index and store start (Google Benchmark)"
RANKD_BENCH_DB="$work/rank.db" "$bin/rankd_bench" --benchmark_counters_tabular=true

if [ -n "${BEFORE:-}" ]; then
  echo "== BEFORE ($BEFORE), SQLite store, listing"
  port="$(free_port)"
  "$BEFORE" --listen "127.0.0.1:$port" --db "$work/rank.db" --quiet --device-rate 0 --address-rate 0 \
    --workers "$workers" &
  pids+=($!)
  rankd_pid=$!
  wait_http "$port" 1200
  for c in 1 50; do
    echo -n "before "; "$bin/rankd_http_load" "$port" top10 "$c" "$duration" "$entries" "$client_threads"
  done
  kill "$rankd_pid"; wait "$rankd_pid" || true
fi

echo "== quobs-rankd, SQLite store"
start_sqlite "$work/empty.db" "empty store"
rss_empty="$rss_last"
stop_rankd
start_sqlite "$work/rank.db" "$entries per mode"
per_entry "$entries"
run_http "sqlite" "$port"
# Submissions fill SQLite's page cache (bounded by --cache-mb) and add no devices: the figure again.
rss_last="$(rss_kib "$rankd_pid")"
echo "after the listing and submission runs: RSS $rss_last KiB"
per_entry "$entries"
stop_rankd

echo "== Redis store"
redis_port="$(free_port)"
redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" --loglevel warning >/dev/null &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
redis_empty="$(redis-cli -p "$redis_port" info memory | awk -F: '/^used_memory:/ {print $2}' | tr -d '\r')"
"$bin/rankd_seed" redis "127.0.0.1:$redis_port" "$entries"
redis_used="$(redis-cli -p "$redis_port" info memory | awk -F: '/^used_memory:/ {print $2}' | tr -d '\r')"
printf 'redis used_memory: %s bytes, %.1f per entry above an empty server\n' "$redis_used" \
  "$(calc "($redis_used - $redis_empty) / (2 * $entries)")"
port="$(free_port)"
"$bin/quobs-rankd" --listen "127.0.0.1:$port" --redis "127.0.0.1:$redis_port" --quiet --device-rate 0 --address-rate 0 \
  --workers "$workers" &
pids+=($!)
rankd_pid=$!
wait_http "$port" 1200
run_http "redis" "$port"
stop_rankd

echo "== raw Redis, same work (ZREVRANGE 0 9 + ZREVRANK pipelined; ZADD)"
for c in 1 50; do
  line="$("$bin/rankd_redis_raw" "127.0.0.1:$redis_port" top10 "$c" "$duration" "$entries" quobs: "$client_threads")"
  echo "$line"
  awk '{print $4}' <<<"$line" >"$work/raw-top10-$c"
done
for c in 1 50; do
  "$bin/rankd_redis_raw" "127.0.0.1:$redis_port" submit "$c" "$duration" "$entries" quobs: "$client_threads"
done
# Redis serves on one thread, whose writes wake fewer client threads when there are fewer: its best here.
echo -n "one client thread: "
"$bin/rankd_redis_raw" "127.0.0.1:$redis_port" top10 50 "$duration" "$entries" quobs: 1
for c in 1 50; do
  printf 'listing rate c=%s: embedded store / raw Redis = %.1f\n' "$c" \
    "$(calc "$(cat "$work/sqlite-top10-$c") / $(cat "$work/raw-top10-$c")")"
done

if [ "$big_entries" -gt 0 ]; then
  echo "== start-up at $big_entries per mode"
  rm -f "$work/rank.db"*
  "$bin/rankd_seed" sqlite "$work/big.db" "$big_entries"
  start_sqlite "$work/big.db" "$big_entries per mode"
  per_entry "$big_entries"
  stop_rankd
fi
