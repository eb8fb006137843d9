#!/usr/bin/env python3
"""Time from the start of a setup until a page with a long text is shown, under Wine.

    bench/long_text.py [--build BUILD_DIR] [--engine ENGINE.exe ...] [--runs N]
                       [--sizes 50,200,1000] [--kinds plain,notices,dense,paragraphs]
                       [--timeout S]

Builds setups whose first page is the agreement page with a licence of 50 KB, 200 KB and 1 MB
(KB = 1000 characters) in four kinds:
  - plain: no markup at all;
  - notices: third-party notices as authors write them, a bold heading per notice (about every
    2,000 characters), a link in every fourth and e-mail addresses in angle brackets (a "<" that
    is no tag);
  - dense: the same terms with a bold number on every other line and a link on every fifth (a run
    about every 100 characters);
  - paragraphs: the plain text with each notice's terms as one paragraph of about 1,800
    characters, as word processors save a licence (the others break lines every 70 or so).
Each setup is started N times in one private Wine session (a virtual desktop) and the median,
fastest and slowest figures in milliseconds are printed:
  - window: from the start of the process until its window is visible;
  - page: until the page is complete: uiauto reads the licence control until it holds the
    licence's last line, and the setup answers only from its message loop, so the page has been
    built and the whole text is in the control by then;
  - cpu: the processor time of the setup's process (start-up included) as Linux counts it, read
    until the finished page has idled for 0.3 s: the figure to compare on a busy machine, where the
    clock figures grow with the other work.
uiauto looks every 10 ms, so clock figures are up to about 10 ms late (plus one read of the text).
With several --engine images each is measured in turn (for a before-and-after comparison). A page
that is not complete after --timeout seconds is shown as such and the kind's larger sizes are
skipped. One run before the measured ones warms Wine up and is not counted. Prints figures only:
nothing here passes or fails on time.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from winesession import WineSession  # noqa: E402
import uiauto  # noqa: E402
from wizard_support import SETUP_CLASS, WizardScript  # noqa: E402

LICENCE_CONTROL = 1001
END_LINE = "End of the licence."
IDLE_MS = 300  # the finished page idles this long before the setup is ended

PROJECT = '''
[setup]
name = "Long"

[[language]]
title = "Long"
pages = ["agreement", "folder", "confirmation", "progress", "finish"]
[language.texts]
agreement = { 3 = { file = "%s" } }
'''

WORDS = ("software licence permission granted copy modify merge publish distribute sublicense "
         "sell copies subject following conditions notice included substantial portions warranty "
         "express implied merchantability fitness particular purpose authors holders liable claim "
         "damages liability contract tort otherwise arising connection use dealings").split()


def licence(size, kind):
    """A licence text of at most `size` characters whose last line is END_LINE."""
    lines, length, notice, word = [], 0, 0, 0
    target = size - len(END_LINE)
    while length < target:
        notice += 1
        if kind in ("plain", "paragraphs"):
            block = ["Notice %d: component %d" % (notice, notice),
                     "Copyright (c) 2001-2026 Author %d, author%d@example.org" % (notice, notice)]
        else:
            block = ["<b>Notice %d: component %d</b>" % (notice, notice),
                     "Copyright (c) 2001-2026 Author %d <author%d@example.org>" % (notice, notice)]
            if notice % 4 == 0:
                block.append("See <link=https://example.org/%d>the project's page</link>." % notice)
        for n in range(24):  # about 1,900 characters of terms per notice
            line = []
            while sum(len(w) + 1 for w in line) < 72:
                line.append(WORDS[word % len(WORDS)])
                word += 1
            text = " ".join(line)
            if kind == "dense":
                if n % 2 == 0:
                    text = "<b>%d.%d</b> %s" % (notice, n, text)
                if n % 5 == 0:
                    text += " <link=https://example.org/%d/%d>more</link>" % (notice, n)
            block.append(text)
        if kind == "paragraphs":  # the terms as one paragraph, as word processors save them
            block[2:] = [" ".join(block[2:])]
        block.append("")
        for text in block:
            lines.append(text)
            length += len(text) + 1
    text = "\n".join(lines)[:target]
    return text[:text.rfind("\n") + 1] + END_LINE  # whole lines only: no tag cut in two


def build(builder, engine, folder, name, text):
    with open(os.path.join(folder, name + ".txt"), "w") as f:
        f.write(text)
    project = os.path.join(folder, name + ".toml")
    with open(project, "w") as f:
        f.write(PROJECT % (name + ".txt"))
    output = os.path.join(folder, name + ".exe")
    subprocess.run([builder, "build", project, "-o", output, "--engine", engine, "--quiet"], check=True,
                   cwd=folder)
    return output


def processor_ms(image):
    """Processor time in ms (user and system) of the running Wine process of that image, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().split(b"\0")[0].decode(errors="replace")
            if not command.lower().endswith("\\" + image.lower()):
                continue
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
        except OSError:
            continue
    return None


def measure(session, uiauto_exe, path, runs, timeout_ms):
    """[(window, page, cpu)] in ms for 1 + runs starts, the first being the warm-up; None when a
    page was not complete in time (no further starts then)."""
    image = path.rsplit("\\", 1)[1]
    times = []
    for run in range(runs + 1):
        script = WizardScript()
        name = "setup%d" % run
        script.start(name, path)
        script.wait_window(name, SETUP_CLASS, timeout=timeout_ms)
        window = script.clock(name)
        script.wait_text(name, LICENCE_CONTROL, END_LINE, timeout=timeout_ms)
        page = script.clock(name)
        script.sleep(IDLE_MS)
        script.kill(name)
        script.wait_exit(name)
        # The setup's processor time is read from Linux while uiauto runs the script: the last
        # reading before the kill, taken while the finished page idles.
        outcome = {}
        runner = threading.Thread(target=lambda: outcome.update(results=uiauto.run(session, uiauto_exe, script)))
        runner.start()
        cpu = None
        while runner.is_alive():
            cpu = processor_ms(image) or cpu
            time.sleep(0.02)
        results = outcome["results"]
        if results.failure() is not None:
            return None
        times.append((float(results.value(window)), float(results.value(page)), cpu or 0.0))
    return times


def figures(values):
    return "%8.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    parser.add_argument("--engine", action="append", help="engine image to measure (repeatable; "
                        "default: the build's)")
    parser.add_argument("--runs", type=int, default=5, help="measured runs per setup")
    parser.add_argument("--sizes", default="50,200,1000", help="licence sizes in KB (1000 characters)")
    parser.add_argument("--kinds", default="plain,notices,dense,paragraphs", help="kinds of licence text")
    parser.add_argument("--timeout", type=float, default=120, help="seconds to wait for one page")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    builder = os.path.join(build_dir, "builder", "tovra-build")
    engines = [os.path.abspath(e) for e in args.engine or [os.path.join(build_dir, "win32", "setup-engine.exe")]]
    uiauto_exe = os.path.join(build_dir, "win32", "tests", "uiauto", "uiauto.exe")
    for program in [builder, uiauto_exe] + engines:
        if not os.path.exists(program):
            print("not built: %s" % program, file=sys.stderr)
            return 2
    sizes = [int(s) for s in args.sizes.split(",")]

    with tempfile.TemporaryDirectory(prefix="tovra-long-text-") as folder, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        print("agreement page with a long licence under Wine: ms from the process start, median"
              " (fastest-slowest) of %d runs" % args.runs)
        for number, engine in enumerate(engines):
            print("\nengine %s" % engine)
            print("%-14s %-22s %-22s %s" % ("", "window", "page", "cpu"))
            for kind in args.kinds.split(","):
                for size in sizes:
                    label = "%s %d KB" % (kind, size)
                    name = "%d-%s-%d" % (number, kind, size)
                    path = session.windows_path(build(builder, engine, folder, name, licence(size * 1000, kind)))
                    times = measure(session, uiauto_exe, path, args.runs, int(args.timeout * 1000))
                    if times is None:
                        print("%-14s not complete after %.0f s" % (label, args.timeout))
                        sys.stdout.flush()
                        break
                    measured = times[1:]
                    print("%-14s %-22s %-22s %s" % (label, *(figures([t[i] for t in measured]) for i in range(3))))
                    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
