#!/usr/bin/env bash
# Sets up, builds, and runs the main job on the bundled sample installation
# with the simulated hardware.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
dir=$(scripts/build.sh plain)
exec scripts/run-sample.sh "$dir/sample"
