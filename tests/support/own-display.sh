#!/usr/bin/env bash
# Runs one test program on an X display of its own: a fresh Xvfb that lives as
# long as the program. GUI tests share nothing through the display this way
# (clipboard owner, focus, stacking, the pointer, window-manager state), so
# they can run side by side on a loaded machine as they do one at a time.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/gizmol-display.XXXXXX") || exit 1
numberFile="$dir/display"
# Xvfb picks a free display itself and writes its number to descriptor 3.
# -terminate: should this script be killed outright, the server still ends with
# its last client.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -terminate 3>"$numberFile" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
stop() {
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 600); do
  [ -s "$numberFile" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ ! -s "$numberFile" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$numberFile")"
"$@"
status=$?
exit "$status"
