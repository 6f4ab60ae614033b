#!/usr/bin/env bash
# The demo: shows what the build produced.
set -euo pipefail
build_dir="${BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
echo "demo: built in $build_dir"
ls -1 "$build_dir/bin" "$build_dir/lib/plimopdf" 2>/dev/null || true
