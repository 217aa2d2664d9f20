#!/usr/bin/env bash
# Builds the benchmarks in Release (build/release) and runs them: the reference layout
# with 1, 10 and 100 voices for 60 s of audio at 44100 Hz and block 256 through the
# offline block cycle, then the micro-benchmarks of the signal modules. Prints the
# numbers; asserts nothing about them. Extra arguments go to every offline run
# (for example --seconds 10).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
source "$top/scripts/packages.sh"
gizmol_install_packages

export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
mkdir -p "$CCACHE_DIR"
releaseDir="$top/build/release"
cmake -S "$top" -B "$releaseDir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGIZMOL_BUILD_TESTS=OFF -DGIZMOL_BUILD_BENCH=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$releaseDir" -j "$(nproc)" --target gizmol_offline_bench gizmol_module_benchmarks

for voices in 1 10 100; do
  # Each run in its own process, so the peak memory is that run's; the start-up log stays out.
  "$releaseDir/bench/gizmol_offline_bench" --voices "$voices" --seconds 60 --rate 44100 --block 256 "$@" |
    sed -n '/^Reference layout/,$p' | grep -v '^Passed Pa_Terminate'
  echo
done

"$releaseDir/bench/gizmol_module_benchmarks" --benchmark_min_time=0.2
