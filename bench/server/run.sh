#!/usr/bin/env bash
# Benchmarks of quobs-rankd with 1,000,000 entries per mode, both stores, beside raw Redis.
# usage: bench/server/run.sh [build dir]   (ENTRIES and DURATION override the defaults)
# Needs wrk and redis-server (tools/install_deps.sh installs both). Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
entries="${ENTRIES:-1000000}"
duration="${DURATION:-10}"
bin="$build/bin"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_http() { for _ in $(seq 200); do curl -sf "http://127.0.0.1:$1/healthz" >/dev/null && return 0; sleep 0.05; done; return 1; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# One line per wrk run: requests/s, p50, p99.
wrk_line() {
  local label="$1"; shift
  local out
  out="$(wrk --latency "$@")"
  local rps p50 p99 errors
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
  p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
  errors="$(grep -E 'Non-2xx|Socket errors' <<<"$out" | tr '\n' ' ' || true)"
  printf '%-34s %10s req/s   p50 %-9s p99 %-9s %s\n' "$label" "$rps" "$p50" "$p99" "$errors"
}

# wrk for the listing; submissions (and the listing again) with rankd_http_load, whose latencies are
# exact per request: wrk's latency figures for scripted requests did not match the server's own.
run_http() {
  local name="$1" port="$2"
  local top="http://127.0.0.1:$port/quobs/records/time/json/10/bottom"
  curl -s "$top" | head -c 200; echo " ..."
  wrk_line "wrk $name top10 c=1" -t1 -c1 -d"${duration}s" "$top"
  wrk_line "wrk $name top10 c=50" -t4 -c50 -d"${duration}s" "$top"
  for c in 1 50; do echo -n "$name "; "$bin/rankd_http_load" "$port" top10 "$c" "$duration" "$entries"; done
  for c in 1 50; do echo -n "$name "; "$bin/rankd_http_load" "$port" submit "$c" "$duration" "$entries"; done
}

echo "cores: $(nproc)   entries per mode: $entries   run: ${duration}s each"
echo "== seeding SQLite"
"$bin/rankd_seed" sqlite "$work/rank.db" "$entries"
echo "== index and store start (Google Benchmark)"
RANKD_BENCH_DB="$work/rank.db" "$bin/rankd_bench" --benchmark_counters_tabular=true

echo "== quobs-rankd, SQLite store"
port="$(free_port)"
"$bin/quobs-rankd" --listen "127.0.0.1:$port" --db "$work/rank.db" --quiet --device-rate 0 --address-rate 0 &
pids+=($!)
rankd_pid=$!
wait_http "$port"
echo "server RSS after start: $(rss_kib $rankd_pid) KiB for $((2 * entries)) entries"
run_http "sqlite" "$port"
kill "$rankd_pid"; wait "$rankd_pid" || true

echo "== Redis store"
redis_port="$(free_port)"
redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" --loglevel warning >/dev/null &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
"$bin/rankd_seed" redis "127.0.0.1:$redis_port" "$entries"
echo "redis used_memory: $(redis-cli -p "$redis_port" info memory | awk -F: '/^used_memory:/ {print $2}' | tr -d '\r') bytes"
port="$(free_port)"
"$bin/quobs-rankd" --listen "127.0.0.1:$port" --redis "127.0.0.1:$redis_port" --quiet --device-rate 0 --address-rate 0 &
pids+=($!)
rankd_pid=$!
wait_http "$port"
run_http "redis" "$port"
kill "$rankd_pid"; wait "$rankd_pid" || true

echo "== raw Redis, same work (ZREVRANGE 0 9 + ZREVRANK pipelined; ZADD)"
for c in 1 50; do "$bin/rankd_redis_raw" "127.0.0.1:$redis_port" top10 "$c" "$duration" "$entries"; done
for c in 1 50; do "$bin/rankd_redis_raw" "127.0.0.1:$redis_port" submit "$c" "$duration" "$entries"; done
