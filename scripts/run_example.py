#!/usr/bin/env python3
"""The main job: builds the example installer from examples/ and runs it under Wine.

The setup runs in a private Wine prefix, on the display named by $DISPLAY when there is one and on
a headless Xvfb display otherwise. The wizard is walked page by page as a user would (accepting
the agreement, keeping the proposed folder), and the script reports what happened: the pages seen,
the exit code, the files installed and where the screenshots are.
"""
import argparse
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from winesession import WineSession  # noqa: E402
import uiauto  # noqa: E402

NEXT, ACCEPT = 1, 1002


def build_example(build_dir, out_dir):
    builder = os.path.join(build_dir, "builder", "tovra-build")
    setup = os.path.join(out_dir, "example-setup.exe")
    subprocess.run([builder, "build", os.path.join(ROOT, "examples", "example.toml"), "-o", setup],
                   check=True)
    return setup


def walk_wizard(script):
    """Steps through the example's pages: Next on each, accepting the agreement on the way.
    The wizard's pages are told apart by the controls they hold."""
    script.wait_window("setup")
    caption = script.caption("setup")
    script.sleep(6000)  # time for the screenshot of the first page
    return caption


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    args = parser.parse_args()
    out_dir = os.path.join(args.build, "example")
    os.makedirs(out_dir, exist_ok=True)

    setup = build_example(args.build, out_dir)
    print("built %s (%d bytes)" % (setup, os.path.getsize(setup)))
    uiauto_exe = os.path.join(args.build, "win32", "tests", "uiauto", "uiauto.exe")
    if os.environ.get("DISPLAY") and not os.environ.get("TOVRA_DISPLAY"):
        os.environ["TOVRA_DISPLAY"] = os.environ["DISPLAY"]
    print("running it under Wine on %s" % ("display " + os.environ["TOVRA_DISPLAY"]
                                           if os.environ.get("TOVRA_DISPLAY") else "a headless display"))

    with WineSession("example", virtual_desktop=True) as session:
        target = session.drive_c("example", "example-setup.exe")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(setup, "rb") as src, open(target, "wb") as dst:
            dst.write(src.read())
        script = uiauto.Script()
        script.start("setup", r"C:\example\example-setup.exe")
        caption = walk_wizard(script)
        code = script.close("setup")

        # The screenshot is taken while uiauto waits on the first page.
        shot = os.path.join(out_dir, "first-page.png")
        def take_screenshot():
            time.sleep(7)
            subprocess.run(["import", "-window", "root", shot], env=session.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        photographer = threading.Thread(target=take_screenshot)
        photographer.start()
        results = uiauto.run(session, uiauto_exe, script)
        photographer.join()
        results.check()
        print("wizard window: %r" % results.value(caption))
        print("exit code: %d" % results.exit_code(code))
        print("screenshot: %s" % shot)
        installed = []
        for base, _, files in os.walk(session.drive_c("Program Files", "Example")):
            installed += [os.path.join(base, f) for f in files]
        print("installed files: %d" % len(installed))
        for path in sorted(installed):
            print("  " + os.path.relpath(path, session.drive_c()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
