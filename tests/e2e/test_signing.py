"""Signed setups: the builder signs its uninstaller image and the finished setup with a throw-away
certificate made here by openssl (self-signed, in a PKCS#12 file with a password), or with a
signing command of the project's own. osslsigncode must accept both files, `inspect` must name
the signer and `--verify` must find a changed byte; every refusal must be one clear line that never
shows the password. Under Wine the signed setup installs quietly, its installed uninstaller still
verifies with the log appended, and /X removes everything again."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import uiauto
from e2e_support import builder_path, path_from_env
from install_support import InstallTestCase, table

PASSWORD = "s3cret-Pa55word"
SIGNER = "Tovra Test Signer"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
TITLE = "E2E Signed"
PRODUCT_KEY = r"HKCU\Software\E2E Signed"
FILES = {"app.txt": b"the program\n", "data/readme.txt": b"read me\n"}


def make_certificate(folder):
    """cert.pem (for -CAfile) and cert.pfx (key and certificate, protected by PASSWORD)."""
    key, pem, pfx = (os.path.join(folder, n) for n in ("key.pem", "cert.pem", "cert.pfx"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem,
                    "-days", "2", "-subj", "/O=Tovra Tests/CN=" + SIGNER], check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-in", pem, "-inkey", key, "-out", pfx,
                    "-passout", "pass:" + PASSWORD], check=True, capture_output=True)
    return pem, pfx


def verify(path, ca):
    """osslsigncode's verdict on a signed file, options that both 2.5 and 2.9 know."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], capture_output=True, text=True)


def build(folder, sign, env=None, name="setup.exe"):
    """Builds a small product with the builder's own uninstaller; returns the CompletedProcess."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    for file_name, data in FILES.items():
        with open(os.path.join(folder, file_name), "wb") as f:
            f.write(data)
    setup = {"name": "Signed", "output": name}
    if sign is not None:
        setup["sign"] = sign
    project = table("setup", setup) + "\n" + table(
        "language", {"title": TITLE, "default_folder": r"C:\e2e\signed\target", "flags": ["RegisterUninstall"],
                     "pages": ["progress", "finish"]}, array=True)
    for source in FILES:
        project += "\n" + table("file", {"source": source, "destination": source.replace("/", "\\")}, array=True)
    with open(os.path.join(folder, "project.toml"), "w") as f:
        f.write(project)
    return subprocess.run([builder_path(), "build", os.path.join(folder, "project.toml"),
                           "--engine", path_from_env("TOVRA_ENGINE")],
                          capture_output=True, text=True, timeout=300, env=dict(os.environ, **(env or {})))


def inspect(path, *args):
    return subprocess.run([builder_path(), "inspect", path] + list(args), capture_output=True, text=True,
                          timeout=120)


class SigningBuilder(unittest.TestCase):
    """The builder on the host: signing, inspect and --verify, and the refusals."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tovra-signing-")
        cls.ca, cls.pfx = make_certificate(cls.root)
        cls.password_file = os.path.join(cls.root, "password.txt")
        with open(cls.password_file, "w") as f:
            f.write(PASSWORD)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.root, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def sign_with_file(self):
        return {"pkcs12": self.pfx, "password_file": self.password_file, "description": "Signed product",
                "url": "https://example.invalid/product"}

    def assertNoPassword(self, result):
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)

    def test_the_signed_setup_verifies_and_inspect_names_the_signer(self):
        for form, sign, env in [
                ("password_env", {"pkcs12": self.pfx, "password_env": "TOVRA_TEST_PASSWORD"},
                 {"TOVRA_TEST_PASSWORD": PASSWORD}),
                ("password_file", self.sign_with_file(), None)]:
            with self.subTest(form):
                folder = self.folder(form)
                result = build(folder, sign, env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNoPassword(result)
                setup = os.path.join(folder, "setup.exe")
                checked = verify(setup, self.ca)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                self.assertRegex(result.stdout, r"setup\.exe: %d bytes" % os.path.getsize(setup))

                shown = inspect(setup, "--verify")
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertIn("signature: signed by %s (SHA-256)" % SIGNER, shown.stdout)
                self.assertIn("uninstaller signature: signed by %s (SHA-256)" % SIGNER, shown.stdout)
                data = json.loads(inspect(setup, "--json").stdout)
                self.assertEqual(data["signature"], {"signed": True, "signer": SIGNER, "digest": "SHA-256"})
                self.assertTrue(data["uninstaller_signature"]["signed"])

        # An unsigned build says so and has no signed uninstaller.
        folder = self.folder("unsigned")
        self.assertEqual(build(folder, None).returncode, 0)
        shown = inspect(os.path.join(folder, "setup.exe"), "--verify")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("signature: not signed", shown.stdout)
        self.assertNotIn("uninstaller signature", shown.stdout)

    def test_the_password_reaches_osslsigncode_only_through_a_private_file(self):
        # A stand-in on PATH records osslsigncode's arguments and the password file's modes, then
        # runs the real one.
        shim = self.folder("shim")
        record = os.path.join(shim, "calls.txt")
        with open(os.path.join(shim, "osslsigncode"), "w") as f:
            f.write("#!/bin/sh\n"
                    "printf '%%s\\n' \"$*\" >> %s\n"
                    "previous=\n"
                    "for arg in \"$@\"; do\n"
                    "  if [ \"$previous\" = -readpass ]; then\n"
                    "    stat -c 'modes %%a %%n' \"$arg\" \"$(dirname \"$arg\")\" >> %s\n"
                    "  fi\n"
                    "  previous=$arg\n"
                    "done\n"
                    "exec %s \"$@\"\n" % (record, record, shutil.which("osslsigncode")))
        os.chmod(os.path.join(shim, "osslsigncode"), 0o755)
        folder = self.folder("private")
        result = build(folder, {"pkcs12": self.pfx, "password_env": "TOVRA_TEST_PASSWORD"},
                       {"TOVRA_TEST_PASSWORD": PASSWORD, "PATH": shim + os.pathsep + os.environ["PATH"]})
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(record) as f:
            lines = f.read().splitlines()
        calls = [line for line in lines if line.startswith("sign ")]
        self.assertEqual(len(calls), 2, "the uninstaller, then the setup")
        for call in calls:
            self.assertNotIn(PASSWORD, call)
        modes = [line.split()[1:] for line in lines if line.startswith("modes ")]
        self.assertEqual([mode for mode, _ in modes], ["600", "700"] * 2, modes)
        for _, path in modes:
            self.assertFalse(os.path.exists(path), "%s is removed after signing" % path)

    def test_verify_finds_a_byte_changed_after_signing(self):
        folder = self.folder("changed")
        self.assertEqual(build(folder, self.sign_with_file()).returncode, 0)
        setup = os.path.join(folder, "setup.exe")
        with open(setup, "rb") as f:
            original = f.read()
        pe = int.from_bytes(original[0x3C:0x40], "little")
        table_at = int.from_bytes(original[pe + 152:pe + 156], "little")
        data = json.loads(inspect(setup, "--json").stdout)
        # The PE checksum lies outside what the signature covers; the engine's code, the install
        # data and the file data inside it.
        for label, offset, signed in [("the PE checksum", pe + 88, False),
                                      ("the engine image", pe + 4 + 20 + 16, True),
                                      ("the install data", data["records_offset"] + 2, True),
                                      ("the last byte before the signature", table_at - 1, True)]:
            with self.subTest(label):
                changed = bytearray(original)
                changed[offset] ^= 0x01
                with open(setup, "wb") as f:
                    f.write(changed)
                shown = inspect(setup, "--verify")
                if signed:
                    self.assertEqual(shown.returncode, 4, shown.stdout)
                    self.assertIn("the setup file: its SHA-256 digest does not match the signature", shown.stderr)
                else:
                    self.assertNotIn("digest", shown.stderr)
        with open(setup, "wb") as f:
            f.write(original)

    def test_a_signing_command_of_the_projects_own(self):
        # A folder and a file name with a space and a quote: {in} and {out} are quoted for the shell.
        folder = self.folder("own command's folder")
        command = "osslsigncode sign -pkcs12 %s -readpass %s -in {in} -out {out} >/dev/null" % (
            self.pfx, self.password_file)
        result = build(folder, {"command": command}, name="my setup.exe")
        self.assertEqual(result.returncode, 0, result.stderr)
        checked = verify(os.path.join(folder, "my setup.exe"), self.ca)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_refusals_are_one_clear_line_without_the_password(self):
        wrong = os.path.join(self.root, "wrong-password.txt")
        with open(wrong, "w") as f:
            f.write("not-the-" + PASSWORD)
        no_tool = self.folder("no-tool-path")
        os.symlink(shutil.which("sh"), os.path.join(no_tool, "sh"))
        cases = [
            ("wrong password", {"pkcs12": self.pfx, "password_file": wrong}, None,
             "signing the uninstaller: osslsigncode: wrong password for the certificate"),
            ("missing certificate", {"pkcs12": "missing.pfx", "password_env": "TOVRA_TEST_PASSWORD"},
             {"TOVRA_TEST_PASSWORD": PASSWORD}, "certificate 'missing.pfx' cannot be read (no such file)"),
            ("unset variable", {"pkcs12": self.pfx, "password_env": "TOVRA_UNSET_PASSWORD"}, None,
             "environment variable 'TOVRA_UNSET_PASSWORD' (the certificate's password) is not set"),
            ("unknown key", {"pkcs12": self.pfx, "pasword_file": self.password_file}, None,
             "unknown key 'pasword_file' in 'sign'; did you mean `password_file`?"),
            ("command failing", {"command": "echo 'token not present: " + PASSWORD + "' >&2; exit 3 # {in} {out}"},
             None, "signing the uninstaller: the signing command failed (exit code 3): token not present"),
            ("command writing nothing", {"command": "true {in} {out}"}, None,
             "the signing command ended without writing the signed file {out}"),
            ("command without {out}", {"command": "sign {in}"}, None,
             "the signing command must name the file to sign as {in} and the signed file as {out}"),
            ("osslsigncode missing", {"pkcs12": self.pfx, "password_file": self.password_file},
             {"PATH": no_tool}, "osslsigncode is not installed"),
        ]
        for label, sign, env, message in cases:
            with self.subTest(label):
                folder = self.folder("refused")
                result = build(folder, sign, env)
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, r"project\.toml:\d+:\d+: error: ")
                self.assertIn(message, result.stderr)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "setup.exe")), "no unsigned setup is left")
                if label != "command failing":  # that command prints it on purpose
                    self.assertNoPassword(result)


class SignedInstall(InstallTestCase):
    """The signed setup and its uninstaller under Wine."""

    session_name = "e2e-signing"

    @classmethod
    def prepare_session(cls):
        cls.certificates = tempfile.mkdtemp(prefix="tovra-signing-")
        cls.ca, cls.pfx = make_certificate(cls.certificates)
        cls.reg("delete", UNINSTALL + "\\" + TITLE, "/f")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certificates, ignore_errors=True)
        super().tearDownClass()

    def run_quietly(self, program, args):
        s = uiauto.Script()
        s.start("program", program, args)
        code = s.wait_exit("program", timeout=60000, no_windows=True)
        return self.run_script(s).exit_code(code)

    def build_signed(self, name, files, rollback, folder=None):
        os.environ["TOVRA_TEST_PASSWORD"] = PASSWORD
        language = {"title": TITLE, "flags": ["RegisterUninstall"]}
        if folder:
            language["default_folder"] = folder
        return self.build(
            name, files=files,
            setup={"uninstaller": None, "rollback": rollback,
                   "sign": {"pkcs12": self.pfx, "password_env": "TOVRA_TEST_PASSWORD"}},
            language=language,
            entries=[{"source": n, "destination": n.replace("/", "\\")} for n in files],
            tables={"registry": [{"root": "HKCU", "key": PRODUCT_KEY[5:], "value": "Home", "data": "#InstallDir#"}]})

    def assertUninstallerVerifies(self, folder):
        uninstaller = os.path.join(folder, "uninstall.exe")
        checked = verify(uninstaller, self.ca)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(uninstaller, "rb") as f:
            self.assertEqual(f.read()[-8:], bytes.fromhex("7f7f020000000000"), "it ends with the log's closing record")
        self.assertIn("signature: signed by %s (SHA-256)" % SIGNER, inspect(uninstaller).stdout)

    def uninstall_quietly(self, folder, folder_windows):
        self.assertEqual(self.run_quietly(folder_windows + r"\uninstall.exe", "/X"), 0)
        end = time.time() + 60  # the uninstaller's copy removes the folder after it ended
        while os.path.exists(folder) and time.time() < end:
            time.sleep(0.2)
        self.assertFalse(os.path.exists(folder), "the install folder goes with everything in it")
        self.assertIsNone(self.query(PRODUCT_KEY, "Home"))
        self.assertIsNone(self.query(UNINSTALL + "\\" + TITLE, "UninstallString"))

    def test_quiet_install_and_uninstall_of_a_signed_setup(self):
        # With rollback the uninstaller waits under a temporary name until the run succeeds.
        for rollback in (False, True):
            with self.subTest(rollback=rollback):
                self.reg("delete", PRODUCT_KEY, "/f")
                setup = self.build_signed("product", FILES, rollback)
                self.assertEqual(verify(setup.file, self.ca).returncode, 0)

                self.assertEqual(self.run_quietly(setup.path, "/Q"), 0)
                for name, data in FILES.items():
                    self.assertContent(setup.installed(name.replace("/", "\\")), data)
                self.assertEqual(self.query(PRODUCT_KEY, "Home"), setup.target_windows)
                self.assertEqual(self.query(UNINSTALL + "\\" + TITLE, "UninstallString"),
                                 setup.installed_windows("uninstall.exe"))
                # The log lies inside the certificate table: the installed file still verifies.
                self.assertUninstallerVerifies(setup.target)
                self.uninstall_quietly(setup.target, setup.target_windows)

    def test_an_upgrade_reads_the_log_of_the_signed_uninstaller_it_replaces(self):
        self.reg("delete", PRODUCT_KEY, "/f")
        first = self.build_signed("first", FILES, True)
        second = self.build_signed("second", {"app.txt": b"the program, version 2\n"}, True,
                                   folder=first.target_windows)
        self.assertEqual(self.run_quietly(first.path, "/Q"), 0)
        self.assertTrue(os.path.isfile(first.installed(r"data\readme.txt")))
        self.assertEqual(self.run_quietly(second.path, "/Q"), 0)
        # The same folder: the second version no longer has the readme, and its log says so.
        self.assertContent(first.installed("app.txt"), b"the program, version 2\n")
        self.assertFalse(os.path.exists(first.installed("data")), "the earlier version's file and folder went")
        self.assertUninstallerVerifies(first.target)
        self.uninstall_quietly(first.target, first.target_windows)

if __name__ == "__main__":
    unittest.main()
