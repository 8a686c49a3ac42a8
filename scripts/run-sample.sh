#!/usr/bin/env bash
# The main job on a sample installation folder (called by run.sh), on the simulated hardware:
# the catalogue and settings, then a sample project built with the family tool chain,
# programmed into the simulated emulator's chip, verified, downloaded and debugged a few steps
# (a breakpoint, a register and a watch that changes), each step with its outcome. With a
# display, the IDE opens the sample project last. The exit status is 1 when a step failed.
set -uo pipefail
sample=$1
failed=0
qx() { echo "\$ qxcli $*"; "$sample/qxcli" --install "$sample" "$@"; }
# step NAME COMMAND...: runs one step of the job and reports its outcome.
step() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        echo "== $name: ok"
    else
        echo "== $name: FAILED (exit status $?)"
        failed=1
    fi
    echo
}

step "chip catalogue" qx chips
step "settings" qx settings

project=$(ls "$sample"/samples/Blink14/*.prj "$sample"/samples/*/*.prj 2>/dev/null | head -n 1 || true)
if [ -z "$project" ]; then
    echo "no sample project in $sample/samples"
    exit 1
fi

# The simulated emulator, served for this run only.
simdir=$(mktemp -d)
program=${QX_PROGRAM:-IDE}
"$sample/qx-devsim" --install "$sample" --dir "$simdir" --no-state &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true; rm -rf "$simdir"' EXIT
for _ in $(seq 50); do ls "$simdir"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
export QX_DEVSIM_DIR=$simdir

step "devices" qx devices
step "project" qx project show "$project"
step "build" qx rebuild "$project"
stem=$(basename "$project" .prj)
writer=$(ls "$(dirname "$project")"/output/"$stem".* 2>/dev/null | grep -i '\.qxp$' | head -n 1 || true)
[ -n "$writer" ] && step "burn file" qx burn show "$writer"
step "program" qx program "$project"
step "verify" qx verify "$project"
step "download" qx download "$project"

# A few debug steps, written with line numbers and names only: stop on a line of the main
# loop, show the registers and the loop counter, run one more round (the counter changes),
# step one instruction and show the registers again.
if [ "$stem" = Blink14 ]; then
    debug_steps() {
        printf '%s\n' "break main.asm:18" run registers "watch counter" run "watch counter" step registers quit |
            qx debug "$project" --download
    }
    step "debug" debug_steps
fi

# With a display, the program named by QX_PROGRAM (IDE, Translator or Reflash; default IDE),
# Translator with a simulated writer, Reflash with an emulator behind its boot loader.
if [ -n "${DISPLAY:-}" ] && [ -x "$sample/$program" ]; then
    if [ "$program" != IDE ]; then
        kill $sim 2>/dev/null || true
        wait $sim 2>/dev/null || true
        rm -f "$simdir"/*.sock
        case $program in
            Translator) devices=(--device "writer:vid=0x0483;pid=0x5760;product=QX-Writer PM") ;;
            Reflash) devices=(--device "emulator+boot:vid=0x0483;pid=0x5750") ;;
        esac
        "$sample/qx-devsim" --install "$sample" --dir "$simdir" --no-state "${devices[@]}" &
        sim=$!
        for _ in $(seq 50); do ls "$simdir"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    echo "== $program (close the window to end)"
    case $program in
        Translator) "$sample/Translator" --install "$sample" ${writer:+"$writer"} ;;
        Reflash) "$sample/Reflash" ;;
        *) "$sample/IDE" --install "$sample" "$project" ;;
    esac
fi
if [ $failed -ne 0 ]; then echo "some steps FAILED"; else echo "every step ok"; fi
exit $failed
