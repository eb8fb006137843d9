"""Files fetched as download parts, under Wine: over http from a server on 127.0.0.1 that the
test starts, and from a file:// location; a part that two entries share is fetched once; a part
that cannot be fetched fails the run with text 16 naming it; Cancel during a slow transfer stops
the run. The download folder is gone when the setup has ended."""
import glob
import http.server
import os
import random
import shutil
import socket
import subprocess
import threading
import time
import unittest

import uiauto
from install_support import CANCEL, TEXT1, InstallTestCase

MESSAGES = {16: "Cannot fetch %s", 13: "Stop installing?", 15: "Stopped.", 18: "Cannot read %s",
            31: "Damaged data."}
PROGRESS = {"progress": {5: "Fetching parts"}}


def noise(size, seed):
    r = random.Random(seed)
    return bytes(r.getrandbits(8) for _ in range(size))


FILES = {"a.bin": noise(30000, 1), "b.bin": noise(20000, 2)}
# shared.bin has the content of a.bin: the builder gives both the same part.
ENTRIES = [{"source": "a.bin"}, {"source": "b.bin"}, {"source": "a.bin", "destination": "shared.bin"}]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process=None, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        if process is not None and process.poll() is not None:
            raise AssertionError("the server ended at once")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return
        except OSError:
            time.sleep(0.1)
    raise AssertionError("nothing listens on port %d" % port)


class FileServer:
    """python3 -m http.server on a free port of 127.0.0.1, serving a folder; its log lists the
    requests. Ended by its process id."""

    def __init__(self, folder, log_path):
        self.port = free_port()
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["python3", "-u", "-m", "http.server", str(self.port), "--bind", "127.0.0.1", "--directory", folder],
                stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_for_port(self.port, self.process)
        except BaseException:
            self.stop()
            raise

    def requests(self):
        with open(self.log_path, encoding="latin-1") as f:
            return [line.split('"')[1] for line in f if '"GET ' in line]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class TrickleHandler(http.server.BaseHTTPRequestHandler):
    """Announces the whole part, then sends it a few bytes at a time."""

    def do_GET(self):
        data = self.server.part
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        sent = 0
        try:
            while sent < len(data) and not self.server.stopping.is_set():
                self.wfile.write(data[sent:sent + 256])
                self.wfile.flush()
                sent += 256
                time.sleep(0.05)
        except OSError:
            pass  # the setup went away
        self.server.sent.append(min(sent, len(data)))

    def log_message(self, *args):
        pass


class TrickleServer:
    """An http server in a thread of the test that sends one part slowly."""

    def __init__(self, part):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), TrickleHandler)
        self.server.daemon_threads = True
        self.server.part, self.server.sent, self.server.stopping = part, [], threading.Event()
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.stopping.set()
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(timeout=10)


class Downloads(InstallTestCase):
    session_name = "e2e-downloads"

    def temp_folder(self):
        """The Unix path of the session's temporary folder (the user's)."""
        folders = [f for f in glob.glob(self.session.drive_c("users", "*", "Temp")) if "/Public/" not in f]
        self.assertEqual(len(folders), 1, folders)
        return folders[0]

    def download_folders(self):
        """The download folders (qztmp...) in the session's temporary folders."""
        return glob.glob(self.session.drive_c("users", "*", "Temp", "qztmp*")) + \
            glob.glob(self.session.drive_c("windows", "temp", "qztmp*"))

    def build_downloading(self, name, base, parts_folder, files=FILES, entries=ENTRIES):
        os.makedirs(parts_folder, exist_ok=True)
        return self.build(name, entries, files=files, messages=MESSAGES, texts=PROGRESS,
                          setup={"download": True, "download_base": base, "download_folder": parts_folder})

    def assertInstalled(self, setup):
        self.assertContent(setup.installed("a.bin"), FILES["a.bin"])
        self.assertContent(setup.installed("b.bin"), FILES["b.bin"])
        self.assertContent(setup.installed("shared.bin"), FILES["a.bin"])

    def test_parts_over_http_each_fetched_once(self):
        parts = os.path.join(self.session.root, "http-parts")
        os.makedirs(parts)
        server = FileServer(parts, os.path.join(self.session.root, "http-server.log"))
        try:
            setup = self.build_downloading("http", "http://127.0.0.1:%d/" % server.port, parts)
            self.assertEqual(sorted(os.listdir(parts)), ["1.bin", "2.bin"], "two parts for three entries")
            # Someone else's folder with the first name stays as it is.
            taken = os.path.join(self.temp_folder(), "qztmp1")
            self.write(os.path.join(taken, "1.bin"), b"not a part of this setup")
            result = self.install(setup)
            self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
            self.assertInstalled(setup)
            self.assertEqual(sorted(server.requests()), ["GET /1.bin HTTP/1.1", "GET /2.bin HTTP/1.1"])
        finally:
            server.stop()
        self.assertEqual(self.download_folders(), [taken], "the download folder is removed at the end")
        self.assertContent(os.path.join(taken, "1.bin"), b"not a part of this setup")
        shutil.rmtree(taken)

    def test_parts_from_a_file_location(self):
        parts = self.session.drive_c("e2e", self.session_name, "file-parts")
        # The scheme's letters may be in either case.
        for base in ["file:///C:/e2e/%s/file-parts/", "FILE:///c:/e2e/%s/file-parts/"]:
            with self.subTest(base):
                setup = self.build_downloading("file", base % self.session_name, parts)
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code), ("END: ok", 0))
                self.assertInstalled(setup)
                self.assertEqual(self.download_folders(), [])

    def test_a_part_that_cannot_be_fetched(self):
        closed_port = free_port()  # nothing listens there
        missing = "file:///C:/e2e/%s/no-parts/" % self.session_name
        cases = [("nothing listens", "http://127.0.0.1:%d/" % closed_port),
                 ("no such file", missing)]
        for case, base in cases:
            with self.subTest(case):
                parts = os.path.join(self.session.root, "unused-parts-" + case.replace(" ", "-"))
                setup = self.build_downloading("fails-" + case.replace(" ", "-"), base, parts)
                result = self.install(setup)
                self.assertEqual((result.finish, result.exit_code, result.messages),
                                 ("END: Cannot fetch %s1.bin" % base, 16, []))
                self.assertFalse(os.path.exists(setup.target) and os.listdir(setup.target))
                self.assertEqual(self.download_folders(), [])

    def test_parts_that_arrive_damaged(self):
        # What arrives is not checked against the expected length: a part cut short fails to be
        # read when it is decoded, and the page of a server that has no such part is no stream.
        parts = os.path.join(self.session.root, "damaged-parts")
        cut = self.session.drive_c("e2e", self.session_name, "cut-parts")
        empty = os.path.join(self.session.root, "empty-folder")
        os.makedirs(empty)
        server = FileServer(empty, os.path.join(self.session.root, "damaged-server.log"))
        try:
            cases = [("cut short", "file:///C:/e2e/%s/cut-parts/" % self.session_name, "END: Cannot read a.bin", 18),
                     ("not on the server", "http://127.0.0.1:%d/" % server.port, "END: a.bin: Damaged data.", 31)]
            for case, base, finish, code in cases:
                with self.subTest(case):
                    setup = self.build_downloading("damaged-" + case.replace(" ", "-"), base, parts)
                    for name in os.listdir(parts):
                        with open(os.path.join(parts, name), "rb") as f:
                            data = f.read()
                        self.write(os.path.join(cut, name), data[:len(data) // 2])
                    result = self.install(setup)
                    self.assertEqual((result.finish, result.exit_code, result.messages), (finish, code, []))
                    self.assertFalse(os.path.exists(setup.target) and os.listdir(setup.target))
                    self.assertEqual(self.download_folders(), [])
        finally:
            server.stop()

    def test_cancel_during_a_download(self):
        big = noise(200000, 3)
        parts = os.path.join(self.session.root, "slow-parts")
        server = TrickleServer(b"")
        try:
            setup = self.build_downloading("slow", "http://127.0.0.1:%d/" % server.port, parts,
                                           files={"big.bin": big}, entries=[{"source": "big.bin"}])
            with open(os.path.join(parts, "1.bin"), "rb") as f:
                server.server.part = f.read()
            s = uiauto.Script()
            s.start("setup", setup.path)
            s.wait_window("setup")
            s.wait_text("setup", TEXT1, "Fetching parts")
            s.sleep(500)  # some bytes arrive
            s.click("setup", CANCEL)
            question = s.messagebox("setup", "yes")
            information = s.messagebox("setup", "ok")
            code = s.wait_exit("setup")
            r = self.run_script(s)
            self.assertEqual([r.detail(question), r.detail(information)], ["Stop installing?", "Stopped."])
            exit_code = r.exit_code(code)
            deadline = time.time() + 10
            while not server.server.sent and time.time() < deadline:
                time.sleep(0.1)
        finally:
            server.stop()
        self.assertEqual(len(server.server.sent), 1, "one request")
        self.assertLess(server.server.sent[0], len(server.server.part), "the transfer was cut short")
        # The fetch that the Cancel cut short fails the part as every failed fetch does.
        self.assertEqual(exit_code, 16)
        self.assertFalse(os.path.exists(setup.installed("big.bin")))
        self.assertEqual(self.download_folders(), [])


if __name__ == "__main__":
    unittest.main()
