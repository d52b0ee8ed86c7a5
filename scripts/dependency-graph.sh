#!/usr/bin/env bash
# Writes docs/dependencies.dot, the graph of Kelvaro's libraries and programs as the build
# declares them (cmake --graphviz), and docs/dependencies.svg when Graphviz's dot is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/cmake/graphviz-options.cmake" "$work/CMakeGraphVizOptions.cmake"
# Configured without tests and benchmarks: the graph is the program's.
cmake -S "$root" -B "$work" -G Ninja -DKELVARO_TESTS=OFF -DKELVARO_BENCH=OFF \
    --graphviz="$work/dependencies.dot" >/dev/null
cp "$work/dependencies.dot" "$root/docs/dependencies.dot"
echo "wrote docs/dependencies.dot"
if command -v dot >/dev/null; then
    dot -Tsvg "$root/docs/dependencies.dot" -o "$root/docs/dependencies.svg"
    echo "wrote docs/dependencies.svg"
fi
