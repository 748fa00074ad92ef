# Sourced by the server benchmarks: a scratch directory and the processes started into it, both
# removed on exit, descriptors raised to the hard limit, and small helpers. Expects $build.
bin="$build/bin"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The load tools get half the cores as threads (CLIENT_THREADS), the service the rest as its workers,
# so a server and its load generator do not fight over the same cores.
client_threads="${CLIENT_THREADS:-$(( $(nproc) / 2 ))}"
[ "$client_threads" -ge 1 ] || client_threads=1
workers=$(( $(nproc) - client_threads ))
[ "$workers" -ge 1 ] || workers=1
# The servers a run measures, as "label:binary": this build's, after BEFORE's when that is set.
servers=("after:$bin/quobs-rankd")
[ -n "${BEFORE:-}" ] && servers=("before:$BEFORE" "${servers[@]}")
# Every connection is a descriptor, on both sides.
ulimit -n "$(ulimit -Hn)"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Waits until the service on port $1 answers its health check, for at most $2 tries of 50 ms (200).
wait_http() {
  for _ in $(seq "${2:-200}"); do curl -sf "http://127.0.0.1:$1/healthz" >/dev/null && return 0; sleep 0.05; done
  return 1
}
