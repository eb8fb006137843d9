"""The setup file's identity under Wine: a setup built with an icon, a version and a publisher shows
them through Windows' own resource and version functions (read by identity_probe.exe), still
installs, and fills the Uninstall key with its further values, which the uninstaller removes with
the key."""
import os
import struct
import unittest

from e2e_support import path_from_env
from install_support import InstallTestCase

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
TITLE = "E2E Identity"


def ico(specs):
    """An .ico of images (size, bits): opaque bitmaps of one colour each."""
    images = []
    for n, (size, bits) in enumerate(specs):
        colours = 1 << bits if bits <= 8 else 0
        pixels = ((size * bits + 31) // 32 * 4 + (size + 31) // 32 * 4) * size
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, 0, 0, 0, 0, 0)
        images.append(header + bytes([0x40 + n]) * (4 * colours) + bytes([0x11 * (n + 1)]) * pixels)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), image in zip(specs, images):
        out += struct.pack("<BBBBHHII", size, size, 1 << bits if bits < 8 else 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


class Identity(InstallTestCase):
    session_name = "e2e-identity"

    def probe(self, setup, program=None):
        """What Windows reads from a program file (the setup's unless named): the icon images,
        the version, the strings."""
        out = os.path.join(setup.folder, "identity.txt")
        probe = self.session.drive_c("e2e", "identity_probe.exe")
        with open(path_from_env("TOVRA_IDENTITY_PROBE"), "rb") as f:
            self.write(probe, f.read())
        code = self.session.run([probe, program or setup.path, self.session.windows_path(out)])
        self.assertEqual(code, 0)
        with open(out, encoding="utf-8") as f:
            return f.read().splitlines()

    def test_icon_version_and_the_uninstall_key(self):
        files = {"app.ico": ico([(16, 32), (32, 8), (48, 32)]), "a.txt": b"x" * 5000}
        setup = self.build("identity", files=files, entries=[{"source": "a.txt"}],
                           setup={"uninstaller": None, "version": "2.5.1-rc1", "publisher": "Tovra Tests",
                                  "icon": "app.ico", "copyright": "\u00a9 2026 Tovra Tests",
                                  "description": "Installs the identity test"},
                           language={"title": TITLE, "flags": ["RegisterUninstall"]})
        lines = self.probe(setup)
        # Each image as the group lists it, and made into an icon of that size.
        self.assertEqual([l for l in lines if l.startswith("icon ")],
                         ["icon 16x16 32-bit 16x16", "icon 32x32 8-bit 32x32", "icon 48x48 32-bit 48x48"])
        self.assertIn("version 2.5.1.0", lines)
        self.assertIn("translation 0000 04b0", lines)
        self.assertEqual([l for l in lines if l.startswith("string ")], [
            "string CompanyName=Tovra Tests", "string FileDescription=Installs the identity test",
            "string FileVersion=2.5.1-rc1", "string LegalCopyright=\u00a9 2026 Tovra Tests",
            "string ProductName=" + TITLE, "string ProductVersion=2.5.1-rc1"])
        checksum = [l.split() for l in lines if l.startswith("checksum ")]
        self.assertEqual(len(checksum), 1)
        self.assertEqual(checksum[0][1], checksum[0][2], "the checksum in the header is the file's")
        self.assertNotEqual(checksum[0][1], "00000000")

        # inspect shows the same.
        image = self.inspect(setup)["image"]
        self.assertEqual(image["icon"], ["16x16 32-bit", "32x32 8-bit", "48x48 32-bit"])
        self.assertEqual(image["version"]["numbers"], "2.5.1.0")
        self.assertEqual(image["version"]["strings"]["CompanyName"], "Tovra Tests")

        # The rewritten setup still installs, and the Uninstall key gets every value.
        setup.clear_target()
        self.reg("delete", UNINSTALL + "\\" + TITLE, "/f")
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        key = UNINSTALL + "\\" + TITLE
        uninstaller = setup.installed_windows("uninstall.exe")
        kib = (5000 + os.path.getsize(setup.installed("uninstall.exe")) + 1023) // 1024
        expected = {
            "DisplayName": TITLE, "UninstallString": uninstaller, "DisplayIcon": uninstaller,
            "DisplayVersion": "2.5.1-rc1", "Publisher": "Tovra Tests", "InstallLocation": setup.target_windows,
            "QuietUninstallString": '"%s" /X' % uninstaller, "NoModify": "0x1", "NoRepair": "0x1"}
        for value, data in expected.items():
            self.assertEqual(self.query(key, value), data, value)
        # The estimate counts the uninstaller's image as the builder had it, without the records
        # and the log that follow it in the installed file.
        self.assertIn(int(self.query(key, "EstimatedSize"), 16), (kib - 2, kib - 1, kib))

        # The builder's uninstaller, which DisplayIcon names, shows the same icon and version.
        lines = self.probe(setup, uninstaller)
        self.assertEqual(len([l for l in lines if l.startswith("icon ")]), 3)
        self.assertIn("version 2.5.1.0", lines)
        self.assertIn("string FileDescription=%s Uninstall" % TITLE, lines)

        # The uninstaller removes the key with all of them.
        self.assertEqual(self.session.run([uninstaller, "/X"]), 0)
        self.assertIsNone(self.query(key, "DisplayVersion"))
        self.assertIsNone(self.query(key, "DisplayName"))


if __name__ == "__main__":
    unittest.main()
