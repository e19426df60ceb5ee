#!/bin/bash
# Builds Ondral and runs every test through CTest, inside a private X server,
# D-Bus session, audio server and unlocked keyring (scripts/with-test-services.sh).
# Extra arguments go to ctest, e.g. ./test.sh -R Settings  or  ./test.sh -LE x11
#
# ./test.sh --sanitize [ctest arguments]: the same suite under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets
# (scripts/sanitize.sh, fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  exec scripts/sanitize.sh "$@"
fi
scripts/install-deps.sh
# Tests build without optimisation and without debug information: that
# halves the build, and the tests are quick either way. For a build to debug
# in: BUILD_DIR=build-debug CMAKE_BUILD_TYPE=Debug scripts/build.sh
BUILD_DIR=build CMAKE_BUILD_TYPE=Debug scripts/build.sh -DCMAKE_CXX_FLAGS_DEBUG=-O0
exec scripts/with-test-services.sh ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)" "$@"
