#!/usr/bin/env python3
"""Time from the start of a setup until its first page is shown, under Wine.

    bench/first_page.py [--build BUILD_DIR] [--runs N]

Builds two small setups (the default look, and full-screen), starts each N times in one private
Wine session and prints the median, fastest and slowest time in milliseconds from the start of the
process until
  - its window is visible, and
  - its first page is complete: uiauto reads the page's first text from the setup, which answers
    only from its message loop, so the page has been built by then.
uiauto starts the setup itself (CreateProcess) and reads its clock from the same moment; it looks
every 10 ms, so each figure is up to about 10 ms late. One run of each setup before the measured
ones warms Wine up (its first program in a session also starts Wine's own services); it is shown
apart. Other work on the machine shows as slow runs; the median is the figure to quote. Prints
figures only: nothing here passes or fails on time.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from winesession import WineSession  # noqa: E402
import uiauto  # noqa: E402
from wizard_support import DIALOG_CLASS, SETUP_CLASS, WizardScript  # noqa: E402

PROJECT = '''
[setup]
name = "First"
%s

[[language]]
title = "First"
pages = ["welcome", "folder", "confirmation", "progress", "finish"]
[language.texts]
welcome = { 2 = "First page" }
'''

SETUPS = [("default look", ""), ("full-screen", "full_screen = true")]
WINDOW_CLASS = {"default look": SETUP_CLASS, "full-screen": DIALOG_CLASS}


def build(builder, engine, folder, name, options):
    project = os.path.join(folder, name + ".toml")
    with open(project, "w") as f:
        f.write(PROJECT % options)
    output = os.path.join(folder, name + ".exe")
    subprocess.run([builder, "build", project, "-o", output, "--engine", engine, "--quiet"], check=True)
    return output


def measure(session, uiauto_exe, path, window_class, runs):
    """[(window ms, first page ms)] for 1 + runs starts; the first is the warm-up."""
    script = WizardScript()
    handles = []
    for run in range(runs + 1):
        name = "setup%d" % run
        script.start(name, path)
        script.wait_window(name, window_class)
        window = script.clock(name)
        script.wait_page(name, "First page")
        page = script.clock(name)
        script.kill(name)
        script.wait_exit(name)  # runs never overlap
        handles.append((window, page))
    results = uiauto.run(session, uiauto_exe, script).check()
    return [(float(results.value(w)), float(results.value(p))) for w, p in handles]


def figures(values):
    return "%7.1f  (min %.1f, max %.1f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    parser.add_argument("--runs", type=int, default=15, help="measured runs per setup")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    builder = os.path.join(build_dir, "builder", "tovra-build")
    engine = os.path.join(build_dir, "win32", "setup-engine.exe")
    uiauto_exe = os.path.join(build_dir, "win32", "tests", "uiauto", "uiauto.exe")
    for program in (builder, engine, uiauto_exe):
        if not os.path.exists(program):
            print("not built: %s" % program, file=sys.stderr)
            return 2

    with tempfile.TemporaryDirectory(prefix="tovra-first-page-") as folder, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        print("time from process start to the first page under Wine, ms; median of %d runs" % args.runs)
        print("%-14s %-32s %s" % ("", "window visible", "first page complete"))
        for name, options in SETUPS:
            path = session.windows_path(build(builder, engine, folder, name.replace(" ", "-"), options))
            times = measure(session, uiauto_exe, path, WINDOW_CLASS[name], args.runs)
            warm_up, measured = times[0], times[1:]
            windows, pages = [w for w, _ in measured], [p for _, p in measured]
            print("%-14s %-32s %s" % (name, figures(windows), figures(pages)))
            warm = ["%7.1f  (warm-up run)" % ms for ms in warm_up]
            print("%-14s %-32s %s" % ("", warm[0], warm[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
