#!/usr/bin/env bash
# The main job on a sample installation folder (called by run.sh).
set -euo pipefail
sample=$1
qx() { echo "\$ qxcli $*"; "$sample/qxcli" --install "$sample" "$@"; echo; }
qx chips
qx chips --translator
qx settings
