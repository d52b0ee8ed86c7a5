#!/usr/bin/env bash
# Runs the fuzz targets for as long as you like, each in turn, keeping what they find.
#   scripts/fuzz.sh [-t SECONDS_PER_TARGET] [TARGET...]     (targets: the names in fuzz/)
# Builds the "asan" preset first. Each target's corpus grows in build-asan/fuzz/long/<target>
# (the seeds of fuzz/corpus/<target> stay as they are); an input that fails is saved in
# build-asan/fuzz/long/<target>-artifacts/ and the script ends with an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
if [[ ${1:-} == -t ]]; then
    seconds=$2
    shift 2
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
    for f in "$root"/fuzz/*_fuzz.cpp; do
        name=$(basename "$f" _fuzz.cpp)
        targets+=("$name")
    done
fi

cd "$root"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
export QT_QPA_PLATFORM=offscreen
for name in "${targets[@]}"; do
    work="$root/build-asan/fuzz/long/$name"
    mkdir -p "$work" "$work-artifacts"
    dict=()
    [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
    echo "== $name: $seconds s"
    "$root/build-asan/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
        -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" -artifact_prefix="$work-artifacts/" \
        "$work" "$root/fuzz/corpus/$name" 2>"$work.log" || {
        tail -n 60 "$work.log"
        echo "$name failed: the input is in $work-artifacts/" >&2
        exit 1
    }
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "$work.log"
done
