"""Delta entries under Wine: a file whose second language's variant the builder stored as a delta
against the first language's is rebuilt by the engine, byte for byte, from real pairs of programs
and libraries and from text files with small edits; with the base and the delta in download parts;
with the base copied from beside the setup; and damaged deltas (a copy outside the base, missing
literals, a command cut short, output longer than Length) fail the run with their messages and
leave no temporary file."""
import os
import random
import struct
import unittest

from install_support import FAILURE_FORMAT, SUCCESS, InstallTestCase

MESSAGES = {18: "Cannot read %s", 19: "Cannot write %s", 21: "Mismatch %s", 31: "Damaged %s",
            32: "Damaged: %s. Use it anyway?"}

# Pairs of real files: two builds of one library, and two libraries of one toolchain.
SYSTEM_PAIRS = [
    ("/usr/lib/x86_64-linux-gnu/libunwind.so.8.0.1", "/usr/lib/x86_64-linux-gnu/libunwind-x86_64.so.8.0.1"),
    ("/usr/lib/x86_64-linux-gnu/libnsl.so.1", "/usr/lib/x86_64-linux-gnu/libnsl.so.2.0.1"),
    ("/usr/lib/gcc/i686-w64-mingw32/12-posix/libssp-0.dll", "/usr/lib/gcc/i686-w64-mingw32/12-posix/libatomic-1.dll"),
]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def text_pair(seed):
    """A text of numbered lines and a copy with lines changed, inserted, deleted and moved."""
    r = random.Random(seed)
    lines = ["line %d: %s\r\n" % (i, " ".join(r.choice(["alpha", "beta", "gamma", "delta"]) for _ in range(8)))
             for i in range(3000)]
    edited = list(lines)
    for _ in range(40):
        i = r.randrange(len(edited))
        edited[i] = edited[i].replace("beta", "BETA")
    edited[100:100] = ["a new line\r\n"] * 5
    del edited[2000:2050]
    edited = edited[1500:] + edited[:1500]
    return "".join(lines).encode(), "".join(edited).encode()


def second_language(name, folder):
    return {"name": name, "title": "E2E", "default_folder": folder, "pages": ["progress", "finish"],
            "texts": {"messages": {str(k): v for k, v in list(MESSAGES.items()) + [(6, "")]},
                      "finish": {"2": SUCCESS, "5": FAILURE_FORMAT}}}


class DeltaInstalls(InstallTestCase):
    session_name = "install_deltas"

    def build_pair(self, name, old, new, mode="auto", setup=None, compression=None, first=None):
        """Language 0 installs `old`, language 1 (selected at start) `new` as app.bin."""
        extra = {"delta": mode}
        if compression:
            extra["compression"] = compression
        entries = [{"source": "old.bin", "destination": "app.bin", "languages": [0]},
                   dict({"source": "new.bin", "destination": "app.bin", "languages": [1]}, **extra)]
        values = {"preset": {"language": 1}}
        values.update(setup or {})
        built = self.build(name, entries, files={"old.bin": old, "new.bin": new}, setup=values, messages=MESSAGES,
                           language=dict({"name": "First"}, **(first or {})), tables={"language": [second_language("Second", self.session.c_path("e2e", self.session_name, name, "target"))]})
        return built

    def delta_entry(self, setup):
        files = self.inspect(setup)["languages"][1]["files"]
        self.assertEqual(len(files), 1)
        return files[0]

    def test_real_pairs_rebuilt_byte_for_byte(self):
        pairs = [(a, b) for a, b in SYSTEM_PAIRS if os.path.isfile(a) and os.path.isfile(b)]
        if not pairs:
            self.skipTest("none of the system's file pairs is installed")
        texts = text_pair(1)
        cases = [(os.path.basename(b), read(a), read(b), "always") for a, b in pairs]
        cases.append(("text", texts[0], texts[1], "auto"))
        for index, (label, old, new, mode) in enumerate(cases):
            with self.subTest(label):
                setup = self.build_pair("pair%d" % index, old, new, mode)
                entry = self.delta_entry(setup)
                self.assertTrue(entry["delta"], "the text's delta is smaller than its stream")
                self.assertEqual((entry["data_language"], entry["data_entry"]), (0, 0))
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
                self.assertContent(setup.installed("app.bin"), new)
                self.assertEqual(self.temporaries(setup.target), [])
                self.assertEqual([n for n in os.listdir(setup.target) if ".$" in n], [])

    def test_edge_contents(self):
        r = random.Random(5)
        noise = bytes(r.getrandbits(8) for _ in range(70000))
        cases = [
            ("empty result", b"base", b"", "always", None),
            ("empty base", b"", b"all literals " * 50, "always", None),
            ("nothing in common, bzip2", noise[:30000], noise[30000:], "always", "bzip2"),
            ("long copies and a far move", noise, noise[40000:] + b"x" + noise[:40000], "auto", None),
        ]
        for index, (label, old, new, mode, compression) in enumerate(cases):
            with self.subTest(label):
                setup = self.build_pair("edge%d" % index, old, new, mode, compression=compression)
                self.assertTrue(self.delta_entry(setup)["delta"])
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
                self.assertContent(setup.installed("app.bin"), new)

    def test_base_and_delta_in_part_files(self):
        old, new = text_pair(2)
        parts = self.session.drive_c("e2e", self.session_name, "part-files")
        os.makedirs(parts, exist_ok=True)
        base = "file:///C:/e2e/%s/part-files/" % self.session_name
        setup = self.build_pair("parts", old, new, "always",
                                setup={"download": True, "download_base": base, "download_folder": parts})
        self.assertEqual(sorted(os.listdir(parts)), ["1.bin", "2.bin"])
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
        self.assertContent(setup.installed("app.bin"), new)

    def test_base_copied_from_beside_the_setup(self):
        old, new = text_pair(4)
        setup = self.build_pair("copied", old, new, "always", first={"compression": "none"})
        # The base entry (language 0) becomes one copied from beside the setup: its raw FileTable
        # gets the flag CopyFromSource, and its name (string 0, the record's first string) becomes
        # old.bin, so the base's content is found beside the setup under the base entry's own name,
        # not the delta entry's.
        table = [b for b in self.inspect(setup)["blocks"] if b["id"] == 5178 and b["language"] == 0][0]
        self.assertEqual(table["method"], "raw")
        with open(setup.file, "r+b") as f:
            entry = table["offset"] + 8 + 4  # block header, entry count
            f.seek(entry)
            size = struct.unpack("<I", f.read(4))[0]
            f.seek(entry)
            record = f.read(size)
            flags = struct.unpack_from("<I", record, 8)[0]  # after RecordSize, Kind, IconIndex
            f.seek(entry + 8)
            f.write(struct.pack("<I", flags | 0x20))
            name = record.index(b"app.bin\0", 46)  # the header is 46 bytes
            f.seek(entry + name)
            f.write(b"old.bin\0")
        self.write(setup.beside("old.bin"), old)
        self.write(setup.beside("app.bin"), b"not the base")
        result = self.install(setup)
        self.assertEqual((result.finish, result.exit_code), (SUCCESS, 0))
        self.assertContent(setup.installed("app.bin"), new)
        # Without the base beside the setup the copy fails (a Windows error) and nothing is left.
        os.remove(setup.beside("old.bin"))
        setup.clear_target()
        result = self.install(setup)
        self.assertNotEqual(result.exit_code, 0)
        self.assertFalse(os.path.exists(setup.installed("app.bin")))

    def test_damaged_deltas_stop_at_their_bound(self):
        old, new = text_pair(3)
        setup = self.build_pair("damaged", old, new, "always", compression="none")
        entry = self.delta_entry(setup)
        at = self.inspect(setup)["area"]["start"] + entry["data_offset"]
        size = entry["packed_length"]
        with open(setup.file, "rb") as f:
            clean = f.read()
        target = setup.installed_windows("app.bin")
        output = setup.installed_windows("app.$AA")

        def far(offset):  # a three-byte offset
            v = (offset - 16416 if offset >= 0 else offset + 16416) & 0x3FFFFF
            return bytes([0xC0 | v >> 16, (v >> 8) & 0xFF, v & 0xFF])

        longest = bytes([0x00, 0xFF, 0xFF])  # a copy of 65,664 bytes
        odd = (size - 6) % 2 == 0  # a literal byte makes the command section's length odd
        cases = [
            ("a copy before the base", bytes([0x01, 0xBF]), [], 18, "Cannot read " + target),
            ("literals but no literal section", bytes([0x80]), [], 19, "Cannot write " + output),
            ("a command cut at the section's end", None, [], 31, setup.path + ": Damaged " + setup.path),
            # Copies of the base's start, three times over: longer than Length. A mismatch: asked.
            ("output longer than Length", longest + b"\x80" + longest + far(-65664) + longest + far(-65664),
             ["no"], 21, "Mismatch " + target),
        ]
        for label, commands, answers, code, finish in cases:
            with self.subTest(label):
                literals = 1 if commands is None and odd else 0
                room = size - 6 - literals
                if commands is None:  # copies of two bytes up to a last command without its offset
                    commands = bytes([0x01, 0x80]) * (room // 2) + bytes([0x01])
                # The rest of the command section is never reached.
                commands = commands + bytes(room - len(commands))
                delta = bytes([0]) + struct.pack("<H", room) + commands + bytes([0]) + struct.pack("<H", literals)
                delta += b"L" * literals
                self.assertEqual(len(delta), size)
                with open(setup.file, "wb") as f:
                    f.write(clean[:at] + delta + clean[at + size:])
                result = self.install(setup, answers=answers)
                self.assertEqual((result.finish, result.exit_code), ("END: " + finish, code))
                if answers:
                    self.assertEqual(result.messages[0][1], "Damaged: %s. Use it anyway?" % target)
                self.assertFalse(os.path.exists(setup.installed("app.bin")))
                self.assertEqual([n for n in os.listdir(setup.target) if ".$" in n], [])


if __name__ == "__main__":
    unittest.main()
