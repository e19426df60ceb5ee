#!/bin/bash
# Builds Ondral and starts it. Backend settings go to CMake, e.g.
#   ./run.sh -DSUPABASE_URL=https://project.example.com -DSUPABASE_ANON_KEY=...
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD_DIR=build-release scripts/build.sh "$@"
exec build-release/src/app/ondral
