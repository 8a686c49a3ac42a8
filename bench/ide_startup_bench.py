#!/usr/bin/env python3
"""Start-up time of IDE to an idle main window, against a minimal Qt Widgets program.

    bench/ide_startup_bench.py [--build DIR] [--runs N] [--devices N] [--program IDE|Translator|Reflash]

--program measures Translator or Reflash the same way (Reflash has no installation: one case).

Both programs run on the offscreen platform and print "startup-ms" once their main window is
shown and the event loop is idle (IDE with --startup-time, DIR/bench/bench_qt_minimal always);
the time taken is the wall time from starting the process to that line, the shortest of N runs
(other work on the machine only ever adds to it); the programs take turns run by run, so that a
busy spell of the machine does not fall on the runs of one program only. The CPU time of the
whole run (both threads and the exit included) is printed beside it, as it depends less on a busy
machine.
  1. IDE on the sample installation (DIR/sample) against the minimal program; prints the ratio
     (goal: at most 2);
  2. IDE on a temporary copy of the installation whose Device folder holds N more enciphered
     device files (default 1000) against the minimal program; prints the ratios (goal: at most
     1.5 in wall time and 2 in CPU time: the IDE reads its catalogue in the background once its
     window is up, from a cache keyed by each file's size and time).
Nothing outside the temporary folder is written (the user profile and the documents folder
point into it).
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def find_build(arg):
    if arg:
        return pathlib.Path(arg).resolve()
    for d in [ROOT / "build"] + sorted(ROOT.glob("build*"), key=lambda p: -p.stat().st_mtime):
        if (d / "sample" / "IDE").exists() and (d / "bench" / "bench_qt_minimal").exists():
            return d
    sys.exit("ide_startup_bench: no build with sample/IDE and bench/bench_qt_minimal (build them first)")


def time_to_idle(command, env):
    """(wall seconds from starting `command` to its "startup-ms" line, CPU seconds of the run)."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    elapsed = None
    for line in proc.stdout:
        if line.startswith("startup-ms"):
            elapsed = time.perf_counter() - start
            break
    proc.stdout.close()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0 or elapsed is None:
        sys.exit(f"ide_startup_bench: {command[0]} did not report its start-up")
    return elapsed, usage.ru_utime + usage.ru_stime


def best_times(commands, env, runs):
    """The shortest wall and CPU time of each command over `runs` rounds. The commands take turns
    within each round, so that a busy spell of the machine slows all of them alike rather than
    the whole series of one."""
    for command in commands:
        time_to_idle(command, env)  # warm the file cache
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            times[i].append(time_to_idle(command, env))
    return [(min(t[0] for t in series), min(t[1] for t in series)) for series in times]


def installation_with_devices(sample, qxcli, folder, count):
    """A copy of the sample installation's data with `count` more enciphered device files."""
    install = folder / "install"
    for name in ("Bin", "Device", "Pats"):
        if (sample / name).exists():
            shutil.copytree(sample / name, install / name)
    for name in ("Version.TXT",):
        if (sample / name).exists():
            shutil.copy(sample / name, install / name)
    plain = ROOT / "data" / "Device" / "QX2E16.dev"
    enciphered = folder / "QX2E16.enc"
    subprocess.run([str(qxcli), "protect", "encode", str(plain), str(enciphered)], check=True,
                   stdout=subprocess.DEVNULL)
    data = enciphered.read_bytes()
    for i in range(count):
        (install / "Device" / f"QXB{1000 + i}.dev").write_bytes(data)
    return install


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="build folder (default: build, else the newest build*)")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--devices", type=int, default=1000)
    parser.add_argument("--program", choices=("IDE", "Translator", "Reflash"), default="IDE")
    args = parser.parse_args()
    build = find_build(args.build)
    sample = build / "sample"
    ide, peer = sample / args.program, build / "bench" / "bench_qt_minimal"

    with tempfile.TemporaryDirectory(prefix="qx_startup_bench") as tmp:
        tmp = pathlib.Path(tmp)
        for sub in ("config", "docs", "runtime"):
            (tmp / sub).mkdir()
        os.chmod(tmp / "runtime", 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=str(tmp / "config"),
                   QX_DOCUMENTS_DIR=str(tmp / "docs"), XDG_RUNTIME_DIR=str(tmp / "runtime"), TMPDIR=str(tmp))
        big = installation_with_devices(sample, sample / "qxcli", tmp, args.devices)
        devices = len(list((sample / "Device").glob("*.dev")))
        # Goals (wall, CPU): the device files cost the IDE's start-up nothing (its catalogue is
        # read after the window is up, from its cache). Only the IDE has these goals.
        ide_goals = args.program == "IDE"
        cases = [(f"sample installation ({devices} device files)", sample, 2.0, None),
                 (f"{args.devices} more device files", big, 1.5 if ide_goals else None, 2.0 if ide_goals else None)]
        if args.program == "Reflash":
            cases = cases[:1]
        commands = [[str(peer)]] + [[str(ide), "--startup-time"] + ([] if args.program == "Reflash" else ["--install", str(install)])
                                    for _, install, _, _ in cases]
        (t_peer, cpu_peer), *program_times = best_times(commands, env, args.runs)
        print(f"minimal Qt Widgets program: {t_peer * 1000:.1f} ms to an idle main window "
              f"({cpu_peer * 1000:.1f} ms CPU for the whole run)")
        def verdict(ratio, goal):
            return "" if goal is None else f" (goal: at most {goal:g}: {'met' if ratio <= goal else 'MISSED'})"
        for (label, install, goal, cpu_goal), (t_ide, cpu_ide) in zip(cases, program_times):
            ratio, cpu_ratio = t_ide / t_peer, cpu_ide / cpu_peer
            print(f"{args.program}, {label}: {t_ide * 1000:.1f} ms, ratio to the minimal program {ratio:.2f}"
                  f"{verdict(ratio, goal)}; CPU {cpu_ide * 1000:.1f} ms, ratio {cpu_ratio:.2f}{verdict(cpu_ratio, cpu_goal)}")

if __name__ == "__main__":
    main()
