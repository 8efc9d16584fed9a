#!/usr/bin/env bash
# The long soaks, on the build scripts/test.sh made: a thousand rounds of the game on the headless
# driver and a hundred with the real engine, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-ci}
source scripts/sanitizer-env.sh
cd "$BUILD"
GLIDER_SOAK_CYCLES=${GLIDER_SOAK_CYCLES:-1000} GLIDER_SOAK_ROUNDS=${GLIDER_SOAK_ROUNDS:-100} \
  ctest --output-on-failure -j2 -L soak
