#!/bin/bash
# The whole test suite built a second time, with clang, under AddressSanitizer
# (LeakSanitizer included) and UndefinedBehaviorSanitizer, in its own folder
# (BUILD_DIR, default build-sanitize), run inside the private test services,
# with the fuzz targets of fuzz/: each runs its committed corpus, then
# searches for FUZZ_SECONDS (default 20; 0: only the corpus). Any finding
# fails the test that hit it.
# Extra arguments go to ctest: scripts/sanitize.sh -R Hotkey, -L fuzz, -LE fuzz.
# ./test.sh --sanitize runs this script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir="${BUILD_DIR:-build-sanitize}"
# The tests build like test.sh's, without optimisation; the libraries and the
# fuzz targets at -O1 (cmake/OndralSanitizers.cmake). Line tables give the
# reports file and line. Clang's warnings differ from GCC's, which the normal
# build holds to -Werror: here they are only shown.
BUILD_DIR="$build_dir" CMAKE_BUILD_TYPE=Debug scripts/build.sh \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
  -DONDRAL_BUILD_FUZZERS=ON -DONDRAL_WERROR=OFF -DONDRAL_FUZZ_SECONDS="${FUZZ_SECONDS:-20}"

# Stop at the first finding and fail the process; leak detection runs when
# each test process exits.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec scripts/with-test-services.sh ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j"$(nproc)" "$@"
