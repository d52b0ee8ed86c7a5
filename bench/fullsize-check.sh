#!/bin/sh
# Builds the full-size library twice in one run - without and with the final VACUUM - checks
# every file of both and compares them: build time and peak memory, file sizes, the time of
# each file's check (kelvaro-import --check), and a scan of every chapter text, cold and warm
# (library_files_bench).
#
#   bench/fullsize-check.sh <source folder or library> <work folder> [--keep]
#
# The work folder needs room for two libraries and a copy of the largest file (about 20 GB at
# the default size); both libraries are removed at the end unless --keep is given.
# KELVARO_BUILD names the build folder (default: build), KELVARO_CHARS the amount of text
# (default: 2400M).
set -eu

if [ $# -lt 2 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
from=$1
work=$2
keep=${3:-}
build=${KELVARO_BUILD:-build}
chars=${KELVARO_CHARS:-2400M}
import=$build/kelvaro-import
bench=$build/bench/library_files_bench
for program in "$import" "$bench"; do
    [ -x "$program" ] || { echo "fullsize-check: $program is not built" >&2; exit 2; }
done

mkdir -p "$work"
plain=$work/no-vacuum
vacuumed=$work/vacuum
rm -rf "$plain" "$vacuumed"

# Peak memory (MB) and processor time (s) from /usr/bin/time -v.
peak() { awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$1"; }
cpu() { awk -F': ' '/(User|System) time/ { s += $2 } END { printf "%.1f", s }' "$1"; }
generate() { # <library> [options]
    library=$1
    shift
    /usr/bin/time -v "$import" --generate "$library" --from "$from" --chars "$chars" --seed 1 \
        --quiet "$@" >"$library.out" 2>"$library.time"
    tail -n 1 "$library.out"
}

echo "== building (the build ends with the check of every file)"
generate "$plain"
generate "$vacuumed" --vacuum

echo "== results"
for library in "$plain" "$vacuumed"; do
    seconds=$(sed -n 's/.*characters.* \([0-9.]*\) s$/\1/p' "$library.out")
    checked=$(sed -n 's/.*every file checked in \([0-9.]*\) s$/\1/p' "$library.out")
    echo "$(basename "$library"): build ${seconds} s (of it the check ${checked} s;" \
        "processor $(cpu "$library.time") s), peak RSS $(peak "$library.time") MB"
done
printf '%-12s %16s %16s\n' file "no-vacuum bytes" "vacuum bytes"
for file in wxlb.dbx kelva.dbx kelva2.dbx kxzd.dbx; do
    printf '%-12s %16s %16s\n' "$file" "$(stat -c %s "$plain/$file")" \
        "$(stat -c %s "$vacuumed/$file")"
done

echo "== checking every file again"
for library in "$plain" "$vacuumed"; do
    echo "$(basename "$library"):"
    "$import" --check "$library"
done

echo "== scanning every chapter text"
KELVARO_BENCH_LIBRARIES="$plain:$vacuumed" "$bench"

if [ "$keep" != --keep ]; then
    rm -rf "$plain" "$vacuumed" "$plain.out" "$plain.time" "$vacuumed.out" "$vacuumed.time"
fi
