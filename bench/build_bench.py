#!/usr/bin/env python3
"""Build speed of qxcli against its peer, the same tool commands run from a shell script.

    bench/build_bench.py [--build DIR] [--project PRJ] [--runs N]

Takes the largest sample assembly project of the sample installation (by source bytes;
DIR/sample/samples/**/*.prj unless --project names one), and with --c the largest C project
(XC8 or old compiler, by the project's settings and its chip's C_Type), copies it into a temporary
folder and measures
  1. a full build with `qxcli rebuild` (unpacking the tool chain, assembler per source,
     linker, dumper, checks, burn files, removing the tool chain) against a shell script that
     runs the same assembler, linker and dumper command lines on a tool chain unpacked once
     beforehand; prints the ratio (goal: at most 1.3). For a C project the script runs the
     compiler lines per .C source and the link line (XC8: first pass and link; old compiler:
     compile, link, and for C_Type 1 the reassembly and relink of the fix-up); work the build
     does in-process (XC8 listing rewrite, PIC14 translation) has no tool line, and the PIC14
     translation's own assembler and linker runs on the generated file are not in the script,
     so the ratio of a PIC14-mode project overstates the build's cost;
  2. a full build against an up-to-date build (`qxcli build --times K` repeats Build in one
     session; the repeats find the project up to date); prints the ratio (goal: at least 20).
Nothing outside the temporary folder is written (QX_DOCUMENTS_DIR points into it).
"""
import argparse
import configparser
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def source_bytes(prj):
    ini = read_prj(prj)
    total = 0
    for path in project_files(prj, ini):
        total += path.stat().st_size if path.exists() else 0
    return total


def read_prj(prj):
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.optionxform = str.lower
    ini.read_string(pathlib.Path(prj).read_text(encoding="latin-1"))
    return ini


def project_files(prj, ini):
    files = []
    count = ini.getint("File Count", "count", fallback=0)
    for i in range(count):
        value = ini.get("Project Files", f"file{i}", fallback="")
        if value:
            p = pathlib.Path(value.replace("\\", "/"))
            files.append(p if p.is_absolute() else pathlib.Path(prj).parent / p)
    return files


def largest_sample(install, kind=1):
    candidates = [p for p in (install / "samples").rglob("*.prj")
                  if read_prj(p).getint("Filter Index", "index", fallback=1) == kind]
    if not candidates:
        sys.exit(f"no sample project of kind {kind} under {install / 'samples'}; name one with --project")
    # Equal sources (one C sample built for two chips): the first by name.
    return max(sorted(candidates), key=source_bytes)


def c_type(install, device):
    dev = next((p for p in (install / "Device").glob("*") if p.name.upper() == device.upper() + ".DEV"), None)
    if dev is None:
        return 0
    for line in dev.read_text(encoding="latin-1").splitlines():
        if line.strip().upper().startswith("C_TYPE="):
            return int(line.split("=", 1)[1].strip() or 0)
    return 0


def xc8_options(ini, leading, tail):
    """The XC8 option string of the build (ide/build/c/xc8_command.cpp), as one argument list."""
    area = lambda k, d="": ini.get("RomArea", k, fallback=d)
    s = leading
    s += f" --rom={area('start')}-{area('end')} " if area("start") else " "
    s += "--opt=+asm,-asmfile,-speed,+space,-debug,-local --addrqual=ignore "
    s += {0: "--mode=free", 1: "--mode=std", 2: "--mode=pro"}.get(int(area("operation", "2") or 2), "")
    s += f" -P -N255 --warn={int(area('warninglevel', '-3') or -3)}"
    s += " --asmlist -DXPRJ_default=default --summary=default,-psect,-class,+mem,-hex,-file"
    s += f" --codeoffset={area('codeoffset')} " if area("codeoffset") else " "
    args = s.split() + ["--output=default,-inhx032",
                        "--runtime=default,+clear,+init,-keep,-no_startup,-download,-config,+clib,-plib",
                        "--output=+mcof,-elf:multilocs", "--stack=compiled:auto:auto:auto", "--msgdisable=1492",
                        "--errformat=%f:%l: error: (%n) %s", "--warnformat=%f:%l: warning: (%n) %s",
                        "--msgformat=%f:%l: message: (%n) %s"]
    return args + ([tail] if tail else [])


def q(arg):
    return "'" + str(arg).replace("'", "'\\''") + "'"


def c_peer_lines(prj, ini, tool_dir, ctype):
    """Tool lines of a C build: XC8 (C_Type 3 or compiler selection 2) or the old compiler."""
    name = pathlib.Path(prj).stem
    device = ini.get("Settings", "device", fallback="NoDev")
    folder = pathlib.Path(prj).parent
    sources = project_files(prj, ini)
    lines = []
    if ctype == 3 or ini.getint("Filter Index", "selectc", fallback=1) == 2:
        xc8 = tool_dir / "bin" / "xc8.exe"
        chip = ("--chip=18" if ctype == 3 else "--chip=16") + device
        objects = []
        for src in sources:
            if src.suffix.upper() == ".C":
                stem = src.name[:-1]
                lines.append(" ".join(q(a) for a in [xc8, "--pass1", chip] +
                                      xc8_options(ini, "-Q -G --double=32 --float=32 --emi=wordwrite", "") +
                                      [f"-oobj/{stem}p1", os.path.relpath(src, folder)]) + f" >{q('obj/' + stem + 'err')} 2>&1")
                objects.append(f"obj/{stem}p1")
            elif src.suffix.upper() in (".A", ".O", ".LPP"):
                objects.append(os.path.relpath(src, folder))
        lead = f"-G -mlnk/{name}.map --double=32 --float=32 --emi=wordwrite"
        lines.append(" ".join(q(a) for a in [xc8, chip] + xc8_options(ini, lead, f"-olnk/{name}.cof") + objects) +
                     " >obj/Build.out 2>&1")
        return lines
    compiler = {0: "qxcc.dll", 1: "qxcc_a.dll", 2: "qxcc_b.dll", 4: "qxcc_840.dll"}[ctype]
    objects, asm_lines = [], []
    for src in sources:
        rel = os.path.relpath(src, folder)
        if src.suffix.upper() == ".C":
            stem = src.name[:-1]
            lines.append(" ".join(q(a) for a in [tool_dir / "bina" / compiler, "-V", "--verbose", "--use-non-free",
                                                 "-mmc8x", f"-p{device}", "-Wa", f"-I{tool_dir}/header",
                                                 f"-I{tool_dir}/inc", "-o", f"obj/{stem}o", "--std-c99",
                                                 "--i-code-in-asm", "-c", rel]) + f" >{q('obj/' + stem + 'err')} 2>&1")
            objects.append(f"obj/{stem}o")
            asm_lines.append((f"obj/{stem}o", f"obj/{stem}asm", f"obj/{stem}err"))
        elif src.suffix.upper() == ".ASM":
            stem = src.name[:-4]
            lines.append(" ".join(q(a) for a in [tool_dir / "bina" / "qxasm.dll", f"-p{device}", "-i", "-c", "-r",
                                                 "dec", f"-I{tool_dir}/header", "-o", f"obj/{stem}", rel]) +
                         f" >{q('obj/' + stem + '.err')} 2>&1")
            objects.append(f"obj/{stem}.o")
            asm_lines.append((f"obj/{stem}", rel, f"obj/{stem}.err"))
        elif src.suffix.upper() in (".A", ".O"):
            objects.append(rel)
    linkers = ["qxlink_a.dll", "qxlink.dll"] if ctype == 1 else ["qxlink.dll"]
    for i, linker in enumerate(linkers):
        if i == 1:  # the fix-up: every source assembled again
            for obj, src, err in asm_lines:
                lines.append(" ".join(q(a) for a in [tool_dir / "bina" / "qxasm.dll", "-i", "-c", "-r", "dec",
                                                     f"-I{tool_dir}/header", "-o", obj, src]) + f" >{q(err)} 2>&1")
        lines.append(" ".join(q(a) for a in [tool_dir / "bina" / linker, "-m", "-c"] + objects +
                              ["-o", f"output/{name}", "-s", f"{tool_dir}/lkr/{device}.lkr",
                               f"-I{tool_dir}/liba", f"{device}.lib"]) + " >obj/Build.out 2>&1")
    return lines


def timed(cmd, env, cwd):
    start = time.perf_counter()
    done = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{cmd[0]} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return took


def unpack_toolchain(qxcli, install, target, env):
    """The peer's tool chain: unsealed and unzipped once, outside the timing."""
    target.mkdir(parents=True, exist_ok=True)
    zipped = target / "mcu.zip"
    subprocess.run([str(qxcli), "protect", "unseal", str(install / "mcu.packet"), str(zipped)],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    with zipfile.ZipFile(zipped) as z:
        for info in z.infolist():
            z.extract(info, target)
            mode = (info.external_attr >> 16) & 0o777
            if mode:
                os.chmod(target / info.filename, mode)
    zipped.unlink()
    return target / "mcu"


def peer_script(prj, ini, tool_dir, ctype=None):
    """The command lines the build runs, as a shell script (one per tool run)."""
    name = pathlib.Path(prj).stem
    device = ini.get("Settings", "device", fallback="NoDev")
    folder = pathlib.Path(prj).parent
    lines = ["#!/bin/sh", f"cd '{folder}'", "rm -f obj/* 2>/dev/null"]
    if ctype is not None:
        lines += c_peer_lines(prj, ini, tool_dir, ctype)
        lines.append(f"test -s 'output/{name}.hex' || test -s 'lnk/{name}.hex' || exit 1")
        lines.append("rm -f lnk/* 2>/dev/null")
        return "\n".join(lines) + "\n"
    objects = []
    for src in project_files(prj, ini):
        if src.suffix.upper() in (".A", ".O"):
            objects.append(f"'{os.path.relpath(src, folder)}'")
        if src.suffix.upper() != ".ASM":
            continue
        rel = os.path.relpath(src, folder)
        stem = src.name[:-4]
        lines.append(f"'{tool_dir}/bina/qxasm.dll' -p{device} -i -c -r dec -I'{tool_dir}/header' "
                     f"-o 'obj/{stem}' '{rel}' >'obj/{stem}.err' 2>&1")
        objects.append(f"'obj/{stem}.o'")
    lines.append(f"'{tool_dir}/bina/qxlink.dll' -m -c {' '.join(objects)} -o 'output/{name}' "
                 f"-s '{tool_dir}/lkr/{device}.lkr' >obj/Build.out 2>&1")
    lines.append(f"'{tool_dir}/bina/qxvo.dll' 'output/{name}.cof' >'output/{name}.cofv' 2>&1")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=str(ROOT / "build"))
    ap.add_argument("--project")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--c", action="store_true", help="the largest C sample project instead")
    args = ap.parse_args()
    install = pathlib.Path(args.build).resolve() / "sample"
    qxcli = install / "qxcli"
    prj = pathlib.Path(args.project).resolve() if args.project else largest_sample(install, 2 if args.c else 1)
    is_c = read_prj(prj).getint("Filter Index", "index", fallback=1) == 2

    with tempfile.TemporaryDirectory(prefix="qxbench") as tmp:
        tmp = pathlib.Path(tmp)
        env = dict(os.environ, QX_DOCUMENTS_DIR=str(tmp / "docs"))
        (tmp / "docs").mkdir()
        work = tmp / "project"
        shutil.copytree(prj.parent, work)
        work_prj = work / prj.name
        ini = read_prj(work_prj)

        full_cmd = [str(qxcli), "--install", str(install), "rebuild", str(work_prj)]
        timed(full_cmd, env, tmp)  # warm up and check that it builds
        full = statistics.median(timed(full_cmd, env, tmp) for _ in range(args.runs))

        tool_dir = unpack_toolchain(qxcli, install, tmp / "peer", env)
        script = tmp / "peer.sh"
        ctype = c_type(install, ini.get("Settings", "device", fallback="")) if is_c else None
        script.write_text(peer_script(work_prj, ini, tool_dir, ctype))
        script.chmod(0o755)
        timed([str(script)], env, tmp)
        peer = statistics.median(timed([str(script)], env, tmp) for _ in range(args.runs))

        repeats = 50
        once = [str(qxcli), "--install", str(install), "build", str(work_prj), "--times", "1"]
        many = once[:-1] + [str(repeats + 1)]
        t_once = statistics.median(timed(once, env, tmp) for _ in range(args.runs))
        t_many = statistics.median(timed(many, env, tmp) for _ in range(args.runs))
        up_to_date = max((t_many - t_once) / repeats, 1e-6)

    print(f"project: {prj} ({source_bytes(prj)} source bytes)")
    print(f"full build, qxcli rebuild:      {full * 1000:8.1f} ms")
    print(f"same tool commands, sh script:  {peer * 1000:8.1f} ms")
    print(f"ratio qxcli / script:           {full / peer:8.2f}   (goal <= 1.3)")
    print(f"up-to-date build (in session):  {up_to_date * 1000:8.3f} ms")
    print(f"ratio full / up-to-date:        {full / up_to_date:8.1f}   (goal >= 20)")


if __name__ == "__main__":
    main()
