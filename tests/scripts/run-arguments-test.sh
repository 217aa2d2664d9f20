#!/usr/bin/env bash
# run.sh's arguments reach the program: the demo only when none are given, and a
# layout named relative to the caller's folder still names the same file.
set -u
source "$(dirname "$0")/../../scripts/run-arguments.sh"
failures=0
expect() { # description, expected words joined by "|", run.sh's arguments...
  local what=$1 expected=$2
  shift 2
  gizmol_program_arguments /home/u/work /base/layouts/demo.gizmol "$@"
  local got
  got=$(IFS='|'; echo "${gizmolArguments[*]}")
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $what: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}
expect "no arguments start the demo" "-s|/base/layouts/demo.gizmol"
expect "a relative layout" "/home/u/work/my song.gizmol" "my song.gizmol"
expect "start switch and a relative layout" "-s|/home/u/work/sets/a.gizmol" -s sets/a.gizmol
expect "an absolute layout" "--start|/tmp/b.gizmol" --start /tmp/b.gizmol
expect "a switch alone" "--help" --help
[ "$failures" -eq 0 ] && echo "run.sh arguments: all cases passed"
exit "$failures"
