# Debian packages Gizmol builds, runs and tests with. Sourced by test.sh and run.sh.
gizmolPackages=(
  cmake ninja-build g++ pkg-config ccache python3 locales
  libwxgtk3.2-dev libwxbase3.2-1
  portaudio19-dev libsndfile1-dev libcurl4-openssl-dev libxerces-c-dev
  libftgl-dev libglu1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  jackd2 xvfb xauth
)

# Installs whatever is missing; quick when everything is there.
gizmol_install_packages() {
  local missing=()
  local pkg
  for pkg in "${gizmolPackages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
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
