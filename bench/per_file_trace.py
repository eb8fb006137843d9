#!/usr/bin/env python3
"""Where the time per installed file goes under Wine: counts per file of the API calls a setup
makes, the window messages its windows receive and the Linux system calls of its process.

    bench/per_file_trace.py [--build BUILD_DIR] [--files N1,N2] [--method zlib] [--no-nsis] [--engine IMAGE]

Two payloads of N1 and N2 files of 1 to 64 KiB (fixed seed) are built as this project's setup
and, unless --no-nsis, as an NSIS setup; each is installed once with Wine's relay and message
traces limited to the setup's own module, and once under strace. A figure per file is the
difference between the two payloads divided by N2 - N1, so start-up and page costs drop out.
Traces slow the setups down many times: the time figures here mean nothing, the counts do.
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_bench as ib  # noqa: E402
import uiauto  # noqa: E402
import vs_nsis  # noqa: E402
from winesession import WineSession  # noqa: E402

RELAY_CALL = re.compile(r"Call ([A-Za-z0-9_]+)\.([A-Za-z0-9_]+)\(.* ret=([0-9a-f]+)")
# A message entering a window procedure: "... spy_enter_message (hwnd) class [0081] WM_NAME sent ..."
SPY_ENTER = re.compile(r":message:spy_enter_message .*\] (\S+)")
SYSCALL = re.compile(r"^(\d+)\s+(?:<\.\.\. )?([a-z0-9_]+)[( ]")
CLONE = re.compile(r"^(\d+)\s+(clone3?|fork|vfork)\((.*)= (\d+)$")


def run_traced(session, programs, setup, args, debug, strace_out=None):
    """Runs the setup itself with WINEDEBUG=debug (under strace when strace_out is given), so
    that the traces hold nothing but its own process; uiauto, untraced, takes the engine's setup
    through its finish page. Returns the path of the setup's standard error."""
    env = dict(session.env)
    env["WINEDEBUG"] = debug
    base = os.path.join(session.root, "trace-%s%s" % (os.path.basename(setup), "-strace" if strace_out else ""))
    command = ["wine", setup] + (args.split() if args else [])
    if strace_out:
        command = ["strace", "-f", "-qq", "-s", "256", "-o", strace_out] + command
    log = base + ".log"
    with open(log, "wb") as out:
        process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT)
        if not args:
            s = uiauto.Script()
            s.attach("setup", os.path.basename(setup), 120000)
            s.wait_window("setup", ib.SETUP_CLASS, 120000)
            s.wait_text("setup", 1000, ib.FINISH_PAGE, 1800000)
            s.click("setup", ib.NEXT)
            uiauto.run(session, programs.uiauto, s).check()
        process.wait(timeout=1800)
    return log


def relay_counts(log):
    calls, own, messages = collections.Counter(), collections.Counter(), collections.Counter()
    with open(log, "r", errors="replace") as f:
        for line in f:
            m = RELAY_CALL.search(line)
            if m:
                name = m.group(1).lower() + "." + m.group(2)
                calls[name] += 1
                # Returning into the program's image (loaded at 0x400000): a call it made itself.
                if 0x400000 <= int(m.group(3), 16) < 0x480000:
                    own[name] += 1
                continue
            m = SPY_ENTER.search(line)
            if m and "DefWindowProc" not in line:
                messages[m.group(1)] += 1
    return own, calls, messages


def thread_ids(log):
    """Wine thread ids (hex) that wrote relay lines: the setup's threads."""
    ids = set()
    with open(log, "r", errors="replace") as f:
        for line in f:
            if line[4:10] == ":Call ":
                ids.add(line[:4])
    return ids


def server_counts(path, start, end, ids):
    """Requests to Wine's server by those threads, from a slice of the server's trace."""
    counts = collections.Counter()
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read(end - start).decode("latin-1")
    for line in data.splitlines():
        m = re.match(r"^([0-9a-f]{4}): ([a-z_]+)\(", line)
        if m and m.group(1) in ids:
            counts[m.group(2)] += 1
    return counts


def strace_counts(path, image):
    """System calls of the process whose command line names `image` (all its threads)."""
    parent, process_of = {}, {}
    lines = []
    with open(path, "r", errors="replace") as f:
        for line in f:
            lines.append(line)
            m = CLONE.match(line.rstrip())
            if m:
                pid, kind, rest, child = int(m.group(1)), m.group(2), m.group(3), int(m.group(4))
                parent[child] = (pid, "CLONE_THREAD" in rest)
    target = set()
    for line in lines:
        if "execve(" in line and image in line:
            target.add(int(line.split()[0]))
    # Threads belong to the process of their creator.
    changed = True
    while changed:
        changed = False
        for child, (pid, thread) in parent.items():
            if thread and pid in target and child not in target:
                target.add(child)
                changed = True
    counts = collections.Counter()
    for line in lines:
        m = SYSCALL.match(line)
        if m and int(m.group(1)) in target and "resumed>" not in line.split(None, 2)[1]:
            name = m.group(2)
            if name in ("read", "write", "readv", "writev", "pread64", "pwrite64"):
                fd = re.match(r"^\d+\s+[a-z0-9]+\((\d+)", line)
                name += "(%s)" % (fd.group(1) if fd else "?")
            counts[name] += 1
    return counts


def per_file(first, second, n1, n2, top):
    keys = set(first) | set(second)
    rows = [(k, (second[k] - first[k]) / float(n2 - n1)) for k in keys]
    rows = [r for r in rows if abs(r[1]) >= 0.05]
    rows.sort(key=lambda r: -r[1])
    return rows[:top]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ib.ROOT, "build"))
    parser.add_argument("--files", default="20,220")
    parser.add_argument("--method", default="zlib")
    parser.add_argument("--no-nsis", action="store_true")
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--keep", help="folder to keep the raw traces in")
    parser.add_argument("--engine", help="engine image to build with (default: the build folder's)")
    args = parser.parse_args()
    programs = ib.Programs(args.build, args.engine)
    n1, n2 = [int(x) for x in args.files.split(",")]
    kinds = ["engine"] + ([] if args.no_nsis else ["nsis"])
    results = {}
    with tempfile.TemporaryDirectory(prefix="tovra-trace-") as work, \
            WineSession("trace", virtual_desktop=True) as session:
        names = []
        for n in (n1, n2):
            source = os.path.join(work, "p%d" % n)
            ib.write_payload(source, ib.small_files(ib.Words(7), n))
            for kind in kinds:
                exe = os.path.join(source, "%s%d.exe" % (kind, n))
                if kind == "engine":
                    vs_nsis.build_engine(programs, source, args.method, "C:\\trace\\e%d" % n, exe)
                else:
                    vs_nsis.build_nsis(source, args.method, exe)
                names.append(os.path.basename(exe))
        # Relay traces only the calls the setups make themselves (the registry is read when the
        # session's server starts, which it has not yet).
        with open(os.path.join(session.prefix, "user.reg"), "a") as user_reg:
            user_reg.write('\n[Software\\\\Wine\\\\Debug] 1700000000\n"RelayFromInclude"="%s"\n' % ";".join(names))
        # One server for the whole session, started here rather than under strace (tracing its
        # requests), and Wine's services (the virtual desktop among them) started by an
        # untraced program.
        server_log = os.path.join(session.root, "server.log")
        server_out = open(server_log, "wb")
        server = subprocess.Popen(["wineserver", "-f", "-p", "-d1"], env=session.env, stdout=server_out,
                                  stderr=subprocess.STDOUT)
        time.sleep(1)
        if server.poll() is not None:
            raise RuntimeError("the traced Wine server did not start")
        warm_up = os.path.join(work, "p%d" % n1, "engine%d.exe" % n1)
        ib.install(session, programs, warm_up, 600000)
        shutil.rmtree(session.drive_c("trace"), ignore_errors=True)
        for kind in kinds:
            for n in (n1, n2):
                exe = os.path.join(work, "p%d" % n, "%s%d.exe" % (kind, n))
                extra = "/S /D=C:\\trace\\n%d" % n if kind == "nsis" else ""
                server_out.flush()
                start = os.path.getsize(server_log)
                log = run_traced(session, programs, exe, extra, "+relay,+message")
                requests = server_counts(server_log, start, os.path.getsize(server_log), thread_ids(log))
                own, calls, messages = relay_counts(log)
                shutil.rmtree(session.drive_c("trace"), ignore_errors=True)
                strace_file = os.path.join(session.root, "strace-%s%d" % (kind, n))
                run_traced(session, programs, exe, extra, "-all", strace_file)
                shutil.rmtree(session.drive_c("trace"), ignore_errors=True)
                syscalls = strace_counts(strace_file, os.path.basename(exe))
                results[(kind, n)] = (own, calls, messages, requests, syscalls)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.move(log, os.path.join(args.keep, os.path.basename(log)))
                    shutil.move(strace_file, os.path.join(args.keep, os.path.basename(strace_file)))
                else:
                    os.remove(log)
                    os.remove(strace_file)
    for kind in kinds:
        print("== %s: per file (difference %d - %d files) ==" % (kind, n2, n1))
        for index, title in enumerate(("API calls made by the program itself", "all API calls in its process",
                                       "window messages", "requests to the Wine server", "system calls")):
            first, second = results[(kind, n1)][index], results[(kind, n2)][index]
            total = (sum(second.values()) - sum(first.values())) / float(n2 - n1)
            print("-- %s: %.1f per file" % (title, total))
            for key, value in per_file(first, second, n1, n2, args.top):
                print("   %-40s %8.2f" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
