#!/usr/bin/env python3
"""Build speed of qxcli against its peer, the same tool commands run from a shell script.

    bench/build_bench.py [--build DIR] [--project PRJ] [--runs N]

Takes the largest sample assembly project of the sample installation (by source bytes;
DIR/sample/samples/**/*.prj unless --project names one), copies it into a temporary folder and measures
  1. a full build with `qxcli rebuild` (unpacking the tool chain, assembler per source,
     linker, dumper, checks, burn files, removing the tool chain) against a shell script that
     runs the same assembler, linker and dumper command lines on a tool chain unpacked once
     beforehand; prints the ratio (goal: at most 1.3);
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


def largest_sample(install):
    candidates = [p for p in (install / "samples").rglob("*.prj")
                  if read_prj(p).getint("Filter Index", "index", fallback=1) == 1]
    if not candidates:
        sys.exit(f"no sample assembly project under {install / 'samples'}; name one with --project")
    return max(candidates, key=source_bytes)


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


def peer_script(prj, ini, tool_dir):
    """The command lines the build runs, as a shell script (one per tool run)."""
    name = pathlib.Path(prj).stem
    device = ini.get("Settings", "device", fallback="NoDev")
    folder = pathlib.Path(prj).parent
    lines = ["#!/bin/sh", f"cd '{folder}'", "rm -f obj/* 2>/dev/null"]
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
    args = ap.parse_args()
    install = pathlib.Path(args.build).resolve() / "sample"
    qxcli = install / "qxcli"
    prj = pathlib.Path(args.project).resolve() if args.project else largest_sample(install)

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
        script.write_text(peer_script(work_prj, ini, tool_dir))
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
