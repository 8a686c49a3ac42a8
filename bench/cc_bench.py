#!/usr/bin/env python3
"""Compile and link speed of the XC8 stand-in against SDCC and gputils run directly.

    bench/cc_bench.py [--build DIR] [--runs N] [--mode 14|16|old]

Takes the C sample data/samples/CTimer (the largest C sample), copies it into a temporary
folder and measures
  1. the stand-in: `xc8.exe --pass1` for every source and the link, with the build's option
     string, from the staged tool chain (DIR/toolchain-stage/mcu);
  2. its peer: the same SDCC (-S) runs for the sources and the register definitions, gpasm
     for each module and one gplink run with the same linker script and libraries, started
     directly, with no listing/map/debug-file rewriting.
Prints the median times and the ratio (goal: at most 1.3; the stand-in's rewriting costs little).
With --mode old the sample is data/samples/OldC and the stand-in is the old compiler: qxcc.dll
for every source (SDCC, the rewrite into family assembly, qxasm.dll) and qxlink.dll with the
run-time library, against SDCC -S, gpasm and gplink for a PIC16F887 on the same sources.
"""
import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
OPTIONS = ["--opt=+asm,-asmfile,-speed,+space,-debug,-local", "--addrqual=ignore", "--mode=free", "-P", "-N255",
           "--warn=-3", "--asmlist", "-DXPRJ_default=default", "--summary=default,-psect,-class,+mem,-hex,-file",
           "--output=default,-inhx032", "--msgdisable=1492", "--errformat=%f:%l: error: (%n) %s"]


def run(argv, cwd):
    r = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit(f"failed: {' '.join(map(str, argv))}\n{r.stdout.decode(errors='replace')}")


def standin(mcu, work, core):
    chip = "--chip=16QX1A14" if core == 14 else "--chip=18Q6F514"
    xc8 = mcu / "bin" / "xc8.exe"
    for src in ("main.c", "timer.c"):
        run([xc8, "--pass1", chip, "-Q", "-G", *OPTIONS, f"-oobj/{src[:-2]}.p1", src], work)
    run([xc8, chip, "-G", "-mlnk/CTimer.map", *OPTIONS, "-olnk/CTimer.cof", "obj/main.p1", "obj/timer.p1"], work)


def direct(mcu, work, core, script):
    sdcc = mcu / "sdcc" / "bin" / "sdcc"
    qx = mcu / "sdcc" / "qx"
    port, part = ("pic14", "16f887") if core == 14 else ("pic16", "18f4550")
    common = [sdcc, f"-m{port}", f"-p{part}", "-S", "--std-c99", "--no-warn-non-free", f"-I{qx}"]
    sfr = qx / ("qx_sfr14.c" if core == 14 else "qx_sfr16.c")
    for src, out in (("main.c", "d_main.asm"), ("timer.c", "d_timer.asm"), (sfr, "d_sfr.asm")):
        run([*common, "-o", out, src], work)
    for name in ("d_main", "d_timer", "d_sfr"):
        run(["gpasm", "-c", "-w", "2", f"-p{part}", f"{name}.asm"], work)
    libs = ["libsdcc.lib", "libm.lib", "libc.lib"] if core == 14 else ["libc18f.lib", "libm18f.lib", "libsdcc.lib"]
    crt = [] if core == 14 else ["crt0iz.o"]
    run(["gplink", "-w", "-c", "-m", "-s", script, "-I", mcu / "sdcc" / "share" / "sdcc" / "lib" / port, "-o", "d_out.hex",
         *crt, "d_main.o", "d_timer.o", "d_sfr.o", *libs], work)


def old_standin(mcu, work):
    for src in ("main.c", "calc.c"):
        run([mcu / "bina" / "qxcc.dll", "-V", "--verbose", "--use-non-free", "-mmc8x", "-pQ6F514", "-Wa",
             f"-I{mcu / 'header'}", f"-I{mcu / 'inc'}", "-o", f"obj/{src[:-2]}.o", "--std-c99", "--i-code-in-asm",
             "-c", src], work)
    run([mcu / "bina" / "qxlink.dll", "-m", "-c", "obj/main.o", "obj/calc.o", "-o", "output/OldC", "-s",
         mcu / "lkr" / "Q6F514.lkr", f"-I{mcu / 'liba'}", "Q6F514.lib"], work)


def old_direct(mcu, work):
    sdcc = mcu / "sdcc" / "bin" / "sdcc"
    share = mcu / "sdcc" / "share" / "sdcc"
    common = [sdcc, "-mpic14", "-p16f887", "-S", "--std-c99", "--i-code-in-asm", "--no-warn-non-free", "--nostdinc",
              f"-I{mcu / 'inc'}", f"-I{share / 'include' / 'pic14'}", f"-I{share / 'include'}"]
    # qx.h defines the core registers SDCC's library names (main.c includes it), except FSR,
    # given here in the overlay section main.c's FSR0 lives in.
    (work / "d_fsr.asm").write_text("\tglobal _FSR\nUD_abs_main_0004 udata_ovr 0x0004\n_FSR res 1\n\tend\n")
    for src, out in (("main.c", "d_main.asm"), ("calc.c", "d_calc.asm")):
        run([*common, "-o", out, src], work)
    for name in ("d_main", "d_calc", "d_fsr"):
        run(["gpasm", "-c", "-w", "2", "-p16f887", f"{name}.asm"], work)
    run(["gplink", "-w", "-c", "-m", "-s", "/usr/share/gputils/lkr/16f887_g.lkr", "-I", share / "lib" / "pic14",
         "-o", "d_out.hex", "d_main.o", "d_calc.o", "d_fsr.o", "libsdcc.lib"], work)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=str(ROOT / "build"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--mode", choices=("14", "16", "old"), default="14")
    args = ap.parse_args()
    mcu = pathlib.Path(args.build) / "toolchain-stage" / "mcu"
    if not (mcu / "sdcc" / "bin" / "sdcc").exists():
        sys.exit(f"SDCC is not staged in {mcu} (scripts/setup.sh, then build)")
    if args.mode == "old":
        return measure(args.runs, ROOT / "data" / "samples" / "OldC", ("obj", "output"),
                       lambda w: old_standin(mcu, w), lambda w: old_direct(mcu, w))
    core = int(args.mode)
    # The same linker script as the stand-in writes (standins/cc/xc8/linker_script.cpp).
    measure(args.runs, ROOT / "data" / "samples" / "CTimer", ("obj", "lnk"),
            lambda w: standin(mcu, w, core), lambda w: direct(mcu, w, core, w / "part.lkr"),
            lambda w: (w / "part.lkr").write_text(linker_script(core)))


def measure(runs, sample, subdirs, standin_run, direct_run, prepare=lambda w: None):
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp) / sample.name
        shutil.copytree(sample, work)
        for sub in subdirs:
            (work / sub).mkdir()
        prepare(work)
        standin_run(work)  # warm the caches of both
        direct_run(work)
        a, b = [], []
        for _ in range(runs):
            t = time.perf_counter(); standin_run(work); a.append(time.perf_counter() - t)
            t = time.perf_counter(); direct_run(work); b.append(time.perf_counter() - t)
        sa, sb = statistics.median(a), statistics.median(b)
        print(f"stand-in compile+link: {sa * 1000:.1f} ms   SDCC+gputils directly: {sb * 1000:.1f} ms")
        print(f"ratio {sa / sb:.2f} (goal: at most 1.3)")


def linker_script(core):
    if core == 14:
        return ("LIBPATH .\nCODEPAGE NAME=page0 START=0x0 END=0x7FF\nCODEPAGE NAME=page1 START=0x800 END=0xFFF\n"
                "CODEPAGE NAME=page2 START=0x1000 END=0x17FF\nCODEPAGE NAME=page3 START=0x1800 END=0x1FFF\n"
                "CODEPAGE NAME=.idlocs START=0x2000 END=0x2003 PROTECTED\nCODEPAGE NAME=.config START=0x2007 END=0x2008 PROTECTED\n"
                "DATABANK NAME=sfr0 START=0x0 END=0x1F PROTECTED\nDATABANK NAME=sfr1 START=0x80 END=0x9F PROTECTED\n"
                "DATABANK NAME=sfr2 START=0x100 END=0x10F PROTECTED\nDATABANK NAME=sfr3 START=0x180 END=0x18F PROTECTED\n"
                "DATABANK NAME=gpr0 START=0x20 END=0x6F\nDATABANK NAME=gpr1 START=0xA0 END=0xBF\n"
                "SHAREBANK NAME=gprnobnk START=0x70 END=0x7F\nSHAREBANK NAME=gprnobnk START=0xF0 END=0xFF PROTECTED\n"
                "SHAREBANK NAME=gprnobnk START=0x170 END=0x17F PROTECTED\nSHAREBANK NAME=gprnobnk START=0x1F0 END=0x1FF PROTECTED\n")
    return ("LIBPATH .\nCODEPAGE NAME=page0 START=0x0 END=0x7FFF\nCODEPAGE NAME=idlocs START=0x200000 END=0x200007 PROTECTED\n"
            "CODEPAGE NAME=config START=0x300000 END=0x30000D PROTECTED\nCODEPAGE NAME=devid START=0x3FFFFE END=0x3FFFFF PROTECTED\n"
            "CODEPAGE NAME=eedata START=0xF00000 END=0xF000FF PROTECTED\nACCESSBANK NAME=accessram START=0x0 END=0x5F\n"
            "DATABANK NAME=gpr0 START=0x60 END=0xFF\nDATABANK NAME=gpr1 START=0x100 END=0x1FF\n"
            "DATABANK NAME=gpr2 START=0x200 END=0x2FF\nDATABANK NAME=gpr3 START=0x300 END=0x3FF\n"
            "ACCESSBANK NAME=accesssfr START=0xF60 END=0xFFF PROTECTED\nSECTION NAME=CONFIG ROM=config\n")


if __name__ == "__main__":
    main()
