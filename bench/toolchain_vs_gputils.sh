#!/bin/sh
# Assemble and link a generated program of 8K instructions and 1K labels (two source files)
# with the family tools (qxasm.dll + qxlink.dll, QX8K16) and the same-sized PIC18 program with
# gputils (gpasm + gplink, 18F4520); prints both times and the ratio ours / gputils.
# Goal: ratio <= 1. Usage: bench/toolchain_vs_gputils.sh [build folder] [rounds]
set -eu
BUILD=${1:-build}
ROUNDS=${2:-5}
T=$(cd "$BUILD/toolchain-stage/mcu" && pwd)
command -v gpasm >/dev/null || { echo "gpasm not installed (Debian package gputils)"; exit 1; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
mkdir -p "$W/qx/obj" "$W/qx/output" "$W/pic"

# gen <family|pic> <file> <prefix>: 4096 instructions, 512 labels
gen() {
    awk -v kind="$1" -v p="$3" 'BEGIN {
        if (kind == "family") { print "        INCLUDE QX.INC"; print "        GLOBAL " p "0" }
        else { print "        LIST P=18F4520"; print "        GLOBAL " p "0"; print "        CODE" }
        n = 0
        for (l = 0; l < 512; l++) {
            print p l ":"
            for (i = 0; i < 8; i++) {
                t = p ((l * 7 + i) % 512)
                if (kind == "family") {
                    if (i == 0) print "        MOVIA   0x" sprintf("%02X", (l + i) % 256)
                    else if (i == 1) print "        ADDAR   0x20,1"
                    else if (i == 2) print "        MOVAR   0x21"
                    else if (i == 3) print "        JBTS0   STATUS,Z"
                    else if (i == 4) print "        XORIA   low(" t ")"
                    else if (i == 5) print "        CALL    " t
                    else if (i == 6) print "        DECR    0x22,1"
                    else print "        GOTO    " t
                } else {
                    if (i == 0) print "        movlw   0x" sprintf("%02X", (l + i) % 256)
                    else if (i == 1) print "        addwf   0x20,1,0"
                    else if (i == 2) print "        movwf   0x21,0"
                    else if (i == 3) print "        btfsc   0xFD8,2,0"
                    else if (i == 4) print "        xorlw   low(" t ")"
                    else if (i == 5) print "        rcall   " t
                    else if (i == 6) print "        decf    0x22,1,0"
                    else print "        bra     " t
                }
            }
        }
        print "        END"
    }' > "$2"
}
gen family "$W/qx/a.asm" a
gen family "$W/qx/b.asm" b
gen pic "$W/pic/a.asm" a
gen pic "$W/pic/b.asm" b

now() { date +%s%N; }
ours() {
    cd "$W/qx"
    for s in a b; do "$T/bina/qxasm.dll" -pQX8K16 -i -c -r dec "-I$T/header" -o "obj/$s" "$s.asm"; done
    "$T/bina/qxlink.dll" -m -c obj/a.o obj/b.o -o output/P -s "$T/lkr/QX8K16.lkr"
}
theirs() {
    cd "$W/pic"
    for s in a b; do gpasm -q -c -p18f4520 "$s.asm"; done
    gplink -q -m -o P.hex a.o b.o
}
ours; theirs  # warm up, and fail early when either side reports a problem
t0=$(now); i=0; while [ $i -lt "$ROUNDS" ]; do ours; i=$((i + 1)); done; t1=$(now)
i=0; while [ $i -lt "$ROUNDS" ]; do theirs; i=$((i + 1)); done; t2=$(now)
awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) -v r="$ROUNDS" 'BEGIN {
    printf "qxasm+qxlink: %.1f ms per build\ngpasm+gplink: %.1f ms per build\nratio ours/gputils: %.2f (goal <= 1)\n",
        a / r / 1e6, b / r / 1e6, a / b }'
