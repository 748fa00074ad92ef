#!/usr/bin/env bash
# quobs-rankd on a replicated Redis: the failover run at a benchmark's size (rankd_failover_bench:
# DEVICES, default 3000, through three instances, SIGKILL of the primary, then SIGSTOP of the new one for
# HANG seconds), with one replica and with two, Redis's memory per device holding ENTRIES entries per mode, the listing rate of one, two
# and three instances on one Redis, and the submission rate of one instance whose writes wait for a
# replica beside one that waits for none, and what registering a device adds to Redis's memory.
# usage: bench/server/failover.sh [build dir]   (DEVICES, HANG, ENTRIES (default 1,000,000), DURATION
# (default 10 s per rate) and CLIENT_THREADS override the defaults). Run by hand, not in CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
entries="${ENTRIES:-1000000}"
duration="${DURATION:-10}"
. "$here/common.sh"
redis_memory() { redis-cli -p "$1" info memory | awk -F: '/^used_memory:/ {print $2}' | tr -d '\r'; }
# CPU seconds the processes $@ have used, user and system.
process_cpu() {
  local ticks=0
  for p in "$@"; do ticks=$(( ticks + $(awk '{ print $14 + $15 }' "/proc/$p/stat") )); done
  awk "BEGIN { print $ticks / $(getconf CLK_TCK) }"
}
# CPU seconds the Redis on port $1 has used, user and system.
redis_cpu() { redis-cli -p "$1" info cpu | awk -F: '/^used_cpu_(sys|user):/ { sum += $2 } END { print sum }'; }

echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $client_threads client threads, $((workers / 3 > 0 ? workers / 3 : 1)) workers per instance"
for replicas in 1 2; do
  echo "== failover run, $replicas replica(s)"
  "$bin/rankd_failover_bench" "${DEVICES:-3000}" "$client_threads" 5 "${HANG:-5}" "$replicas"
done

echo "== a primary and a replica holding $entries entries per mode"
primary="$(free_port)"
replica="$(free_port)"
for port in "$primary" "$replica"; do
  mkdir -p "$work/$port"
  extra=()
  [ "$port" = "$replica" ] && extra=(--replicaof 127.0.0.1 "$primary")
  redis-server --port "$port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work/$port" --loglevel warning \
    --repl-diskless-sync-delay 0 "${extra[@]}" >/dev/null &
  pids+=($!)
  for _ in $(seq 100); do redis-cli -p "$port" ping >/dev/null 2>&1 && break; sleep 0.05; done
done
empty="$(redis_memory "$primary")"
"$bin/rankd_seed" redis "127.0.0.1:$primary" "$entries"
used="$(redis_memory "$primary")"
printf 'redis used_memory: %s bytes above %s empty; %.1f bytes per entry, %.1f per device (an entry in each mode and a nickname)\n' \
  "$((used - empty))" "$empty" "$(awk "BEGIN { print ($used - $empty) / (2 * $entries) }")" \
  "$(awk "BEGIN { print ($used - $empty) / $entries }")"
for _ in $(seq 600); do
  redis-cli -p "$replica" info replication | grep -q 'master_link_status:up' && break
  sleep 0.1
done
printf 'replica used_memory: %s bytes\n' "$(redis_memory "$replica")"

# Each instance gets a third of the service's cores as workers, whatever the number running.
instance_workers=$(( workers / 3 > 0 ? workers / 3 : 1 ))
# Starts $1 instances on the primary with the flags after it; leaves their ports in $ports.
start_instances() {
  local count="$1"
  shift
  ports=()
  instance_pids=()
  for _ in $(seq "$count"); do
    local port
    port="$(free_port)"
    "$bin/quobs-rankd" --listen "127.0.0.1:$port" --redis "127.0.0.1:$primary" --quiet --device-rate 0 \
      --address-rate 0 --workers "$instance_workers" "$@" >/dev/null 2>>"$work/instances.log" &
    instance_pids+=($!)
    pids+=($!)
    wait_http "$port"
    ports+=("$port")
  done
}
stop_instances() {
  for p in "${instance_pids[@]}"; do kill "$p"; wait "$p" || true; done
}
# Runs rankd_http_load on every port at once, 50 connections each, the client threads shared out;
# prints each line and the sum of the rates.
load_all() {
  local what="$1"
  local threads=$(( client_threads / ${#ports[@]} > 0 ? client_threads / ${#ports[@]} : 1 ))
  local outputs=() loads=()
  local cpu_before instances_before started
  cpu_before="$(redis_cpu "$primary")"
  instances_before="$(process_cpu "${instance_pids[@]}")"
  started="$(date +%s.%N)"
  for port in "${ports[@]}"; do
    "$bin/rankd_http_load" "$port" "$what" 50 "$duration" "$entries" "$threads" >"$work/load-$port" &
    loads+=($!)
    outputs+=("$work/load-$port")
  done
  for p in "${loads[@]}"; do wait "$p"; done
  local seconds redis_seconds instance_seconds requests
  seconds="$(awk "BEGIN { print $(date +%s.%N) - $started }")"
  redis_seconds="$(awk "BEGIN { print $(redis_cpu "$primary") - $cpu_before }")"
  instance_seconds="$(awk "BEGIN { print $(process_cpu "${instance_pids[@]}") - $instances_before }")"
  cat "${outputs[@]}"
  requests="$(awk '{ sum += $3 } END { print sum }' "${outputs[@]}")"
  printf 'total: %.0f req/s; primary Redis busy %.0f %% of a core, %.1f us CPU a request; instances %.2f cores busy, %.1f us CPU a request\n' \
    "$requests" "$(awk "BEGIN { print 100 * $redis_seconds / $seconds }")" \
    "$(awk "BEGIN { print 1e6 * $redis_seconds / ($requests * $seconds) }")" \
    "$(awk "BEGIN { print $instance_seconds / $seconds }")" \
    "$(awk "BEGIN { print 1e6 * $instance_seconds / ($requests * $seconds) }")"
}

echo "== registrations through one instance: each device's model string and country"
start_instances 1
before="$(redis_memory "$primary")"
load_all register
registered="$(redis-cli -p "$primary" hlen quobs:so | tr -d '\r')"
printf '%s devices registered: %.1f bytes of used_memory each for the model string and the country\n' \
  "$registered" "$(awk "BEGIN { print ($(redis_memory "$primary") - $before) / $registered }")"
stop_instances

for count in 1 2 3; do
  echo "== listings through $count instance(s) on one Redis"
  start_instances "$count"
  load_all top10
  stop_instances
done

for replicas in 0 1; do
  echo "== submissions through one instance, writes waiting for $replicas replica(s)"
  start_instances 1 --redis-min-replicas "$replicas"
  load_all submit
  stop_instances
done
