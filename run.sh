#!/bin/bash
# Builds Ondral and starts it. Backend settings go to CMake, e.g.
#   ./run.sh -DSUPABASE_URL=https://project.example.com -DSUPABASE_ANON_KEY=...
# Only the application is built (in BUILD_DIR, default ./build-release); the
# tests build with ./test.sh.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build_dir="${BUILD_DIR:-build-release}"
BUILD_DIR="$build_dir" BUILD_TARGET=ondral scripts/build.sh \
  -DONDRAL_BUILD_TESTS=OFF -DONDRAL_BUILD_FUZZERS=OFF -DONDRAL_BUILD_BENCH=OFF "$@"
exec "$build_dir/src/app/ondral"
