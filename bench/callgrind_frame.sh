#!/bin/sh
# Counts the instructions of one frame of a benchmark case under callgrind: only the inside
# of run_frame is collected, then divided by the frames measured.
# Usage: bench/callgrind_frame.sh BUILD_DIR [CASE_REGEX]   e.g. build KitFrame/1024x576
set -eu
build_dir=${1:?usage: callgrind_frame.sh BUILD_DIR [CASE_REGEX]}
filter=${2:-.}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

for case_name in $("$build_dir/bench/zanto_bench" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null); do
    SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        --toggle-collect='zanto::bench::run_frame*' \
        "$build_dir/bench/zanto_bench" --benchmark_filter="^$case_name\$" \
        --benchmark_min_time=0.5 >"$log" 2>&1
    collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log")
    frames=$(sed -n 's/^frames measured: \([0-9]*\)/\1/p' "$log")
    echo "$case_name: $((collected / frames)) instructions per frame ($frames frames)"
done
