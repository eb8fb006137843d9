"""The engine image itself: which DLLs it imports, how large it is, and that it never holds the
install data magic (the search would find the engine's own copy before the real one)."""
import os
import re
import subprocess
import unittest

import containerkit as ck
from e2e_support import engine_image, path_from_env

# DLLs that Windows always takes from its system folder (known DLLs, or loaded by them before any
# program code runs), so a file of that name beside the setup is never used.
SYSTEM_ONLY = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "ADVAPI32.DLL", "SHELL32.DLL", "OLE32.DLL",
               "OLEAUT32.DLL", "MSVCRT.DLL", "COMDLG32.DLL", "SHLWAPI.DLL", "NTDLL.DLL"}
# Loaded at run time from the system folder, never imported.
RUN_TIME_ONLY = {"COMCTL32.DLL", "RICHED20.DLL", "RICHED32.DLL", "UXTHEME.DLL", "VERSION.DLL", "WININET.DLL"}

# The magic must start by byte 199,994; the image ends well before, leaving room to grow.
IMAGE_BUDGET = 190000


class EngineImage(unittest.TestCase):
    def test_imports_only_libraries_taken_from_the_system_folder(self):
        objdump = os.environ.get("TOVRA_OBJDUMP") or "i686-w64-mingw32-objdump"
        dump = subprocess.run([objdump, "-p", path_from_env("TOVRA_ENGINE")], capture_output=True, text=True,
                              timeout=60, check=True).stdout
        imports = {name.upper() for name in re.findall(r"DLL Name:\s*(\S+)", dump)}
        self.assertTrue(imports, "no import table found")
        self.assertEqual(imports & RUN_TIME_ONLY, set())
        self.assertLessEqual(imports, SYSTEM_ONLY)

    def test_image_ends_well_before_the_last_magic_position(self):
        size = len(engine_image())
        print("\nengine image: %d bytes, %d bytes left before the last magic position %d"
              % (size, ck.MAGIC_LAST_START - size, ck.MAGIC_LAST_START))
        self.assertLessEqual(size, IMAGE_BUDGET)

    def test_resources_are_the_last_section(self):
        # The builder rewrites them with the setup's icon and version information in place.
        objdump = os.environ.get("TOVRA_OBJDUMP") or "i686-w64-mingw32-objdump"
        dump = subprocess.run([objdump, "-h", path_from_env("TOVRA_ENGINE")], capture_output=True, text=True,
                              timeout=60, check=True).stdout
        sections = re.findall(r"^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)", dump, re.M)
        self.assertEqual(sections[-1][0], ".rsrc")
        ends = [int(offset, 16) + int(size, 16) for _, size, offset in sections]
        self.assertEqual(max(ends), ends[-1])

    def test_image_does_not_hold_the_magic(self):
        image = engine_image()
        self.assertEqual(image.find(ck.MAGIC), -1)


if __name__ == "__main__":
    unittest.main()
