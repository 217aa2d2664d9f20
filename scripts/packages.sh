# Debian packages Gizmol builds, runs and tests with, and its compiler cache. Sourced by test.sh and bench/run.sh.
gizmolPackages=(
  cmake ninja-build g++ pkg-config ccache python3 locales
  libwxgtk3.2-dev libwxbase3.2-1 libgtk-3-dev
  portaudio19-dev librtmidi-dev libsndfile1-dev libcurl4-openssl-dev libxerces-c-dev libmuparser-dev
  libftgl-dev libglu1-mesa-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  jackd2 libjack-jackd2-dev xvfb xauth libxtst-dev libgl1-mesa-dri jwm
  dragonfly-reverb-vst
)

# The listed packages that are not installed, one a line: one query of the
# package database for the whole list (a package it does not know is missing).
gizmol_missing_packages() {
  local -A installed=()
  local name want flag state
  while read -r name want flag state; do
    if [ "$flag $state" = "ok installed" ]; then installed[$name]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${gizmolPackages[@]}" 2>/dev/null)
  local pkg
  for pkg in "${gizmolPackages[@]}"; do
    if [ -z "${installed[$pkg]:-}" ]; then echo "$pkg"; fi
  done
}

# Installs whatever is missing; quick when everything is there.
gizmol_install_packages() {
  local missing=()
  mapfile -t missing < <(gizmol_missing_packages)
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Compiler cache in the user's cache folder, shared by every build folder of
# the checkout and by checkouts elsewhere (the add_subdirectory check builds
# the core again in another folder). Takes the checkout's top folder.
gizmol_use_ccache() {
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$1}"
  export CCACHE_NOHASHDIR=1
  mkdir -p "$CCACHE_DIR"
}
