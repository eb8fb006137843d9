"""What the install-run test groups share: setups built by the builder from a project given as
Python values, each with its own install folder on drive C:, and a run that goes through the
progress page to the finish page and reports what it saw.

The setups have only the progress and finish pages, so the run starts at once. The finish page's
first text is "END: ok" on success and "END: <reason>" on failure, so one wait covers both; the
install folder is created without the question 7/6.

    setup = self.build("keep", files={"a.txt": b"new"}, entries=[{"source": "a.txt", "flags": ["KeepExisting"]}])
    result = self.install(setup)
    result.finish, result.exit_code, result.messages
"""
import json
import os
import re
import shutil
import stat
import subprocess

import uiauto
from e2e_support import SetupTestCase, build_setup, builder_path, path_from_env

NEXT, CANCEL = 1, 2
TEXT0, TEXT1 = 1000, 1001
SUCCESS = "END: ok"
FAILURE_FORMAT = "END: %s"
INSTALL_TIMEOUT = 60000
SOURCE_TIME = 1234567890


def toml_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return json.dumps(value)  # a TOML basic string for ASCII text
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(toml_value(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{ " + ", ".join("%s = %s" % (k, toml_value(v)) for k, v in value.items()) + " }"
    raise TypeError("no TOML form for %r" % (value,))


def table(name, values, array=False):
    lines = ["[[%s]]" % name if array else "[%s]" % name]
    lines += ["%s = %s" % (key, toml_value(value)) for key, value in values.items()]
    return "\n".join(lines) + "\n"


class Setup:
    """A built setup: its Windows path, its folder on the Unix side and its install folder."""

    def __init__(self, session, name, folder_parts, target_parts):
        self.session, self.name = session, name
        self.path = session.c_path(*(folder_parts + ["setup.exe"]))
        self.file = session.drive_c(*(folder_parts + ["setup.exe"]))
        self.folder = session.drive_c(*folder_parts)
        self.target_windows = session.c_path(*target_parts)
        self.target = session.drive_c(*target_parts)

    def beside(self, name):
        """Unix path of a file beside the setup file."""
        return os.path.join(self.folder, name)

    def installed(self, relative):
        """Unix path of a file in the install folder (backslashes separate folders)."""
        return os.path.join(self.target, *relative.split("\\"))

    def installed_windows(self, relative):
        return self.target_windows + "\\" + relative

    def clear_target(self):
        """Removes the install folder, read-only files included."""
        if os.path.isdir(self.target):
            for root, _, files in os.walk(self.target):
                for f in files:
                    os.chmod(os.path.join(root, f), 0o644)
            shutil.rmtree(self.target)


class InstallResult:
    def __init__(self, finish, exit_code, messages, restart_question):
        self.finish = finish  # the finish page's first text
        self.exit_code = exit_code
        self.messages = messages  # (caption, text) of each message box answered, in order
        self.restart_question = restart_question  # its text, or None when none was asked

    def __repr__(self):
        return "InstallResult(finish=%r, exit_code=%r, messages=%r, restart_question=%r)" % (
            self.finish, self.exit_code, self.messages, self.restart_question)


class InstallTestCase(SetupTestCase):
    """A test group that builds setups into its session and installs them."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.prepare_session()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def prepare_session(cls):
        """What the group needs in its session before the tests."""

    def query(self, key, value):
        """The data of a registry value as `reg query` prints it, or None when it is missing."""
        code, out = self.reg("query", key, "/v", value)
        for line in out.splitlines() if code == 0 else []:
            found = re.match(r"\s+(.*?)\s+REG_\w+\s*(.*)$", line)
            if found and found.group(1) == value:
                return found.group(2)
        return None

    @classmethod
    def reg(cls, *args):
        """Wine's reg.exe with the arguments; returns (exit status, output). The output goes
        through a file: the first program of a session starts Wine's services, which would keep
        a pipe open long after reg.exe ended."""
        path = os.path.join(cls.session.root, "reg-output.txt")
        with open(path, "wb") as out:
            process = cls.session.popen(["reg"] + list(args), stdout=out, stderr=subprocess.DEVNULL)
            code = process.wait(timeout=120)
        with open(path, encoding="latin-1") as f:
            return code, f.read()

    def build(self, name, entries, files=None, setup=None, language=None, messages=None, texts=None,
              pages=("progress", "finish"), expect_ok=True, tables=None):
        """Builds C:\\e2e\\<group>\\<name>\\setup.exe. `entries` are the [[file]] tables, `files`
        the source files by name (bytes), `setup` and `language` extra keys of those tables (a
        value None leaves the key out; setups get no uninstaller unless `setup` names one, and no
        rollback unless `setup` asks for it: these groups check what the base format's engine
        leaves behind a failed run),
        `messages` texts of section 7 by index, `texts` other sections ({"finish": {...}}),
        `tables` further arrays of tables by name ({"registry": [{...}, ...]}).
        The install folder is C:\\e2e\\<group>\\<name>\\target."""
        group = self.session_name
        folder_parts = ["e2e", group, name]
        target_parts = folder_parts + ["target"]
        project_folder = os.path.join(self.session.root, "projects", name)
        shutil.rmtree(project_folder, ignore_errors=True)
        os.makedirs(project_folder)
        for file_name, data in (files or {}).items():
            path = os.path.join(project_folder, *file_name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            # Fixed file times keep the install data the same from one build to the next.
            os.utime(path, (SOURCE_TIME, SOURCE_TIME))

        # No uninstaller unless the test asks for one: the builder's own would add an entry.
        setup_values = {"name": "E2E " + name, "uninstaller": False, "rollback": False}
        setup_values.update(setup or {})
        setup_values = {key: value for key, value in setup_values.items() if value is not None}  # None: left out
        language_values = {"title": "E2E", "default_folder": self.session.c_path(*target_parts),
                           "pages": list(pages)}
        language_values.update(language or {})
        language_values = {key: value for key, value in language_values.items() if value is not None}
        all_messages = {6: ""}
        all_messages.update(messages or {})
        all_texts = {"messages": all_messages, "finish": {2: SUCCESS, 5: FAILURE_FORMAT}}
        for section, values in (texts or {}).items():
            all_texts.setdefault(section, {}).update(values)
        project = table("setup", setup_values) + "\n" + table("language", language_values, array=True)
        project += table("language.texts", {s: {str(k): v for k, v in t.items()} for s, t in all_texts.items()})
        for entry in entries:
            project += "\n" + table("file", entry, array=True)
        for name_of_table, values in (tables or {}).items():
            for one in values:
                project += "\n" + table(name_of_table, one, array=True)
        project_path = os.path.join(project_folder, "project.toml")
        with open(project_path, "w", encoding="utf-8") as f:
            f.write(project)

        built = Setup(self.session, name, folder_parts, target_parts)
        shutil.rmtree(built.folder, ignore_errors=True)
        os.makedirs(built.folder)
        result = build_setup(project_path, "-o", built.file, "--engine", path_from_env("TOVRA_ENGINE"))
        if not expect_ok:
            return result
        if result.returncode != 0:
            raise AssertionError("the builder refused %s:\n%s%s\n%s" % (name, result.stdout, result.stderr, project))
        return built

    def inspect(self, setup):
        """The builder's view of a setup (inspect --json)."""
        out = subprocess.run([builder_path(), "inspect", setup.file, "--json"], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def damage_stream(self, setup, destination=None):
        """Inverts the last byte (the decoder's own checksum) of the stream of the entry whose
        string 0 is `destination`, or of the last stream in the file data when it is None."""
        info = self.inspect(setup)
        files = info["languages"][0]["files"]
        entry = (max(files, key=lambda f: f["data_offset"]) if destination is None
                 else next(f for f in files if f["strings"][0] == destination))
        position = info["area"]["start"] + entry["data_offset"] + entry["packed_length"] - 1
        with open(setup.file, "r+b") as f:
            f.seek(position)
            byte = f.read(1)[0]
            f.seek(position)
            f.write(bytes([byte ^ 0xFF]))

    def install(self, setup, args="", answers=(), restart=None, script=None, after=None,
                timeout=INSTALL_TIMEOUT):
        """Runs the setup to its finish page and closes it. `answers` are the buttons for the
        message boxes expected before the finish page, in order; `restart` the button for the
        restart question after it (None: none is expected). `script` is a uiauto.Script with
        commands to run first (holding files), `after` a function that adds commands before the
        script ends."""
        s = script or uiauto.Script()
        s.start("setup", setup.path, args)
        s.wait_window("setup")
        boxes = [s.messagebox("setup", button) for button in answers]
        s.wait_text("setup", TEXT0, "END:", timeout=timeout)
        finish = s.text("setup", TEXT0)
        s.click("setup", NEXT)
        question = s.messagebox("setup", restart) if restart else None
        code = s.wait_exit("setup")
        if after:
            after(s)
        r = self.run_script(s)
        return InstallResult(r.value(finish).replace("\r\n", "\n"), r.exit_code(code),
                             [(r.value(b), r.detail(b)) for b in boxes],
                             r.detail(question) if question else None)

    # -- looking at files --------------------------------------------------------------------
    def assertContent(self, path, data, msg=None):
        self.assertTrue(os.path.isfile(path), msg or "%s is missing" % path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data, msg or "the content of %s" % path)

    def assertReadOnly(self, path, read_only=True):
        writable = bool(os.stat(path).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
        self.assertEqual(not writable, read_only, "%s read-only" % path)

    def write(self, path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            os.chmod(path, 0o644)
        with open(path, "wb") as f:
            f.write(data)

    def temporaries(self, folder):
        """Names in a folder that look like the run's temporary files (.$$A, .$$B, ...)."""
        if not os.path.isdir(folder):
            return []
        return sorted(n for n in os.listdir(folder) if ".$$" in n)
