#!/usr/bin/env python3
"""The main job: builds the example installer from examples/ and runs it under Wine.

The setup runs in a private Wine prefix, on the display named by $DISPLAY when there is one and on
a headless Xvfb display otherwise. The wizard is walked page by page as a user would: English on
the language page, Next through welcome and information, the agreement accepted, the proposed
folder created, Install on the confirmation page, then the progress page until the finish page
closes Setup, which then launches the example program. The script reports the pages it saw, a
screenshot of each, the exit code, the program started, the files installed, the shortcuts made,
the registry values written (the Uninstall key among them when the project names an uninstaller)
and the line added to the settings file.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from winesession import WineSession  # noqa: E402
import uiauto  # noqa: E402
from wizard_support import WizardScript  # noqa: E402

NEXT, ACCEPT, FIRST_LANGUAGE, PAGE_TEXT = 1, 1002, 1021, 1000
INSTALL_TIMEOUT = 120000
SETTLE_MS = 300  # for a page to be painted after it has been set up

# The pages in the example's order: (name, text section whose text 2 the page shows first).
PAGES = [("language", 10), ("welcome", 0), ("information", 1), ("agreement", 2), ("folder", 3),
         ("confirmation", 4), ("progress", 5), ("finish", 6)]


def build_example(build_dir, out_dir):
    builder = os.path.join(build_dir, "builder", "tovra-build")
    setup = os.path.join(out_dir, "example-setup.exe")
    subprocess.run([builder, "build", os.path.join(ROOT, "examples", "example.toml"), "-o", setup, "--quiet"],
                   check=True)
    inspected = subprocess.run([builder, "inspect", setup, "--json", "--texts"], check=True, capture_output=True,
                               text=True)
    return setup, json.loads(inspected.stdout)


def page_marker(texts, section):
    """A piece of the text that a page shows first (its text 2 without markup), to know the page by."""
    plain = re.sub(r"<[^>]*>", "", texts[section][2]).split("\n")[0]
    return plain[:40]


class Walk:
    """The uiauto script of the walk, with a screenshot of every page."""

    def __init__(self, texts, shots_folder):
        self.script = WizardScript()
        self.texts = texts
        self.shots_folder = shots_folder  # Windows path
        self.shots = []
        self.progress_seen = None  # the text the walk found where the progress page comes

    def page(self, number, name, section, timeout=uiauto.WINDOW_TIMEOUT):
        s = self.script
        if name == "progress":
            # It moves on by itself, and may be gone before it is seen (a small install on a fast
            # machine): then the finish page is there, and its photo taken later is the one kept.
            self.progress_seen = s.wait_either_text("setup", PAGE_TEXT, page_marker(self.texts, section),
                                                    page_marker(self.texts, PAGES[-1][1]), timeout)
        else:
            s.wait_text("setup", PAGE_TEXT, page_marker(self.texts, section), timeout)
            s.sleep(SETTLE_MS)
        shot = "%s\\%d-%s.bmp" % (self.shots_folder, number, name)
        s.screenshot("setup", shot)
        self.shots.append(shot)

    def build(self, setup_path):
        s = self.script
        s.start("setup", setup_path)
        s.wait_window("setup")
        for number, (name, section) in enumerate(PAGES, 1):
            self.page(number, name, section, INSTALL_TIMEOUT if name == "finish" else uiauto.WINDOW_TIMEOUT)
            if name == "language":
                s.click("setup", FIRST_LANGUAGE)  # English
            elif name == "agreement":
                s.click("setup", ACCEPT)
                s.wait_enabled("setup", NEXT, True)
            if name == "progress":
                continue  # it moves on by itself
            s.click("setup", NEXT)  # a missing install folder is made without a question
        self.exit_code = s.wait_exit("setup", timeout=60000)
        # The finish page's launch check box was ticked: the example program shows the read-me.
        s.attach("program", "notepad.exe")
        s.wait_window("program", "Notepad")
        self.program = s.caption("program")
        s.close("program")


def to_png(bmp, png):
    """A PNG of a screenshot when ImageMagick is there, else the BMP itself."""
    if shutil.which("convert") and subprocess.run(["convert", bmp, png], capture_output=True).returncode == 0:
        return png
    shutil.copyfile(bmp, png[:-4] + ".bmp")
    return png[:-4] + ".bmp"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder")
    args = parser.parse_args()
    out_dir = os.path.join(args.build, "example")
    shots_dir = os.path.join(out_dir, "screenshots")
    shutil.rmtree(shots_dir, ignore_errors=True)
    os.makedirs(shots_dir)

    setup, info = build_example(args.build, out_dir)
    print("built %s (%d bytes)" % (setup, os.path.getsize(setup)))
    english = next(language for language in info["languages"] if language["name"] == "English")
    uiauto_exe = os.path.join(args.build, "win32", "tests", "uiauto", "uiauto.exe")
    if os.environ.get("DISPLAY") and not os.environ.get("TOVRA_DISPLAY"):
        os.environ["TOVRA_DISPLAY"] = os.environ["DISPLAY"]
    print("running it under Wine on %s" % ("display " + os.environ["TOVRA_DISPLAY"]
                                           if os.environ.get("TOVRA_DISPLAY") else "a headless display"))

    with WineSession("example", keep_server=True, virtual_desktop=True) as session:
        target = session.drive_c("example", "example-setup.exe")
        os.makedirs(session.drive_c("example", "shots"))
        shutil.copyfile(setup, target)
        walk = Walk(english["texts"], r"C:\example\shots")
        walk.build(r"C:\example\example-setup.exe")
        results = uiauto.run(session, uiauto_exe, walk.script)
        if results.failure() is not None or not results.complete:
            print(results.transcript())
            print("the walk through the wizard failed")
            return 1

        progress_shown = page_marker(english["texts"], 5) in results.value(walk.progress_seen)
        print("pages: %s" % ", ".join(name for name, _ in PAGES
                                      if name != "progress" or progress_shown))
        if not progress_shown:
            print("(the progress page passed before it could be photographed: the install took less than a poll)")
            walk.shots = [shot for shot in walk.shots if not shot.endswith("-progress.bmp")]
        print("exit code: %d" % results.exit_code(walk.exit_code))
        print("started program: example.cmd, showing %r" % results.value(walk.program))
        print("screenshots:")
        for shot in walk.shots:
            bmp = session.drive_c(*shot[3:].split("\\"))
            png = os.path.join(shots_dir, os.path.basename(bmp)[:-4] + ".png")
            print("  " + to_png(bmp, png))
        installed = []
        for base, _, files in os.walk(session.drive_c("Program Files", "Example")):
            installed += [os.path.join(base, f) for f in files]
        print("installed files: %d" % len(installed))
        for path in sorted(installed):
            print("  %s (%d bytes)" % ("C:\\" + os.path.relpath(path, session.drive_c()).replace("/", "\\"),
                                       os.path.getsize(path)))
        links = []
        for base, _, files in os.walk(session.drive_c("users")):
            links += [os.path.join(base, f) for f in files if f.lower().endswith(".lnk")]
        print("shortcuts: %d" % len(links))
        for path in sorted(links):
            print("  C:\\" + os.path.relpath(path, session.drive_c()).replace("/", "\\"))
        print("registry values:")
        for key in (r"HKLM\Software\Example", r"HKCU\Software\Example\Settings",
                    r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Example"):
            status, output = session.reg("query", key)
            values = [line.split(None, 2) for line in output.splitlines() if line.startswith("    ")]
            for name, kind, *data in values:
                print("  %s\\%s = %s" % (key, name, data[0] if data else ""))
            if status != 0 or not values:
                print("  %s: none" % key)
        settings = session.drive_c("Program Files", "Example", "settings.ini")
        if os.path.exists(settings):
            lines = open(settings, encoding="latin-1").read().splitlines()
            print("settings.ini, [Setup]: %s" % ", ".join(l for l in lines if l.startswith("Installed=")))
        return 0 if results.exit_code(walk.exit_code) == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
