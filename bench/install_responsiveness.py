#!/usr/bin/env python3
"""The longest time the wizard window took to answer a message while the setup installed one
128 MiB file (or 2,000 small files), with zlib and with bzip2, under Wine.

    bench/install_responsiveness.py [--build BUILD_DIR] [--runs N] [--payload large|small]

From the moment its window shows until the finish page appears, uiauto's `responsiveness`
command sends the window WM_NULL every 10 ms (SendMessageTimeout, SMTO_ABORTIFHUNG, 2 s) and
keeps the longest answer time. An answer not given within 2 s counts as 2 s and is listed as
"not within 2000 ms". Printed per run: that longest time, the number of answers, and the time to
the finish page. The content is pseudo-random text (see install_bench.py). Other work on the
machine lengthens answers too. Prints figures only: nothing here passes or fails.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_bench as ib  # noqa: E402
from winesession import WineSession  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ib.ROOT, "build"), help="build folder")
    parser.add_argument("--runs", type=int, default=2, help="runs per setup")
    parser.add_argument("--payload", choices=("large", "small"), default="large",
                        help="one 128 MiB file (default) or 2,000 files of 1 to 64 KiB")
    args = parser.parse_args()
    programs = ib.Programs(args.build)
    for program in programs.missing():
        print("not built: %s" % program, file=sys.stderr)
        return 2

    with tempfile.TemporaryDirectory(prefix="tovra-install-answers-") as work, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        if args.payload == "large":
            files = ib.large_files(ib.Words(3), 1, 128 * ib.MIB)
            what = "128 MiB"
        else:
            files = ib.small_files(ib.Words(3), 2000)
            what = "2,000 small files"
        total = ib.write_payload(work, files)
        print("longest answer of the wizard window to WM_NULL while installing %s under Wine" % what)
        print("%-6s %4s %12s %10s  %s" % ("method", "run", "longest ms", "ms", "answers"))
        for compression in ("zlib", "bzip2"):
            setup = os.path.join(work, "answers-%s.exe" % compression)
            ib.build(programs, work, compression, "C:\\bench\\answers", setup)
            for run in range(1, args.runs + 1):
                ms, code, longest, detail = ib.install(session, programs, setup, 600000, responsiveness=True)
                target = session.drive_c("bench", "answers")
                installed = ib.installed_payload_size(target, files)
                problems = []
                if code != 0:
                    problems.append("exit code %d" % code)
                if installed != total:
                    problems.append("installed %d bytes of %d" % (installed, total))
                print("%-6s %4d %12.1f %10.0f  %s  %s" % (compression, run, longest, ms, detail,
                                                          "; ".join(problems)))
                sys.stdout.flush()
                shutil.rmtree(target, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
