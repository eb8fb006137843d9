#!/usr/bin/env python3
"""Install and build speed side by side with NSIS (Debian's `nsis`: makensis and its x86 stubs).

    bench/vs_nsis.py [--build BUILD_DIR] [--quick] [--runs N] [--only NAME,...] [--methods M,...]
                     [--json PATH] [--engine IMAGE] [--compare IMAGE] [--no-startup]

Payloads, from fixed seeds (--quick: a tenth of each):
  - small: 2,000 files of 1 to 64 KiB in folders of 100,
  - mix:   500 such files and one file of 32 MiB,
  - large: one file of 128 MiB, its first half text and its second half random bytes.
For each payload and each method (zlib, bzip2) both setups are built from the same folder, N
times alternating (wall time of `tovra-build build` against `makensis`), then installed N times
alternating, in one warm Wine session with a virtual desktop. The engine's setup has only the
progress and finish pages, so it installs as soon as it starts, and no uninstaller (nor has
NSIS's); it is run twice per round: through its wizard, timed from process start to the finish
page (the install is complete there), and quietly (`/Q`, no window at all), timed from process
start to its exit. NSIS's setup installs the folder with `File /r`, silently (`/S /D=...`); its
time is from process start to its exit. The quiet run is the like-for-like figure; the wizard's
adds the windows NSIS's silent run never makes. Every install is
compared byte for byte with the payload and removed before the next one; a mismatch or a
non-zero exit code is printed beside the figures and marks the run as failed (exit status 1).

With --compare IMAGE, a setup built with that engine image (an earlier one, say) is installed
quietly in every round too, so that two images are compared within one series.

Startup (unless --no-startup): for each payload, setups of its first method with a first page
(the engine's welcome page; NSIS's Modern UI 2 welcome page, CRC check on as by default) are
started N times alternating; the time is from process start until the setup's window is visible
(its first page is built by then), as uiauto sees it every 10 ms.

Prints medians and the ratios engine / NSIS (install time through the wizard and quiet, build
time, output size, startup),
then the install and startup figures again as a Markdown table (the README's shape), and writes
every figure as JSON (default: BUILD_DIR/vs_nsis.json). The machine's other work shows as slower
figures: compare ratios from one series, not figures from different runs.
"""
import argparse
import filecmp
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_bench as ib  # noqa: E402
import uiauto  # noqa: E402
from winesession import WineSession  # noqa: E402

METHODS = ["zlib", "bzip2"]

# Neither setup writes an uninstaller: both install the payload and nothing else.
ENGINE_PROJECT = ib.PROJECT.replace("[setup]\n", "[setup]\nuninstaller = false\n", 1)
assert ENGINE_PROJECT != ib.PROJECT

NSIS_SCRIPT = '''Unicode false
SetCompressor /FINAL %(method)s
Name "Bench"
OutFile "%(output)s"
InstallDir "C:\\bench\\default"
RequestExecutionLevel user
SilentInstall silent
Section
  SetOutPath "$INSTDIR"
  File /r "payload/*"
SectionEnd
'''


# The same payload behind a first page: the engine's welcome page and Modern UI 2's.
STARTUP_PROJECT = ENGINE_PROJECT.replace('pages = ["progress", "finish"]',
                                         'pages = ["welcome", "progress", "finish"]', 1) \
    .replace("[language.texts]\n", '[language.texts]\nwelcome = { 2 = "First page" }\n', 1)
assert STARTUP_PROJECT.count("First page") == 1 and '"welcome"' in STARTUP_PROJECT

NSIS_STARTUP_SCRIPT = '''Unicode false
SetCompressor /FINAL %(method)s
!include "MUI2.nsh"
Name "Bench"
OutFile "%(output)s"
InstallDir "C:\\bench\\default"
RequestExecutionLevel user
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
Section
  SetOutPath "$INSTDIR"
  File /r "payload/*"
SectionEnd
'''


def random_then_text(words, size):
    """A source of `size` bytes: the first half text, the second half random bytes."""
    rng = random.Random(1000 + size)
    state = {"given": 0}

    def source(n):
        given = state["given"]
        text_left = max(0, size // 2 - given)
        if text_left:
            chunk = words.take(min(n, text_left))
        else:
            chunk = rng.randbytes(n)
        state["given"] += len(chunk)
        return chunk

    return source


def payloads(quick):
    scale = 10 if quick else 1

    def small(w):
        return ib.small_files(w, 2000 // scale)

    def mix(w):
        return ib.small_files(w, 500 // scale) + ib.large_files(w, 1, 32 * ib.MIB // scale)

    def large(w):
        size = 128 * ib.MIB // scale
        return [("large/file0.bin", (size, random_then_text(w, size)))]

    return [("small", small), ("mix", mix), ("large", large)]


def timed(args, cwd=None):
    start = time.perf_counter()
    subprocess.run(args, check=True, cwd=cwd, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def build_engine(programs, folder, method, windows_folder, output):
    project = os.path.join(folder, "project-%s.toml" % method)
    with open(project, "w") as f:
        f.write(ENGINE_PROJECT % {"compression": method, "folder": windows_folder})
    return timed([programs.builder, "build", project, "-o", output, "--engine", programs.engine, "--quiet"])


def build_nsis(folder, method, output):
    script = os.path.join(folder, "nsis-%s.nsi" % method)
    with open(script, "w") as f:
        f.write(NSIS_SCRIPT % {"method": method, "output": os.path.basename(output)})
    return timed(["makensis", "-V1", os.path.basename(script)], cwd=folder)


def startup_times(session, programs, setups, runs):
    """{"engine": [ms], "nsis": [ms]}: process start to the window shown, `runs` starts of each
    setup alternating (each killed once shown)."""
    s = ib.BenchScript()
    clocks = {"engine": [], "nsis": []}
    for run in range(runs):
        for who in (["engine", "nsis"] if run % 2 == 0 else ["nsis", "engine"]):
            name = "%s%d" % (who, run)
            s.start(name, session.windows_path(setups[who]))
            s.wait_window(name, ib.SETUP_CLASS if who == "engine" else "#32770")
            clocks[who].append(s.clock(name))
            s.kill(name)
            s.wait_exit(name)
    r = uiauto.run(session, programs.uiauto, s).check()
    return {who: [float(r.value(c)) for c in handles] for who, handles in clocks.items()}


def markdown(results, startup):
    """The side-by-side table of the README."""
    lines = ["| Payload | Method | Engine /Q | NSIS /S | Ratio | Engine, wizard | Ratio |",
             "|---|---|---:|---:|---:|---:|---:|"]
    for row in results:
        lines.append("| %s (%d file%s, %.0f MB) | %s | %.0f ms | %.0f ms | %.2fx | %.0f ms | %.2fx |" % (
            row["payload"], row["files"], "" if row["files"] == 1 else "s", row["bytes"] / 1e6, row["method"],
            row["engine_quiet_ms_median"], row["nsis_install_ms_median"], row["quiet_ratio"],
            row["engine_install_ms_median"], row["install_ratio"]))
    for row in startup:
        lines.append("| %s, start to first page | %s | | %.0f ms | | %.0f ms | %.2fx |" % (
            row["payload"], row["method"], row["nsis_ms_median"], row["engine_ms_median"], row["ratio"]))
    return "\n".join(lines)


def install_windowless(session, programs, setup, args, timeout_ms):
    """Runs a setup with `args` (no window): (ms from start to exit, exit code)."""
    s = ib.BenchScript()
    s.start("setup", session.windows_path(setup), args)
    code = s.wait_exit("setup", timeout_ms)
    ended = s.clock("setup")
    r = uiauto.run(session, programs.uiauto, s).check()
    return float(r.value(ended)), r.exit_code(code)


def install_nsis(session, programs, setup, windows_folder, timeout_ms):
    """Runs the NSIS setup silently into `windows_folder`: (ms from start to exit, exit code)."""
    return install_windowless(session, programs, setup, "/S /D=%s" % windows_folder, timeout_ms)


def differences(payload, installed):
    """What differs between the payload folder and the installed folder ("" when identical)."""

    def listing(root):
        out = set()
        for base, _, names in os.walk(root):
            out.update(os.path.relpath(os.path.join(base, n), root) for n in names)
        return out

    expected, found = listing(payload), listing(installed)
    if expected != found:
        return "%d files missing, %d extra (%s)" % (len(expected - found), len(found - expected),
                                                   ", ".join(sorted(expected ^ found)[:3]))
    wrong = [p for p in sorted(expected)
             if not filecmp.cmp(os.path.join(payload, p), os.path.join(installed, p), shallow=False)]
    return "%d files differ (%s)" % (len(wrong), wrong[0]) if wrong else ""


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ib.ROOT, "build"), help="build folder")
    parser.add_argument("--quick", action="store_true", help="a tenth of every payload")
    parser.add_argument("--runs", type=int, default=3, help="builds and installs of each setup (default 3)")
    parser.add_argument("--only", default="", help="payloads to run, comma separated (small, mix, large)")
    parser.add_argument("--methods", default=",".join(METHODS), help="methods, comma separated")
    parser.add_argument("--json", help="where to write the figures (default BUILD/vs_nsis.json)")
    parser.add_argument("--engine", help="engine image to build with (default: the build folder's)")
    parser.add_argument("--compare", help="another engine image whose quiet install runs in every round too")
    parser.add_argument("--no-startup", action="store_true", help="skip the startup figures")
    args = parser.parse_args()
    programs = ib.Programs(args.build, args.engine)
    compared = ib.Programs(args.build, args.compare) if args.compare else None
    missing = programs.missing() + ([] if shutil.which("makensis") else ["makensis"])
    for program in missing:
        print("not found: %s" % program, file=sys.stderr)
    if missing:
        return 2
    chosen = [p for p in payloads(args.quick) if not args.only or p[0] in args.only.split(",")]
    methods = args.methods.split(",")
    json_path = args.json or os.path.join(os.path.abspath(args.build), "vs_nsis.json")
    load = os.getloadavg()
    report = {"quick": args.quick, "runs": args.runs, "engine": programs.engine,
              "engine_image_bytes": os.path.getsize(programs.engine), "load_before": load, "results": [],
              "startup": []}
    failed = False

    with tempfile.TemporaryDirectory(prefix="tovra-vs-nsis-") as work, \
            WineSession("bench", keep_server=True, virtual_desktop=True) as session:
        # Warm up: Wine's services, the disk cache and the first start of both kinds of setup.
        warm_up = os.path.join(work, "warm-up")
        ib.write_payload(warm_up, ib.small_files(ib.Words(1), 5))
        build_engine(programs, warm_up, "zlib", r"C:\bench\warm-up", os.path.join(warm_up, "engine.exe"))
        build_nsis(warm_up, "zlib", os.path.join(warm_up, "nsis.exe"))
        ib.install(session, programs, os.path.join(warm_up, "engine.exe"), 60000)
        install_nsis(session, programs, os.path.join(warm_up, "nsis.exe"), r"C:\bench\warm-up-nsis", 60000)

        print("load average at start: %.2f %.2f %.2f; medians of %d, ratio = engine / NSIS"
              % (load + (args.runs,)))
        print("%-7s %-6s %5s %8s | %8s %8s %6s | %8s %6s | %7s %7s %6s | %8s %8s %6s" % (
            "payload", "method", "files", "MB", "/Q ms", "NSIS ms", "ratio", "wiz. ms", "ratio", "build s",
            "NSIS s", "ratio", "setup MB", "NSIS MB", "ratio"))
        for seed, (name, files) in enumerate(chosen, 2):
            source = os.path.join(work, name)
            listed = files(ib.Words(seed))
            total = ib.write_payload(source, listed)
            payload = os.path.join(source, "payload")
            for method in methods:
                target = "%s-%s" % (name, method)
                engine_exe = os.path.join(source, "engine-%s.exe" % method)
                nsis_exe = os.path.join(source, "nsis-%s.exe" % method)
                engine_folder, nsis_folder = "bench\\" + target, "bench\\" + target + "-nsis"
                row = {"payload": name, "method": method, "files": len(listed), "bytes": total,
                       "engine_build_s": [], "nsis_build_s": [], "engine_install_ms": [],
                       "engine_quiet_ms": [], "compared_quiet_ms": [], "nsis_install_ms": [], "problems": []}
                compared_exe = os.path.join(source, "compared-%s.exe" % method)
                if compared:
                    build_engine(compared, source, method, "C:\\" + engine_folder, compared_exe)
                for run in range(args.runs):
                    order = [0, 1] if run % 2 == 0 else [1, 0]
                    for which in order:
                        if which == 0:
                            row["engine_build_s"].append(build_engine(
                                programs, source, method, "C:\\" + engine_folder, engine_exe))
                        else:
                            row["nsis_build_s"].append(build_nsis(source, method, nsis_exe))
                row["engine_bytes"] = os.path.getsize(engine_exe)
                row["nsis_bytes"] = os.path.getsize(nsis_exe)
                for run in range(args.runs):
                    order = [[0, 2, 1, 3], [1, 3, 0, 2], [2, 0, 3, 1], [3, 1, 2, 0]][run % 4]
                    for which in order:
                        if which == 3 and not compared:
                            continue
                        if which == 0:
                            ms, code, _, _ = ib.install(session, programs, engine_exe, 900000)
                            row["engine_install_ms"].append(ms)
                            folder, who = engine_folder, "engine"
                        elif which in (2, 3):
                            exe = engine_exe if which == 2 else compared_exe
                            ms, code = install_windowless(session, programs, exe, "/Q", 900000)
                            row["engine_quiet_ms" if which == 2 else "compared_quiet_ms"].append(ms)
                            folder, who = engine_folder, "engine /Q" if which == 2 else "compared engine /Q"
                        else:
                            ms, code = install_nsis(session, programs, nsis_exe, "C:\\" + nsis_folder, 900000)
                            row["nsis_install_ms"].append(ms)
                            folder, who = nsis_folder, "NSIS"
                        installed = session.drive_c(*folder.split("\\"))
                        problem = "exit code %d" % code if code != 0 else differences(payload, installed)
                        if problem:
                            row["problems"].append("%s run %d: %s" % (who, run + 1, problem))
                        shutil.rmtree(installed, ignore_errors=True)
                for key in ("engine_build_s", "nsis_build_s", "engine_install_ms", "engine_quiet_ms",
                            "compared_quiet_ms", "nsis_install_ms"):
                    row[key + "_median"] = median(row[key])
                row["compared_quiet_ratio"] = row["compared_quiet_ms_median"] / row["nsis_install_ms_median"]
                row["install_ratio"] = row["engine_install_ms_median"] / row["nsis_install_ms_median"]
                row["quiet_ratio"] = row["engine_quiet_ms_median"] / row["nsis_install_ms_median"]
                row["build_ratio"] = row["engine_build_s_median"] / row["nsis_build_s_median"]
                row["size_ratio"] = row["engine_bytes"] / row["nsis_bytes"]
                failed = failed or bool(row["problems"])
                report["results"].append(row)
                print("%-7s %-6s %5d %8.1f | %8.0f %8.0f %5.2fx | %8.0f %5.2fx | %7.2f %7.2f %5.2fx | %8.2f %8.2f "
                      "%5.3fx  %s" % (
                    name, method, len(listed), total / 1e6, row["engine_quiet_ms_median"],
                    row["nsis_install_ms_median"], row["quiet_ratio"], row["engine_install_ms_median"],
                    row["install_ratio"], row["engine_build_s_median"],
                    row["nsis_build_s_median"], row["build_ratio"], row["engine_bytes"] / 1e6,
                    row["nsis_bytes"] / 1e6, row["size_ratio"], "; ".join(row["problems"])))
                if compared:
                    print("%-7s %-6s compared image, quiet: %.0f ms, %.2fx NSIS (this image %.2fx)" % (
                        name, method, row["compared_quiet_ms_median"], row["compared_quiet_ratio"],
                        row["quiet_ratio"]))
                sys.stdout.flush()
                for exe in (engine_exe, nsis_exe, compared_exe):
                    if os.path.exists(exe):
                        os.remove(exe)
            if not args.no_startup:
                method = methods[0]
                setups = {"engine": os.path.join(source, "engine-first.exe"),
                          "nsis": os.path.join(source, "nsis-first.exe")}
                project = os.path.join(source, "project-first.toml")
                with open(project, "w") as f:
                    f.write(STARTUP_PROJECT % {"compression": method, "folder": "C:\\bench\\first"})
                subprocess.run([programs.builder, "build", project, "-o", setups["engine"], "--engine",
                                programs.engine, "--quiet"], check=True)
                script = os.path.join(source, "nsis-first.nsi")
                with open(script, "w") as f:
                    f.write(NSIS_STARTUP_SCRIPT % {"method": method, "output": "nsis-first.exe"})
                subprocess.run(["makensis", "-V1", "nsis-first.nsi"], check=True, cwd=source,
                               stdout=subprocess.DEVNULL)
                times = startup_times(session, programs, setups, args.runs)
                row = {"payload": name, "method": method, "engine_ms": times["engine"], "nsis_ms": times["nsis"],
                       "engine_ms_median": median(times["engine"]), "nsis_ms_median": median(times["nsis"])}
                row["ratio"] = row["engine_ms_median"] / row["nsis_ms_median"]
                report["startup"].append(row)
                print("%-7s %-6s startup (process start to first page): engine %.0f ms, NSIS (Modern UI 2) "
                      "%.0f ms, %.2fx" % (name, method, row["engine_ms_median"], row["nsis_ms_median"],
                                          row["ratio"]))
                sys.stdout.flush()
            shutil.rmtree(source)
    report["load_after"] = os.getloadavg()
    print("load average at end: %.2f %.2f %.2f" % report["load_after"])
    print()
    print(markdown(report["results"], report["startup"]))
    print()
    os.makedirs(os.path.dirname(json_path), exist_ok=True)
    with open(json_path, "w") as f:
        json.dump(report, f, indent=1)
    print("figures written to %s" % json_path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
