#!/usr/bin/env bash
# Runs one morvessa command under valgrind against the project's agent serving
# the sample vault, and fails on any memory error or leak.
#   check.sh MORVESSA AGENT VAULT ARGUMENT...
set -euo pipefail
tool=$1 agent=$2 vault=$3
shift 3
work=$(mktemp -d /tmp/morvessa-valgrind-XXXXXX)
agent_pid=
# The agent is detached, so not this script's child to wait for: it has
# ended once it is gone or a zombie that its new parent has yet to reap.
cleanup() {
  if [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null; then
    while [ -e "/proc/$agent_pid" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$agent_pid/status" 2>/dev/null; do
      sleep 0.1
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work
# Returns once the agent listens.
agent_pid=$("$agent" --vault "$vault" --detach)
valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
  --suppressions="$(dirname "$0")/detached-threads.supp" \
  "$tool" "$@" >"$work/out" 2>"$work/err" && status=0 || status=$?
cat "$work/err" >&2
if [ "$status" -eq 99 ]; then
  echo "valgrind found errors in: morvessa $*" >&2
  exit 1
fi
# The command itself must have worked; its exit status is its own affair.
if [ "$status" -ne 0 ]; then
  echo "morvessa $* exited with $status" >&2
  exit 1
fi
[ -s "$work/out" ] || { echo "morvessa $* printed nothing" >&2; exit 1; }
