#!/usr/bin/env bash
# Builds mivo and ticksub and runs every test: once in a normal build (build/)
# and once with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
# then fuzzes each libFuzzer target for about a minute (build-fuzz/).
# Installs the tools it needs first when run as root.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
jobs=8

needed=(cmake g++ make libgtest-dev python3 nasm dosbox clang libclang-rt-14-dev binutils man-db xvfb xauth
        chromium)

install_missing() {
  local missing=()
  for package in "${needed[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}" >&2
    echo "install them (as root: apt-get install -y ${missing[*]}) and run this again" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Configures, builds and tests one build directory; extra words go to cmake.
build_and_test() {
  local dir="$1"
  shift
  echo "=== $dir"
  cmake -S "$repo" -B "$repo/$dir" "$@"
  cmake --build "$repo/$dir" -j "$jobs"
  (cd "$repo/$dir" && ctest --output-on-failure -j "$jobs")
}

# The playground's npm packages (the emulator, and playwright-core, which drives chromium in
# the browser tests) into build/node_modules, at the versions of npm-packages.txt; npm itself
# from Debian when the machine has none.
install_npm_packages() {
  if ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "npm is missing: install it (as root: apt-get install -y npm) and run this again" >&2
      exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y npm
  fi
  local packages
  mapfile -t packages < <(awk '!/^#/ && NF >= 2 { print $1 "@" $2 }' \
                          "$repo/mivodos/playground/npm-packages.txt")
  mkdir -p "$repo/build"
  npm install --prefix "$repo/build" --save-exact --no-audit --no-fund "${packages[@]}"
}

install_missing
install_npm_packages
# Every tool is installed now: a test that finds one missing fails instead of
# reporting a skip, as under CI=true.
export CI=true
build_and_test build
build_and_test build-asan -DMIVO_SANITIZE=ON
# About a minute of fuzzing per target (clang, ASan, UBSan, libFuzzer); a
# crash, leak, sanitizer report or time-out fails the script.
echo "=== fuzzing"
"$repo/tools/fuzz.sh" 60
echo "all tests passed"
