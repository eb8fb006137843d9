#!/usr/bin/env python3
"""Install speed under Wine: wall time and MB/s of installed bytes, for three payloads each stored
with zlib and with bzip2.

    bench/install_speed.py [--build BUILD_DIR] [--quick]

Payloads (--quick: a tenth of each):
  - small: 2,000 files of 1 to 64 KiB,
  - large: one 128 MiB file,
  - mix:   500 small files and 4 files of 16 MiB.
Content is pseudo-random text from a fixed seed (see install_bench.py). Each setup has only the
progress and finish pages and a default folder in the session, so it installs as soon as it
starts. uiauto starts it and reads its clock (ms since the process started, looked at every
10 ms) when the finish page shows; the time therefore includes the start-up of the setup (see
bench/first_page.py for that alone). Then Next is clicked and the exit code and the installed size
are checked; a wrong one is printed beside the figures. MB/s is 10^6 bytes per second. One
private Wine session serves every run; a small warm-up setup runs first. Other work on the
machine shows as slower figures. Prints figures only: nothing here passes or fails on time.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_bench as ib  # noqa: E402
from winesession import WineSession  # noqa: E402

COMPRESSIONS = ["zlib", "bzip2"]


def payloads(quick):
    scale = 10 if quick else 1
    return [
        ("small", lambda w: ib.small_files(w, 2000 // scale)),
        ("large", lambda w: ib.large_files(w, 1, 128 * ib.MIB // scale)),
        ("mix", lambda w: ib.small_files(w, 500 // scale) + ib.large_files(w, 4, 16 * ib.MIB // scale)),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ib.ROOT, "build"), help="build folder")
    parser.add_argument("--quick", action="store_true", help="a tenth of every payload")
    args = parser.parse_args()
    programs = ib.Programs(args.build)
    for program in programs.missing():
        print("not built: %s" % program, file=sys.stderr)
        return 2

    with tempfile.TemporaryDirectory(prefix="tovra-install-speed-") as work, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        warm_up = os.path.join(work, "warm-up")
        ib.write_payload(warm_up, ib.small_files(ib.Words(1), 5))
        ib.build(programs, warm_up, "zlib", r"C:\bench\warm-up", os.path.join(warm_up, "setup.exe"))
        ib.install(session, programs, os.path.join(warm_up, "setup.exe"), 60000)

        print("install under Wine, from process start to the finish page")
        print("%-7s %-6s %6s %9s %10s %8s  %s" %
              ("payload", "method", "files", "MB", "setup MB", "ms", "MB/s"))
        for seed, (name, files) in enumerate(payloads(args.quick), 2):
            source = os.path.join(work, name)
            listed = files(ib.Words(seed))
            total = ib.write_payload(source, listed)
            for compression in COMPRESSIONS:
                target_name = "%s-%s" % (name, compression)
                setup = os.path.join(source, target_name + ".exe")
                ib.build(programs, source, compression, "C:\\bench\\" + target_name, setup)
                ms, code, _, _ = ib.install(session, programs, setup, 600000)
                target = session.drive_c("bench", target_name)
                installed = ib.installed_payload_size(target, listed)
                problems = []
                if code != 0:
                    problems.append("exit code %d" % code)
                if installed != total:
                    problems.append("installed %d bytes of %d" % (installed, total))
                print("%-7s %-6s %6d %9.1f %10.1f %8.0f %7.1f  %s" %
                      (name, compression, len(listed), total / 1e6, os.path.getsize(setup) / 1e6, ms,
                       total / 1e6 / (ms / 1000.0), "; ".join(problems)))
                sys.stdout.flush()
                shutil.rmtree(target, ignore_errors=True)
                os.remove(setup)
            shutil.rmtree(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
