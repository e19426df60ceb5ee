#!/bin/bash
# Configures and builds. BUILD_DIR (default ./build) and CMAKE_BUILD_TYPE
# (default RelWithDebInfo) choose where and how, BUILD_TARGET (default all)
# what; extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir" --parallel "$(nproc)" --target "${BUILD_TARGET:-all}"
