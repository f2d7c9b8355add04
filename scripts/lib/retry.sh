# shellcheck shell=bash
# retry WHAT -- COMMAND...: runs COMMAND up to four times, 10, 20 and 30
# seconds apart, since a registry or mirror may fail for a moment (a name
# that does not resolve, a connection cut off). When every try failed it
# says which fetch it was and how to try again, and returns COMMAND's status.
# QUILLORA_FETCH_TRIES and QUILLORA_FETCH_PAUSE (seconds) change the count
# and the first pause.
retry() {
  local what=$1 tries=${QUILLORA_FETCH_TRIES:-4} pause=${QUILLORA_FETCH_PAUSE:-10} try status
  shift
  [ "${1:-}" = "--" ] && shift
  for ((try = 1; ; try++)); do
    "$@" && return 0
    status=$?
    if [ "$try" -ge "$tries" ]; then
      echo "error: $what failed $tries times (last exit status $status): $*" >&2
      echo "error: check the network and the registry, then run the same command again" >&2
      return $status
    fi
    echo "note: $what failed (exit status $status, try $try of $tries); again in ${pause}s" >&2
    sleep "$pause"
    pause=$((pause + ${QUILLORA_FETCH_PAUSE:-10}))
  done
}
