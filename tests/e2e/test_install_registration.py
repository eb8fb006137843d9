"""Component registration and fonts under Wine, with setups made by the builder: libraries
registered through their own entry points (also ones that fail or fault), registry files imported
with regedit, type libraries, components in use whose registration waits in RunOnce values for the
next start of Windows (which `wineboot -r` performs), and TrueType fonts in the fonts folder."""
import os
import unittest

import uiauto
from e2e_support import path_from_env
from install_support import InstallTestCase

COMPONENTS = r"HKCU\Software\Tovra Tests\Components"
IMPORTED = r"HKCU\Software\Tovra Tests\Imported"
RUN_ONCE = r"HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce"
FONTS = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
TYPE_LIBRARY = r"HKCR\TypeLib\{6F1C3B52-8D2E-4A7B-9C41-2E5D8A9B0C13}\1.2\0\win32"
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
OLD = b"an older file in its place\n"


def reg_file(value):
    return ("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tovra Tests\\Imported]\r\n"
            "\"Value\"=\"%s\"\r\n" % value).encode("ascii")


class Registration(InstallTestCase):
    session_name = "e2e-registration"

    @classmethod
    def prepare_session(cls):
        folder = path_from_env("TOVRA_COMPONENTS")
        cls.component_dll = cls.read(os.path.join(folder, "component.dll"))
        cls.listener = os.path.join(folder, "font_listener.exe")
        library = os.path.join(folder, "test_library.tlb")
        cls.type_library = cls.read(library) if os.path.exists(library) else None

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()

    def values(self, key):
        """The values of a registry key as {name: data} (REG_DWORD data as numbers)."""
        code, out = self.reg("query", key)
        if code != 0:
            return {}
        found = {}
        for line in out.splitlines():
            for kind in ("REG_SZ", "REG_DWORD"):
                marker = "    %s    " % kind
                if marker in line:
                    name, data = line.strip().split(marker)
                    found[name] = int(data, 16) if kind == "REG_DWORD" else data
        return found

    def registered(self, setup, name):
        """How often the component at the install folder's `name` is registered (None: not)."""
        return self.values(COMPONENTS).get(setup.installed_windows(name))

    def clear(self, key):
        self.reg("delete", key, "/f")

    # -- libraries ---------------------------------------------------------------------------

    def test_libraries_are_registered_through_their_entry_points(self):
        self.clear(COMPONENTS)
        setup = self.build("entry-points", files={"component.dll": self.component_dll, "after.txt": OLD}, entries=[
            {"source": "component.dll", "destination": "plain.dll", "flags": ["SelfRegister"]},
            {"source": "component.dll", "destination": "fails.dll", "flags": ["SelfRegister"]},
            {"source": "component.dll", "destination": "faults.dll", "flags": ["SelfRegister"]},
            {"source": "component.dll", "destination": "kept.dll", "flags": ["SelfRegister", "KeepExisting"]},
            {"source": "component.dll", "destination": "not-registered.dll"},
            {"source": "after.txt", "destination": "after.txt"},
        ])
        counts = lambda: [self.registered(setup, n) for n in  # noqa: E731
                          ["plain.dll", "fails.dll", "faults.dll", "kept.dll", "not-registered.dll"]]
        # (case, command line, registrations afterwards)
        cases = [
            # A failing entry point is not looked at; a faulting one (after it registered) is
            # caught, and the run goes on with the next files.
            ("new files", "", [1, None, 1, 1, None]),
            # A replaced library is unregistered before its file goes, then registered again.
            ("replaced files", "", [1, None, 1, 1, None]),
            # A library left as it was is registered again only with /F.
            ("unchanged with /F", "/F", [1, None, 1, 2, None]),
        ]
        for case, args, expected in cases:
            with self.subTest(case):
                result = self.install(setup, args=args)
                self.assertEqual((result.finish, result.exit_code, result.messages), ("END: ok", 0, []))
                self.assertEqual(counts(), expected)
                self.assertContent(setup.installed("after.txt"), OLD)
                self.assertEqual(self.temporaries(setup.target), [])

    def test_components_in_use_are_registered_at_the_restart(self):
        self.clear(COMPONENTS)
        self.clear(RUN_ONCE)
        self.reg("add", RUN_ONCE, "/v", "QZLaunch000", "/d", "taken before", "/f")
        setup = self.build("at-restart", files={"component.dll": self.component_dll}, entries=[
            {"source": "component.dll", "destination": "busy.dll", "flags": ["SelfRegister"]},
            {"source": "component.dll", "destination": "busy2.dll", "flags": ["SelfRegister"]},
        ])
        s = uiauto.Script()
        for name in ["busy.dll", "busy2.dll"]:
            # The old library is in place and registered.
            self.write(setup.installed(name), self.component_dll + OLD)
            self.reg("add", COMPONENTS, "/v", setup.installed_windows(name), "/t", "REG_DWORD", "/d", "5", "/f")
            s.hold_file(setup.installed_windows(name), "read")

        def release(s):
            for name in ["busy.dll", "busy2.dll"]:
                s.release_file(setup.installed_windows(name))

        result = self.install(setup, script=s, restart="cancel", after=release)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", -2))
        self.assertEqual(self.values(RUN_ONCE), {
            "QZLaunch000": "taken before",
            "QZLaunch001": 'regsvr32 /s "%s"' % setup.installed_windows("busy.dll"),
            "QZLaunch002": 'regsvr32 /s "%s"' % setup.installed_windows("busy2.dll"),
        })
        # The old libraries were unregistered; the new ones wait beside them.
        self.assertEqual([self.registered(setup, n) for n in ["busy.dll", "busy2.dll"]], [None, None])
        self.assertEqual(self.temporaries(setup.target), ["busy.$$A", "busy2.$$A"])

        self.reg("delete", RUN_ONCE, "/v", "QZLaunch000", "/f")
        self.assertEqual(self.session.run(["wineboot", "-r"]), 0)
        self.assertContent(setup.installed("busy.dll"), self.component_dll)
        self.assertEqual([self.registered(setup, n) for n in ["busy.dll", "busy2.dll"]], [1, 1])
        self.assertEqual(self.values(RUN_ONCE), {})

    # -- registry files and type libraries -----------------------------------------------------

    def test_registry_files_are_imported(self):
        self.clear(IMPORTED)
        self.clear(RUN_ONCE)
        setup = self.build("import", files={"first.reg": reg_file("first"), "second.reg": reg_file("second")},
                           entries=[{"source": "first.reg", "destination": "settings.reg",
                                     "flags": ["SelfRegister"], "options": ["RegisterByImport"]}])
        # A program named regedit beside the setup is not the one started.
        planted = self.read(path_from_env("TOVRA_RESTART_RECORDER"))
        self.write(setup.beside("regedit.exe"), planted)
        records = self.session.drive_c("windows", "restart-requests.txt")
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertEqual(self.values(IMPORTED), {"Value": "first"})
        self.assertFalse(os.path.exists(records), "the program beside the setup ran")

        # A file in use is imported at once from the new file that waits for the restart.
        setup = self.build("import-in-use", files={"second.reg": reg_file("second")},
                           entries=[{"source": "second.reg", "destination": "settings.reg",
                                     "flags": ["SelfRegister"], "options": ["RegisterByImport"]}])
        self.write(setup.installed("settings.reg"), reg_file("old"))
        s = uiauto.Script()
        s.hold_file(setup.installed_windows("settings.reg"), "read")
        result = self.install(setup, script=s, restart="cancel",
                              after=lambda s: s.release_file(setup.installed_windows("settings.reg")))
        self.assertEqual((result.finish, result.exit_code), ("END: ok", -2))
        self.assertEqual(self.values(IMPORTED), {"Value": "second"})
        self.assertContent(setup.installed("settings.reg"), reg_file("old"))
        self.assertEqual(self.values(RUN_ONCE), {}, "an import leaves nothing for the restart")

    def test_type_libraries(self):
        if self.type_library is None:
            self.skipTest("test_library.tlb was not built (no widl)")
        self.clear(RUN_ONCE)
        entry = {"flags": ["SelfRegister"], "options": ["RegisterTypeLibrary"]}
        setup = self.build("type-library", files={"test.tlb": self.type_library, "bad.tlb": OLD}, entries=[
            dict(entry, source="test.tlb", destination="test.tlb"),
            # Not a type library, and no "regtlib" on the system: nothing happens.
            dict(entry, source="bad.tlb", destination="bad.tlb"),
        ])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertEqual(self.reg("query", TYPE_LIBRARY, "/ve")[1].split("REG_SZ")[-1].strip(),
                         setup.installed_windows("test.tlb"))

        # In use: the waiting file is registered under the name it will have after the restart;
        # the damaged one is left to "regtlib" after the restart.
        self.reg("delete", r"HKCR\TypeLib\{6F1C3B52-8D2E-4A7B-9C41-2E5D8A9B0C13}", "/f")
        setup = self.build("type-library-in-use", files={"test.tlb": self.type_library, "bad.tlb": OLD + b"!"},
                           entries=[dict(entry, source="test.tlb", destination="test.tlb"),
                                    dict(entry, source="bad.tlb", destination="bad.tlb")])
        s = uiauto.Script()
        for name in ["test.tlb", "bad.tlb"]:
            self.write(setup.installed(name), OLD)
            s.hold_file(setup.installed_windows(name), "read")

        def release(s):
            for name in ["test.tlb", "bad.tlb"]:
                s.release_file(setup.installed_windows(name))

        result = self.install(setup, script=s, restart="cancel", after=release)
        self.assertEqual((result.finish, result.exit_code), ("END: ok", -2))
        self.assertEqual(self.reg("query", TYPE_LIBRARY, "/ve")[1].split("REG_SZ")[-1].strip(),
                         setup.installed_windows("test.tlb"))
        self.assertEqual(self.values(RUN_ONCE),
                         {"QZLaunch000": 'regtlib -q "%s"' % setup.installed_windows("bad.tlb")})
        self.clear(RUN_ONCE)

    # -- fonts -------------------------------------------------------------------------------

    def test_fonts(self):
        sans, mono = self.read(DEJAVU + "DejaVuSans.ttf"), self.read(DEJAVU + "DejaVuSansMono.ttf")
        fonts = self.session.drive_c("windows", "Fonts")
        log = self.session.drive_c("e2e", "font-changes.txt")
        setup = self.build("fonts", files={"sans.ttf": sans, "broken.ttf": sans[:300]}, entries=[
            {"source": "sans.ttf", "destination": "tovra-e2e-sans.ttf", "folder": "fonts"},
            # Cut inside its table records: installed, but without a name there is no value.
            {"source": "broken.ttf", "destination": "tovra-e2e-broken.ttf", "folder": "fonts"},
        ])
        # Another font under the same file name is replaced: its value goes first.
        self.write(os.path.join(fonts, "tovra-e2e-sans.ttf"), mono)
        self.reg("add", FONTS, "/v", "DejaVu Sans Mono (TrueType)", "/d", "tovra-e2e-sans.ttf", "/f")

        s = uiauto.Script()
        s.start("listener", self.listener, self.session.c_path("e2e", "font-changes.txt"))
        s.wait_window("listener", "FontListener")
        result = self.install(setup, script=s, after=lambda s: s.close("listener"))
        self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
        self.assertContent(os.path.join(fonts, "tovra-e2e-sans.ttf"), sans)
        self.assertContent(os.path.join(fonts, "tovra-e2e-broken.ttf"), sans[:300])
        ours = {k: v for k, v in self.values(FONTS).items() if v.startswith("tovra-e2e")}
        self.assertEqual(ours, {"DejaVu Sans (TrueType)": "tovra-e2e-sans.ttf"})
        # Removing the old font, adding the new one, adding the damaged one.
        with open(log) as f:
            self.assertEqual(f.read().splitlines(), ["WM_FONTCHANGE 0 0"] * 3)


if __name__ == "__main__":
    unittest.main()
