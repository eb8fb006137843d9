#!/usr/bin/env python3
"""Peak memory of the setup under Wine while it installs a 1 GiB file beside a 10 MiB one, and
while it installs the 10 MiB file alone: the figures show whether memory grows with file size.

    bench/install_memory.py [--build BUILD_DIR] [--large-mib N] [--compression zlib|bzip2]
                            [--engine IMAGE]

Both setups use zlib (or --compression; --engine: another engine image). The 1 GiB file repeats
one 4 KiB block of text, so that it builds quickly; the 10 MiB file is pseudo-random text (see
install_bench.py). While uiauto runs a setup to its finish page, this script reads /proc/<pid>/status of the Linux process whose command line names
the setup's .exe every 20 ms and prints the largest VmRSS it saw and the last VmHWM (the
kernel's own peak resident size of the process, Wine's loader and libraries included). Also
printed: the time to the finish page. Memory the kernel uses to cache the written files does not
count towards either. Prints figures only: nothing here passes or fails.
"""
import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_bench as ib  # noqa: E402
from winesession import WineSession  # noqa: E402


def processes_naming(name):
    """Pids of the processes whose command line holds `name`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if name.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def memory_kib(pid):
    """{"VmRSS": KiB, "VmHWM": KiB} of the process, or None when it has gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return {key: int(fields[key].split()[0]) for key in ("VmRSS", "VmHWM")}
    except (OSError, KeyError, ValueError):
        return None


def install_watched(session, programs, setup):
    """Installs while polling the setup's memory. (ms to the finish page, exit code, peak VmRSS
    KiB, last VmHWM KiB)."""
    outcome = {}
    run = threading.Thread(target=lambda: outcome.update(result=ib.install(session, programs, setup, 900000)))
    run.start()
    name = os.path.basename(setup)
    peak_rss, hwm = 0, {}
    while run.is_alive():
        for pid in processes_naming(name):
            figures = memory_kib(pid)
            if figures:
                peak_rss = max(peak_rss, figures["VmRSS"])
                hwm[pid] = figures["VmHWM"]
        time.sleep(0.02)
    run.join()
    if "result" not in outcome:
        raise RuntimeError("the install run failed")
    ms, code, _, _ = outcome["result"]
    return ms, code, peak_rss, max(hwm.values()) if hwm else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ib.ROOT, "build"), help="build folder")
    parser.add_argument("--large-mib", type=int, default=1024, help="size of the large file in MiB")
    parser.add_argument("--compression", default="zlib", choices=["zlib", "bzip2"], help="method of both setups")
    parser.add_argument("--engine", help="engine image to build with (default: the build folder's)")
    args = parser.parse_args()
    programs = ib.Programs(args.build, args.engine)
    for program in programs.missing():
        print("not built: %s" % program, file=sys.stderr)
        return 2

    words = ib.Words(7)
    block = words.take(4 * ib.KIB)
    large = ("large.bin", (args.large_mib * ib.MIB, lambda n: (block * (n // len(block) + 1))[:n]))
    small = ("small.bin", (10 * ib.MIB, words.take))
    cases = [("%d MiB + 10 MiB" % args.large_mib, [large, small]), ("10 MiB alone", [small])]

    with tempfile.TemporaryDirectory(prefix="tovra-install-memory-") as work, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        print("peak memory of the setup's process under Wine while installing (%s)" % args.compression)
        print("%-18s %10s %14s %14s  %s" % ("payload", "ms", "peak VmRSS MiB", "VmHWM MiB", ""))
        for number, (label, files) in enumerate(cases):
            source = os.path.join(work, "case%d" % number)
            total = ib.write_payload(source, files)
            target_name = "memory-%d" % number
            setup = os.path.join(source, "bench-memory-%d.exe" % number)
            ib.build(programs, source, args.compression, "C:\\bench\\" + target_name, setup)
            ms, code, rss, hwm = install_watched(session, programs, setup)
            target = session.drive_c("bench", target_name)
            installed = ib.installed_payload_size(target, files)
            problems = []
            if code != 0:
                problems.append("exit code %d" % code)
            if installed != total:
                problems.append("installed %d bytes of %d" % (installed, total))
            if not hwm:
                problems.append("the setup's process was not found")
            print("%-18s %10.0f %14.1f %14.1f  %s" %
                  (label, ms, rss / 1024.0, hwm / 1024.0, "; ".join(problems)))
            sys.stdout.flush()
            shutil.rmtree(target, ignore_errors=True)
            shutil.rmtree(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
