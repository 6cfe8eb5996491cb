#!/usr/bin/env bash
# One entry point for setting up, building, testing and demonstrating the module.
#   ./run.sh test    install missing packages, build (default preset), run every test
#   ./run.sh demo    build, then run the module's main jobs on the bundled sample data
#   ./run.sh bench   build, then run the benchmarks
#   ./run.sh asan    build and test under AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"

install_packages() {
  local wanted=() missing=()
  mapfile -t wanted < <(grep -v -E '^\s*(#|$)' deps/debian-packages.txt)
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

run_tests() {
  local preset=$1
  build "$preset"
  ctest --preset "$preset"
}

case "${1:-}" in
  test)  install_packages; run_tests default ;;
  asan)  install_packages; run_tests asan ;;
  demo)  install_packages; build default; exec tools/demo.sh build/default/bin ;;
  bench) install_packages; build default; exec tools/bench.sh build/default/bin ;;
  *) echo "usage: $0 test|demo|bench|asan" >&2; exit 2 ;;
esac
