"""Library planting, end to end: DLLs with the names of optional system libraries, planted beside
a setup, are never loaded by it. A control program in the same folder that loads the same names
the plain way does load them, so the check is able to fail."""
import os
import unittest

import containerkit as ck
import uiauto
from e2e_support import SetupTestCase, engine_image, path_from_env

# Libraries that the engine loads at run time, in the spelling a program would use. (version.dll
# is left out: Wine's own user32 imports it, so under Wine every program resolves it at start-up
# before its first line runs; on Windows user32 is a known DLL whose imports come from the system
# folder. What a program resolves at start-up is checked by the import table test instead.)
PLANTED = ["RICHED20.DLL", "RICHED32.DLL", "uxtheme.dll", "comctl32.dll", "wininet.dll"]


class PlantedLibraries(SetupTestCase):
    session_name = "e2e-planted"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Wine prefers its builtin copy of a DLL it implements over a file of the same name beside
        # the program; Windows has no such preference. Native-first load order for these names
        # gives the Windows search order: a planted file is found wherever the search reaches it.
        names = ",".join(os.path.splitext(name)[0].lower() for name in PLANTED)
        cls.session.env["WINEDLLOVERRIDES"] += ";%s=n,b" % names

    def test_libraries_planted_beside_the_setup_are_not_loaded(self):
        planted_dir = path_from_env("TOVRA_PLANTED")
        with open(os.path.join(planted_dir, "planted.dll"), "rb") as f:
            planted = f.read()
        with open(os.path.join(planted_dir, "load_library_probe.exe"), "rb") as f:
            probe = f.read()
        for name in PLANTED:
            self.place("planted\\" + name, planted)
        setup = self.place("planted\\setup.exe", engine_image() + ck.good_install_data("Planted Test Setup"))

        def loaded(name):
            return os.path.exists(self.unix_path("planted\\%s.loaded" % name))

        self.assertEqual(self.start_and_close(setup), ("Planted Test Setup", 0))
        for name in PLANTED:
            with self.subTest(engine_loaded=name):
                self.assertFalse(loaded(name), "the setup loaded the planted " + name)

        control = self.place("planted\\load_library_probe.exe", probe)
        s = uiauto.Script()
        s.start("probe", control, " ".join(PLANTED))
        missing = s.wait_exit("probe")
        r = self.run_script(s)
        self.assertEqual(r.exit_code(missing), 0, "the control program could not load every name")
        for name in PLANTED:
            with self.subTest(control_loaded=name):
                self.assertTrue(loaded(name), "a plain LoadLibraryA did not pick up the planted " + name)


if __name__ == "__main__":
    unittest.main()
