#!/usr/bin/env bash
# Builds the offline driver in Release (build/release, through ccache), then renders the reference work
# flat, grouped and polyphonic in Gizmol and in whichever of Pd, scsynth and Csound are installed
# (Debian: puredata-core, supercollider-server, csound; none of them is required, nothing here installs
# them), in paired rounds, and prints each program's whole-process time, the ratios Gizmol / program and
# the whole as a markdown table. Arguments go to bench/peers.py (--voices N, --seconds S, --rounds R,
# --block B, --cpu N to pin every program to one CPU, --check to compare the programs' sound in place of
# timing them). The numbers are printed, not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
source "$top/scripts/packages.sh"
gizmol_install_packages

gizmol_use_ccache "$top"
releaseDir="$top/build/release"
cmake -S "$top" -B "$releaseDir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGIZMOL_BUILD_TESTS=OFF -DGIZMOL_BUILD_BENCH=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$releaseDir" -j "$(nproc)" --target gizmol_offline_bench >/dev/null

exec python3 "$top/bench/peers.py" --gizmol "$releaseDir/bench/gizmol_offline_bench" "$@"
