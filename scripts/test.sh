#!/usr/bin/env bash
# Builds everything with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and
# runs every test (short soaks; scripts/soak.sh runs the long ones); then builds with clang and
# runs the unit tests and the fuzz targets. A failure in one step does not stop the next: the
# summary at the end names what failed, and the exit status is non-zero if anything did.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-ci}
CLANG_BUILD=${CLANG_BUILD:-build-clang}
source scripts/sanitizer-env.sh
failed=()
step() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then return 0; fi
  failed+=("$name")
  return 1
}

gcc_build() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON && ninja -C "$BUILD"
}
gcc_tests() { (cd "$BUILD" && ctest --output-on-failure --timeout 300 -j2); }
# With clang, warnings are errors too; its build makes only what it runs: the unit tests and the
# fuzz targets (each for GLIDER_FUZZ_SECONDS).
clang_build() {
  cmake -S . -B "$CLANG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLIDER_BUILD_BENCH=OFF &&
    ninja -C "$CLANG_BUILD" unit_tests fuzz_targets
}
clang_tests() { (cd "$CLANG_BUILD" && ctest --output-on-failure -j2 -L "unit|fuzz"); }

step "gcc build" gcc_build && step "gcc tests" gcc_tests
if command -v clang++ >/dev/null; then
  step "clang build" clang_build && step "clang tests" clang_tests
fi

if [ ${#failed[@]} -eq 0 ]; then
  echo "== all steps passed"
else
  echo "== failed: ${failed[*]}"
  exit 1
fi
