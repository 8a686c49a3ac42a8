#!/usr/bin/env bash
# The main job on a sample installation folder (called by run.sh).
set -euo pipefail
sample=$1
qx() { echo "\$ qxcli $*"; "$sample/qxcli" --install "$sample" "$@"; echo; }
qx chips
qx chips --translator
qx settings
# With a display, the IDE starts on the sample installation (with the first sample project).
if [ -n "${DISPLAY:-}" ] && [ -x "$sample/IDE" ]; then
    project=$(ls "$sample"/samples/*/*.prj 2>/dev/null | head -n 1 || true)
    "$sample/IDE" --install "$sample" ${project:+"$project"}
fi
