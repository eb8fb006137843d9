#!/usr/bin/env python3
"""Runs one 64-bit Windows program under Wine and exits with its status: run_in_wine64.py
PROGRAM [ARGS...]. Used by CTest for the builder's tests built for Windows."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine64 import Wine64  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print("usage: run_in_wine64.py PROGRAM [ARGS...]", file=sys.stderr)
        return 2
    wine = Wine64()
    wine.start()
    try:
        code, out, err = wine.run(sys.argv[1:])
    finally:
        wine.stop()
    sys.stdout.write(out)
    sys.stdout.write(err)
    return code


if __name__ == "__main__":
    sys.exit(main())
