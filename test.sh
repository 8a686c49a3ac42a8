#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test through CTest.
#   ./test.sh              plain build
#   ./test.sh --sanitize   clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz runs
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
kind=plain
if [ "${1:-}" = "--sanitize" ]; then kind=sanitize; fi
dir=$(scripts/build.sh "$kind")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
