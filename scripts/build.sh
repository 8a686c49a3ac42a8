#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [plain|sanitize]   (default plain)
# plain:    build/          gcc, RelWithDebInfo
# sanitize: build-sanitize/ clang, ASan + UBSan, libFuzzer targets
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}
gen=()
if command -v ninja >/dev/null; then gen=(-G Ninja); fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
case "$kind" in
    plain)
        dir=build
        cmake -S . -B "$dir" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
        ;;
    sanitize)
        dir=build-sanitize
        CC=clang CXX=clang++ cmake -S . -B "$dir" "${gen[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
            -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_BENCH=OFF >&2
        ;;
    *) echo "usage: scripts/build.sh [plain|sanitize]" >&2; exit 2 ;;
esac
cmake --build "$dir" -j "$(nproc)" >&2   # progress and errors stay visible; stdout names the folder
echo "$dir"
