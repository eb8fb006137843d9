"""The 64-bit Wine prefix of the tests of the Windows builder.

One prefix under the build tree (TOVRA_WINE64_PREFIX), made once (wineboot takes some 25 s) and
reused by every run; its wineserver is kept running while a test runs programs one after another
(each then starts in well under a second) and ended with `wineserver -k` when the test is done.
The builder is a console program: no display is needed.
"""
import fcntl
import os
import shutil
import subprocess
import tempfile

READY = ".ready-1"


def _tool(name):
    """wine64 and wineserver: on PATH, else where Debian's wine64 package puts them."""
    return shutil.which(name) or os.path.join("/usr/lib/wine", name)


def wine_path(path):
    """The Unix path as Wine's Z: drive shows it, with backslashes."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine64:
    def __init__(self, prefix=None):
        self.prefix = prefix or os.environ.get("TOVRA_WINE64_PREFIX") or os.path.join(
            tempfile.gettempdir(), "tovra-wine64")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # Wine would otherwise try to download Mono and Gecko, which fails on these machines.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.env.pop("DISPLAY", None)
        self.wine = _tool("wine64")
        self.wineserver = _tool("wineserver")

    def start(self):
        """Makes the prefix when it is not ready yet (under a lock) and keeps its server up."""
        os.makedirs(os.path.dirname(self.prefix) or ".", exist_ok=True)
        with open(self.prefix + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(self.prefix, READY)):
                shutil.rmtree(self.prefix, ignore_errors=True)
                subprocess.run([self.wine, "wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=600)
                subprocess.run([self.wineserver, "-w"], env=self.env, timeout=600)
                open(os.path.join(self.prefix, READY), "w").close()
        subprocess.run([self.wineserver, "-p"], env=self.env, timeout=60)

    def stop(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, timeout=60)

    def run(self, args, timeout=1800):
        """Runs a Windows program; returns (exit code, stdout, stderr) as text. The output goes
        through files: Wine's services, started with a first program, would keep a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([self.wine] + list(args), env=self.env, stdout=out, stderr=err,
                                  timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            return (code, out.read().decode("utf-8", "replace").replace("\r\n", "\n"),
                    err.read().decode("utf-8", "replace").replace("\r\n", "\n"))
