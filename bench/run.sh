#!/usr/bin/env bash
# Builds the benchmarks in Release (build/release, through ccache) and runs them: for
# 1, 10 and 100 voices it writes the reference layout as a layout file, loads it and
# renders 60 s of audio at 44100 Hz and block 256 through the offline block cycle, then
# runs the micro-benchmarks of the signal modules and of the per-bin spectral kernels.
# Prints the numbers; asserts nothing about them. Extra arguments go to every offline
# run (for example --seconds 10).
# The programs' diagnostic lines go to build/release/bench/run.log.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
source "$top/scripts/packages.sh"
gizmol_install_packages

jobs=$(nproc)
gizmol_use_ccache "$top"
releaseDir="$top/build/release"
cmake -S "$top" -B "$releaseDir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGIZMOL_BUILD_TESTS=OFF -DGIZMOL_BUILD_BENCH=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$releaseDir" -j "$jobs" --target gizmol_offline_bench gizmol_module_benchmarks fft_bin_kernel_bench grain_bench

bench="$releaseDir/bench/gizmol_offline_bench"
layouts="$releaseDir/bench/layouts"
log="$releaseDir/bench/run.log"
mkdir -p "$layouts"
: >"$log"
failed() { echo "$1 failed; the programs' diagnostic lines:"; tail -n 40 "$log"; exit 1; }

for voices in 1 10 100; do
  layout="$layouts/reference-$voices.gizmol"
  "$bench" --write-reference "$voices" "$layout" 2>>"$log" >/dev/null || failed "Writing $layout"
  # Each run in its own process, so that the peak memory is that run's.
  "$bench" --seconds 60 --rate 44100 --block 256 "$@" "$layout" 2>>"$log" || failed "The run of $layout"
  echo
done

# The same 100 voices, each in a group of its own: what groups and their connectors cost.
layout="$layouts/reference-grouped-100.gizmol"
"$bench" --write-reference-grouped 100 "$layout" 2>>"$log" >/dev/null || failed "Writing $layout"
"$bench" --seconds 60 --rate 44100 --block 256 "$@" "$layout" 2>>"$log" || failed "The run of $layout"
echo

# The work played by polyphony adapters: 100 voices, each holding a note of its own.
layout="$layouts/reference-poly-100.gizmol"
"$bench" --write-reference-poly 100 "$layout" 2>>"$log" >/dev/null || failed "Writing $layout"
"$bench" --seconds 60 --rate 44100 --block 256 "$@" "$layout" 2>>"$log" || failed "The run of $layout"
echo

# The layout reader on a layout of 10,002 modules (2500 voices; it plays silence, so it is only read).
layout="$layouts/reference-2500.gizmol"
"$bench" --write-reference 2500 "$layout" 2>>"$log" >/dev/null || failed "Writing $layout"
"$bench" --read-only "$layout" 2>>"$log" || failed "Reading $layout"
echo

"$releaseDir/bench/gizmol_module_benchmarks" --benchmark_min_time=0.2 2>>"$log" || failed "The micro-benchmarks"
"$releaseDir/bench/fft_bin_kernel_bench" --benchmark_min_time=0.2 2>>"$log" || failed "The spectral micro-benchmarks"
"$releaseDir/bench/grain_bench" --benchmark_min_time=0.2 2>>"$log" || failed "The grain micro-benchmarks"
