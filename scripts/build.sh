#!/usr/bin/env bash
# Configures and builds Vantoro in Release into build/release (incremental; ccache keeps rebuilds fast).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
# VANT_JOBS limits the parallel jobs (default: every core).
cmake --build "$build" --parallel "${VANT_JOBS:-$(nproc)}"
