#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
cd "$here/build/release"
# GUI tests need a display: the suite runs inside a virtual X server.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "${VANT_JOBS:-$(nproc)}" --timeout 600
# The same tests under AddressSanitizer, UndefinedBehaviorSanitizer and ThreadSanitizer, and each fuzz
# target's short run (build/asan, build/tsan).
"$here/scripts/sanitize.sh"
