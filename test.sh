#!/usr/bin/env bash
# Installs what the build and the tests need, builds Gizmol with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test, then builds and runs the
# threading tests under ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
source "$top/scripts/packages.sh"
gizmol_install_packages

jobs=$(nproc)
gizmol_use_ccache "$top"

# ---------------------------------------------------------------------------
# Services some tests need. Each starts only when tests labelled for it exist,
# and everything started here stops on exit.
servicePids=()
stopServices() {
  for pid in "${servicePids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  servicePids=()
}
trap stopServices EXIT
trap 'exit 130' INT TERM  # run the EXIT trap on interruption too

startJack() {
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_DEFAULT_SERVER="gizmol_test_$$"
  jackd --no-realtime -d dummy -r 44100 -p 256 >"$1/jackd.log" 2>&1 &
  servicePids+=($!)
  for _ in $(seq 1 100); do
    if jack_lsp >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "JACK server did not start:"; cat "$1/jackd.log"; return 1
}

hasTests() { # build dir, ctest label selection args...
  local dir=$1; shift
  (cd "$dir" && ctest -N "$@" | grep -q 'Total Tests: [1-9]')
}

runSuite() { # build dir, description, ctest args...
  local dir=$1 what=$2; shift 2
  echo "=== $what"
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$jobs" "$@")
}

configure() { # build dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

# ---------------------------------------------------------------------------
# AddressSanitizer + UndefinedBehaviorSanitizer: every test.
asanDir="$top/build/asan"
configure "$asanDir" -DGIZMOL_SANITIZE="address;undefined"
cmake --build "$asanDir" -j "$jobs"

# Tests never read or write the user's own configuration.
export XDG_CONFIG_HOME="$top/build/test-config"
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"

# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes a thread's
# dynamic TLS block that happens to start 16 bytes into a page for an old glibc
# layout and reads a made-up range from the word before it, so the leak check at
# exit dies now and then ("Tracer caught signal 11") in programs that load
# libraries with TLS (Mesa, GTK). Static TLS and every stack are still scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp"

status=0
runSuite "$asanDir" "tests" -LE 'jack|gui' || status=1
if hasTests "$asanDir" -L jack; then
  # libjack's own client thread can crash while clients open and close quickly on a loaded
  # machine (a fault of the library, seen once in a busy run): a JACK suite that fails is run
  # once more, and fails the run only when it fails again.
  startJack "$asanDir" && runSuite "$asanDir" "tests against JACK" -L jack --repeat until-pass:2 || status=1
  stopServices
fi
if hasTests "$asanDir" -L gui; then
  # Each GUI test starts an Xvfb display of its own (tests/support/own-display.sh).
  # Tests that move the real pointer (their names say "RealMouse") still run after
  # the others, one at a time, so that no other program's load slows their gestures.
  runSuite "$asanDir" "GUI tests under Xvfb" -L gui -E RealMouse || status=1
  if hasTests "$asanDir" -L gui -R RealMouse; then
    echo "=== GUI tests that move the real pointer"
    (cd "$asanDir" && ctest --output-on-failure --timeout 300 -j 1 -L gui -R RealMouse) || status=1
  fi
fi

# ---------------------------------------------------------------------------
# ThreadSanitizer: the threading tests only.
tsanDir="$top/build/tsan"
configure "$tsanDir" -DGIZMOL_SANITIZE=thread -DGIZMOL_THREAD_TESTS_ONLY=ON -DGIZMOL_BUILD_BENCH=OFF
cmake --build "$tsanDir" -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp"
# ThreadSanitizer cannot map its shadow memory under the address randomisation
# of some kernels: run without it where the system allows.
noRandomisation=()
if setarch "$(uname -m)" -R true 2>/dev/null; then noRandomisation=(setarch "$(uname -m)" -R); fi
if hasTests "$tsanDir" -L threads; then
  # Threading tests that meet the GUI toolkit (label "gui-threads") start a display of their own.
  echo "=== threading tests under ThreadSanitizer"
  (cd "$tsanDir" && "${noRandomisation[@]}" ctest --output-on-failure --timeout 300 -j "$jobs" -L threads) || status=1
fi

if [ "$status" -ne 0 ]; then
  echo "FAILED"
  exit 1
fi
echo "All tests passed"
