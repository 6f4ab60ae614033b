#!/usr/bin/env bash
# Set-up steps for a fresh Debian 12 machine.
#
#   ./setup.sh demo   install what is missing, build, run the demo on examples/
#   ./setup.sh test   install what is missing, build, run every test (CTest; the
#                     test FuzzTargetClang also builds and briefly runs the fuzz
#                     target with clang in BUILD_DIR/fuzz-clang)
#   ./setup.sh build  install what is missing and build only
#
# BUILD_DIR (default: build) names the build folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 4)"

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qttools5-dev-tools qttools5-dev qttranslations5-l10n
  libqpdf-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qpdf poppler-utils mupdf-tools openssl
  fonts-dejavu-core xvfb valgrind
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build_dir" -j "$jobs"
}

run_tests() {
  export QT_QPA_PLATFORM=offscreen
  ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$jobs"
}

run_demo() {
  BUILD_DIR="$build_dir" bash "$here/examples/demo.sh"
}

case "${1:-}" in
  demo)  install_missing; build; run_demo ;;
  test)  install_missing; build; run_tests ;;
  build) install_missing; build ;;
  *) echo "usage: $0 demo|test|build" >&2; exit 2 ;;
esac
