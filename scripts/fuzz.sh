#!/usr/bin/env bash
# A longer fuzz run than the test suite's: every target in build/asan (built by scripts/sanitize.sh)
# for SECONDS each (default 300), one process per target, VANT_JOBS at a time. New inputs go to
# build/asan/fuzz-corpus/<name>; crashes to build/asan/fuzz-artifacts/<name>-crash-* (copy each one
# into tests/fuzz/regressions/<name>/ once it is mended). Prints each target's executions and coverage.
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/asan"
seconds="${1:-300}"
shift || true
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$here/tests/sanitize/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitize/ubsan.supp"
[ -d "$build/tests/fuzz" ] || { echo "build/asan has no fuzz targets: run scripts/sanitize.sh asan first" >&2; exit 2; }

# name target [extra seed folders...]
runs=(
    "plugin_state plugin_state" "tone_xml tone_xml" "json json" "version_record version_record"
    "pending_update pending_update" "support_reply support_reply" "song_list song_list"
    "scene_files scene_files" "art_sidecar art_sidecar" "picture_header picture_header"
    "sound_bundle sound_bundle $here/resources/sound" "model model $here/resources/sound"
    "impulse_response impulse_response $here/resources/sound"
    "song_wav song" "song_aiff song" "song_flac song" "song_ogg song" "song_opus song" "song_mp3 song"
    "song_m4a ffmpeg_song" "song_wma ffmpeg_song"
)
wanted=("$@")
logs="$build/fuzz-logs"
mkdir -p "$logs" "$build/fuzz-artifacts"

one()
{
    local name="$1" target="$2"
    shift 2
    local folders=("$build/fuzz-corpus/$name")
    mkdir -p "${folders[0]}"
    for d in "$here/tests/fuzz/regressions/$name" "$here/tests/fuzz/seeds/$name" "$@"; do
        [ -d "$d" ] && folders+=("$d")
    done
    xvfb-run -a "$build/tests/fuzz/vant_fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" "${folders[@]}" >"$logs/$name.log" 2>&1
    local status=$?
    local execs cov
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$logs/$name.log" | tail -1 | grep -o '[0-9]*' || echo "?")
    printf '%-18s %s  executions %-10s coverage %s edges\n' "$name" "$([ $status -eq 0 ] && echo ok || echo FAILED)" "$execs" "$cov"
    return $status
}

failed=0
pids=()
for run in "${runs[@]}"; do
    read -r -a parts <<<"$run"
    if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" ${parts[0]} "* ]]; then
        continue
    fi
    one "${parts[@]}" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "${VANT_JOBS:-$(nproc)}" ]; do sleep 1; done
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
