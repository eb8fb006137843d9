#!/usr/bin/env python3
"""Runs one Windows program in a fresh private Wine session and exits with its status.

Used by CTest for the test programs that run under Wine: run_in_wine.py PROGRAM [ARGS...].
The program's stdout is passed through (Wine's own services do not hold the pipe: the output
is written to a file by redirection inside the session and copied afterwards).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winesession import WineSession  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print("usage: run_in_wine.py PROGRAM [ARGS...]", file=sys.stderr)
        return 2
    with WineSession("run") as session:
        out_path = os.path.join(session.root, "stdout.txt")
        with open(out_path, "wb") as out:
            p = session.popen(sys.argv[1:], stdout=out, stderr=subprocess.STDOUT)
            status = p.wait(timeout=1800)
        with open(out_path, "rb") as out:
            sys.stdout.buffer.write(out.read())
        sys.stdout.flush()
        return status


if __name__ == "__main__":
    sys.exit(main())
