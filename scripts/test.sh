#!/usr/bin/env bash
# Builds everything with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and
# runs every test; then builds with clang and runs the unit tests and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-ci}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON
ninja -C "$BUILD"
# intercept_tls_get_addr=0: LeakSanitizer's walk of the thread-local storage of libraries
# loaded at run time (GIO's TLS module, loaded for HTTPS) crashes with this toolchain.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$BUILD" && ctest --output-on-failure --timeout 300 -j2)
# The same with clang: warnings are errors there too, and its build runs the fuzz targets
# for a bounded time (GLIDER_FUZZ_SECONDS each).
if command -v clang++ >/dev/null; then
  CLANG_BUILD=${CLANG_BUILD:-build-clang}
  cmake -S . -B "$CLANG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLIDER_BUILD_BENCH=OFF
  ninja -C "$CLANG_BUILD"
  (cd "$CLANG_BUILD" && ctest --output-on-failure --timeout 600 -j2 -L "unit|fuzz")
fi
