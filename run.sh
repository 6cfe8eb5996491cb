#!/usr/bin/env bash
# One entry point for setting up, building, testing and demonstrating the module.
#   ./run.sh test    install missing packages, build (default preset), run every test
#   ./run.sh demo    build, then run the module's main jobs on the bundled sample data
#   ./run.sh bench   build, then run the benchmarks
#   ./run.sh asan    build and test under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./run.sh tsan    build and test under ThreadSanitizer
#   ./run.sh kill    build, then kill definitions runs at random points and check nothing is lost
#   ./run.sh fuzz S  build the fuzz targets (clang, libFuzzer) and run each for S seconds
set -euo pipefail
cd "$(dirname "$0")"

install_packages() {
  local list=${1:-deps/debian-packages.txt} wanted=() missing=()
  mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$list")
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
  tsan)  install_packages; run_tests tsan ;;
  demo)  install_packages; build default; exec tools/demo.sh build/default/bin ;;
  bench) install_packages; build default; exec tools/bench.sh build/default/bin ;;
  kill)  install_packages; build default; exec tools/kill_test.sh build/default/bin 100 ;;
  fuzz)
    [ $# -eq 2 ] || { echo "usage: $0 fuzz SECONDS" >&2; exit 2; }
    install_packages; install_packages deps/debian-packages-fuzz.txt
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz --target fuzzers
    exec tools/fuzz.sh build/fuzz "$2" ;;
  *) echo "usage: $0 test|demo|bench|asan|tsan|kill|fuzz SECONDS" >&2; exit 2 ;;
esac
