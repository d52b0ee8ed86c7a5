#!/usr/bin/env bash
# Installs what is missing, builds Kelvaro with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

status=0
"$root/scripts/check-format.sh" || status=1
if [[ -d "$root/tools/sample-library/test" ]]; then
    echo "== sample-library script tests"
    node --test "$root/tools/sample-library/test/" || status=1
fi
echo "== C++ tests"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --timeout 300 -j"$(nproc)") || status=1

# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/
# (CMakePresets.json "asan"), with a short run of every fuzz target (Fuzz.<name>), then the
# threaded tests with ThreadSanitizer: a sanitizer report ends its test with an error.
# KELVARO_SANITIZERS=0 leaves both out, for a quick run by hand.
if [[ ${KELVARO_SANITIZERS:-1} != 0 ]]; then
    echo "== C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer, fuzz targets"
    (cd "$root" && cmake --preset asan >/dev/null)
    cmake --build "$root/build-asan" -j"$(nproc)"
    (cd "$root" && ctest --preset asan -j"$(nproc)") || status=1

    # The tests of the code that runs threads, built with ThreadSanitizer in build-tsan/
    # (CMakePresets.json "tsan", "tsan-threads").
    echo "== threaded tests with ThreadSanitizer"
    (cd "$root" && cmake --preset tsan >/dev/null)
    cmake --build "$root/build-tsan" -j"$(nproc)" --target kelvaro_tests
    (cd "$root" && ctest --preset tsan-threads -j"$(nproc)") || status=1
fi
exit $status
