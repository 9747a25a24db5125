#!/usr/bin/env bash
# The sanitizer builds of the test programs, run after the ordinary build by scripts/test.sh:
#   build/asan  clang, AddressSanitizer + UndefinedBehaviorSanitizer (+ libFuzzer coverage): every test
#               program and every fuzz target; the whole suite and each fuzz target's short run.
#   build/tsan  clang, ThreadSanitizer: the core (tape, recorder, metronome), online and plug-in tests.
# Any report fails the run. The deliverables and benchmarks are not built here.
# Usage: scripts/sanitize.sh [asan|tsan]... (default both). VANT_JOBS limits parallel jobs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VANT_JOBS:-$(nproc)}"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=0:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitize/ubsan.supp"
export TSAN_OPTIONS="suppressions=$here/tests/sanitize/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

configure() # folder sanitizers extra-args...
{
    local folder="$1" sanitizers="$2"
    shift 2
    cmake -S "$here" -B "$here/build/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DVANT_SANITIZE="$sanitizers" -DVANT_BUILD_DELIVERABLES=OFF "$@" >/dev/null
}

in_display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

run_asan()
{
    local start=$SECONDS
    configure asan address,undefined -DVANT_FUZZ=ON
    cmake --build "$here/build/asan" --parallel "$jobs"
    echo "asan build: $((SECONDS - start)) s"
    start=$SECONDS
    (cd "$here/build/asan" && in_display ctest --output-on-failure --parallel "$jobs" --timeout 900)
    echo "asan tests and fuzz runs: $((SECONDS - start)) s"
}

run_tsan()
{
    local start=$SECONDS
    configure tsan thread
    cmake --build "$here/build/tsan" --parallel "$jobs" --target vant_core_tests vant_online_tests vant_plugin_tests
    echo "tsan build: $((SECONDS - start)) s"
    start=$SECONDS
    local failed=0
    for program in vant_core_tests vant_online_tests vant_plugin_tests; do
        in_display "$here/build/tsan/tests/$program" --gtest_brief=1 || failed=1
    done
    echo "tsan tests: $((SECONDS - start)) s"
    return $failed
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(asan tsan)
for part in "${parts[@]}"; do
    case "$part" in
        asan) run_asan ;;
        tsan) run_tsan ;;
        *) echo "unknown part: $part" >&2; exit 2 ;;
    esac
done
