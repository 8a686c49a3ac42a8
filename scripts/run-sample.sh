#!/usr/bin/env bash
# The main job on a sample installation folder (called by run.sh): the catalogue and settings,
# a sample project built with the family tool chain, its burn file read back, and the
# simulated emulator found through the USB transport. With a display, the IDE starts last.
set -euo pipefail
sample=$1
qx() { echo "\$ qxcli $*"; "$sample/qxcli" --install "$sample" "$@"; echo; }
qx chips
qx chips --translator
qx settings

project=$(ls "$sample"/samples/*/*.prj 2>/dev/null | head -n 1 || true)
if [ -n "$project" ]; then
    qx project show "$project"
    qx rebuild "$project"
    stem=$(basename "$project" .prj)
    writer=$(ls "$(dirname "$project")"/output/"$stem".* 2>/dev/null | grep -i '\.qxp$' | head -n 1 || true)
    [ -n "$writer" ] && qx burn show "$writer"
fi

# The simulated emulator, served for this run only.
simdir=$(mktemp -d)
# Translator gets the simulated writer, Reflash the emulator with its boot loader.
program=${QX_PROGRAM:-IDE}
devices=()
case $program in
    Translator) devices=(--device "writer:vid=0x0483;pid=0x5760;product=QX-Writer PM") ;;
    Reflash) devices=(--device "emulator+boot:vid=0x0483;pid=0x5750") ;;
esac
"$sample/qx-devsim" --install "$sample" --dir "$simdir" --no-state ${devices[@]+"${devices[@]}"} &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true; rm -rf "$simdir"' EXIT
for _ in $(seq 50); do ls "$simdir"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
QX_DEVSIM_DIR=$simdir qx devices

# With a display, the program named by QX_PROGRAM (IDE, Translator or Reflash; default IDE).
if [ -n "${DISPLAY:-}" ] && [ -x "$sample/$program" ]; then
    case $program in
        Translator) QX_DEVSIM_DIR=$simdir "$sample/Translator" --install "$sample" ${writer:+"$writer"} ;;
        Reflash) QX_DEVSIM_DIR=$simdir "$sample/Reflash" ;;
        *) QX_DEVSIM_DIR=$simdir "$sample/IDE" --install "$sample" ${project:+"$project"} ;;
    esac
fi
