#!/usr/bin/env bash
# Installs what is missing, builds Gizmol (build/run, Release, through ccache), prepares a base directory from
# the tree's data/ when the configuration names none, and starts Gizmol on the demo layout with processing on.
# Arguments go to the program in place of the demo ("./run.sh -s my.gizmol"; scripts/run-arguments.sh).
# The log is build/run/log/gizmol.log.
set -euo pipefail
callerDir=$(pwd)
cd "$(dirname "$0")"
top=$(pwd)
source "$top/scripts/packages.sh"
source "$top/scripts/run-arguments.sh"
gizmol_install_packages
gizmol_use_ccache "$top"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); start it from a desktop session or under Xvfb." >&2
  exit 1
fi

buildDir="$top/build/run"
configureArgs=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DGIZMOL_BUILD_TESTS=OFF -DGIZMOL_BUILD_BENCH=OFF
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Configured once with these settings, the build folder is left to the build tool: it runs CMake again by
# itself when a CMakeLists.txt changed, and a build with nothing to do is one quick call.
configureStamp="$buildDir/gizmol-configure-args"
if [ ! -f "$buildDir/build.ninja" ] || [ "$(cat "$configureStamp" 2>/dev/null)" != "${configureArgs[*]}" ]; then
  cmake -S "$top" -B "$buildDir" "${configureArgs[@]}" >/dev/null
  printf '%s' "${configureArgs[*]}" >"$configureStamp"
fi
ninja -C "$buildDir" -j "$(nproc)" gizmol

# The base directory: the one the configuration names, else one in the XDG data folder, which the
# configuration then names. The tree's data are copied in without replacing anything already there.
configDir="${XDG_CONFIG_HOME:-$HOME/.config}/SarnoxGizmol"
configFile="$configDir/SarnoxGizmol.conf"
baseDir=""
if [ -f "$configFile" ]; then
  # Root entries come before the first [group] line.
  baseDir=$(sed -n '/^\[/q; s/^base_dir=//p' "$configFile" | head -n1)
fi
if [ -z "$baseDir" ]; then
  baseDir="${XDG_DATA_HOME:-$HOME/.local/share}/gizmol"
  mkdir -p "$configDir"
  if [ -f "$configFile" ]; then
    grep -v '^base_dir=' "$configFile" >"$configFile.new" || true
    { printf 'base_dir=%s\n' "$baseDir"; cat "$configFile.new"; } >"$configFile.tmp"
    rm -f "$configFile.new"
    mv "$configFile.tmp" "$configFile"
  else
    printf 'base_dir=%s\n' "$baseDir" >"$configFile"
  fi
  echo "Base directory: $baseDir (written to $configFile)"
fi
mkdir -p "$baseDir"
cp -rn "$top/data/." "$baseDir/"
# The slave link's companion library follows the build.
if [ -f "$buildDir/libGizmolShare.so" ]; then cp -f "$buildDir/libGizmolShare.so" "$baseDir/"; fi

mkdir -p "$buildDir/log"
cd "$buildDir/log"
gizmol_program_arguments "$callerDir" "$baseDir/layouts/demo.gizmol" "$@"
echo "Starting Gizmol; its log is $buildDir/log/gizmol.log"
exec "$buildDir/gizmol" "${gizmolArguments[@]}"
