"""mivo-dos serve: the playground, a page that shows a C program, the assembly mivo writes for
it and the program running, side by side.

The server (Python's http.server) listens on 127.0.0.1 only and serves the page, the
emulator's files (npm's emulators package: DOSBox compiled to WebAssembly, found in the build
tree where tools/setup.sh installs it) and one call, the build. Every address holds the key
that this start of the server made (http://127.0.0.1:PORT/KEY/), so that only the one who
was shown it reaches the page; the Host header must name this server (a foreign name that
resolves to 127.0.0.1 is refused) and an Origin header, which browsers send with every call
that a page makes, this server's page (another site open in the browser could otherwise post
C to it).

A build is `mivo-dos build --listing-json` run as a process of its own in a new temporary
folder, with the time limit of `mivo-dos run` and confined (Landlock, confine.py) to that
folder and, for reading, to the toolchain's files; its C file may include only the C
library's headers, so nothing outside the folder is read or written on the page's request.
The reply holds the program, its listing and messages, and the starter ERRTO.COM made for it
as mivo-dos run makes it; the page runs both in the browser's DOSBox.
"""

import base64
import hmac
import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import threading
import time
import webbrowser
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from . import confine, lifetime
from .dosbox import DOSBOX_CONF, ERR_FILE, STAGE_DRIVE, STARTER, dos_name
from .errors import BuildError
from .process import run
from .sources import include_name

PACKAGE = Path(__file__).resolve().parent
PAGE_DIR = PACKAGE / "playground"
LAUNCHER = PACKAGE / "mivo-dos"
PINS = PAGE_DIR / "npm-packages.txt"
PAGE_FILES = {"": ("index.html", "text/html; charset=utf-8"),
              "playground.js": ("playground.js", "text/javascript; charset=utf-8"),
              "playground.css": ("playground.css", "text/css; charset=utf-8")}
# The emulator's files the page loads: the API, and the DOSBox build it starts (wdosbox).
EMULATOR_FILES = {"emulators.js": "text/javascript", "wdosbox.js": "text/javascript",
                  "wdosbox.wasm": "application/wasm"}

SOURCE_LIMIT = 256 * 1024   # bytes of C in one build
BUILD_TIMEOUT = 60          # seconds: mivo-dos run's time limit, for the build here
RUN_TIMEOUT = 60            # seconds the page lets a program run without a key pressed
NAME = re.compile(r"[A-Za-z0-9_-]{1,8}\.c")
# The page loads scripts from here only; the emulator evaluates its DOSBox script's text
# (wdosbox.js, fetched from here) and compiles the WebAssembly: hence the two evals.
SECURITY_HEADERS = {
    "Content-Security-Policy": "default-src 'none'; "
                               "script-src 'self' 'unsafe-eval' 'wasm-unsafe-eval'; "
                               "worker-src 'self' blob:; connect-src 'self' blob:; "
                               "style-src 'self'; img-src 'self' blob: data:; "
                               "frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
    "Cross-Origin-Resource-Policy": "same-origin",
    "Cache-Control": "no-store",
}


def pinned():
    """The npm packages the playground uses, {name: version}, from npm-packages.txt."""
    pins = {}
    with open(PINS, encoding="utf-8") as f:
        for row in f:
            words = row.split("#", 1)[0].split()
            if len(words) >= 2:
                pins[words[0]] = words[1]
    return pins


def find_emulators(layout, given=None):
    """The folder of the emulators package's files (its dist/), checked for the pinned
    version; a BuildError saying how to install it when it is missing."""
    version = pinned()["emulators"]
    spec = f"emulators@{version}"
    if given is not None:
        roots = [Path(given)]
    elif layout.installed:
        roots = [layout.share / "node_modules" / "emulators"]
    else:
        roots = [layout.root / "build" / "node_modules" / "emulators"]
    for root in roots:
        try:
            with open(root / "package.json", encoding="utf-8") as f:
                found = json.load(f).get("version")
        except (OSError, ValueError):
            continue
        dist = root / "dist"
        if found != version:
            raise BuildError(f"{root} is emulators {found}; the playground is made for "
                             f"{version} (npm install --prefix {root.parent.parent} {spec})")
        missing = [n for n in EMULATOR_FILES if not (dist / n).is_file()]
        if missing:
            raise BuildError(f"{root}: {missing[0]} is missing (npm install --prefix "
                             f"{root.parent.parent} {spec})")
        return dist
    where = roots[0].parent.parent
    how = f"{layout.root / 'tools' / 'setup.sh'} installs it, or: " if not layout.installed \
        and given is None else ""
    raise BuildError(f"the emulator is not installed: there is no {roots[0]} ({how}npm "
                     f"install --prefix {where} {spec}; or name it with --emulators DIR)")


def examples_dir(layout):
    folder = layout.root / "examples" if not layout.installed else layout.share / "examples"
    return folder if folder.is_dir() else None


def read_examples(layout):
    """The examples of the menu: each C file of examples/, name and text."""
    folder = examples_dir(layout)
    if folder is None:
        return []
    out = []
    for path in sorted(folder.glob("*.c")):
        try:
            out.append({"name": path.name, "text": path.read_bytes().decode("latin-1")})
        except OSError:
            continue
    return out


def outside_include(text):
    """(line number, name) of the first #include that names a file outside the build's
    folder (a name with a folder in it), else None: the page's C reads only the C library's
    headers."""
    for number, line in enumerate(text.split("\n"), 1):
        name = include_name(line)
        if name is None:
            continue
        wanted = name.strip().replace("\\", "/")
        if "/" in wanted or wanted in ("", ".", ".."):
            return number, name.strip()
    return None


class Builder:
    """Builds the page's C: one build at a time, each in a new temporary folder."""

    def __init__(self, layout, mivo):
        self.layout = layout
        self.mivo = mivo
        self.lock = threading.Lock()
        self.starters = {}

    def read_only(self):
        """What a build reads besides its folder: the toolchain's files and Python's."""
        # The folder that holds the package: Python lists it to import the package.
        paths = [PACKAGE.parent, Path(self.mivo).resolve().parent, self.layout.include_dir,
                 self.layout.linker_dir, self.layout.runtime_asm.parent,
                 self.layout.library_dir(self.mivo), Path(sys.executable).resolve().parent,
                 Path(os.__file__).resolve().parent, Path(sys.prefix), Path(sys.base_prefix)]
        if self.layout.libc_dir is not None:
            paths.append(self.layout.libc_dir)
        return [str(p) for p in paths if p is not None and os.path.exists(p)]

    def build(self, request):
        source = request.get("source")
        name = request.get("name") or "prog.c"
        options = request.get("options") or {}
        if not isinstance(source, str) or not isinstance(name, str) or \
                not isinstance(options, dict):
            raise ValueError("source (text), name and options are wanted")
        if len(source.encode("utf-8", "surrogatepass")) > SOURCE_LIMIT:
            raise ValueError(f"the C text is longer than {SOURCE_LIMIT >> 10} KiB")
        if not NAME.fullmatch(name):
            name = "prog.c"
        data = source.encode("latin-1", "replace")
        exe = bool(options.get("exe"))
        program = os.path.splitext(name)[0].upper() + (".EXE" if exe else ".COM")
        words = ["build", "--listing-json", "listing.json", "-o", program]
        words += ["-no"] if options.get("no") else []
        words += ["-O"] if options.get("O") else []
        words += ["--", name]
        found = outside_include(data.decode("latin-1"))
        if found is not None:
            line, inc = found
            text = (f"{name}:{line}: error: the playground builds one file: \"{inc}\" is "
                    "not one of the C library's headers")
            return {"ok": False, "program": None, "modules": [], "stderr": text + "\n",
                    "messages": [{"file": name, "line": line, "column": 1, "kind": "error",
                                  "message": text.split(": error: ", 1)[1], "text": text}]}
        with self.lock:
            folder = lifetime.scratch("serve")
            try:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
                return self.run_build(folder, words, program)
            finally:
                shutil.rmtree(folder, ignore_errors=True)

    def run_build(self, folder, words, program):
        env = {k: v for k, v in os.environ.items() if k in ("PATH", "LANG", "LC_ALL")}
        env.update(TMPDIR=folder, HOME=folder, MIVO=self.mivo, PYTHONDONTWRITEBYTECODE="1")
        # (mivo-dos links the program's files where mivo reads them: includes.py)
        confiner = confine.confiner([folder], self.read_only(), links=True)
        started = time.monotonic()
        try:
            with lifetime.signals_held():
                proc = subprocess.Popen([sys.executable, str(LAUNCHER)] + words, cwd=folder,
                                        env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=lifetime.bound_to_us(confiner))
            try:
                out, err = proc.communicate(timeout=BUILD_TIMEOUT)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
        except subprocess.TimeoutExpired:
            return failed(f"the build did not end within {BUILD_TIMEOUT} seconds")
        stderr = (out + err).decode("latin-1")
        try:
            with open(os.path.join(folder, "listing.json"), encoding="utf-8",
                      errors="surrogateescape") as f:
                listing = json.load(f)
        except (OSError, ValueError):
            return failed(stderr.strip() or f"mivo-dos build ended with status "
                                            f"{proc.returncode}", stderr)
        reply = {"ok": proc.returncode == 0 and listing.get("ok", False),
                 "program": None, "modules": listing.get("modules", []),
                 "messages": listing.get("messages", []), "stderr": stderr,
                 "seconds": round(time.monotonic() - started, 3)}
        if reply["ok"]:
            with open(os.path.join(folder, program), "rb") as f:
                image = f.read()
            dos = dos_name(program)
            reply.update(program=program, dos_name=dos,
                         image=base64.b64encode(image).decode("ascii"),
                         starter=base64.b64encode(self.starter(dos, folder)).decode("ascii"),
                         config=run_config(), timeout=RUN_TIMEOUT)
        return reply

    def starter(self, dos, folder):
        """ERRTO.COM for the program named dos on drive D:, as mivo-dos run makes it."""
        if dos not in self.starters:
            out = os.path.join(folder, "ERRTO.COM")
            run(["nasm", "-f", "bin", f"-DPROGRAM='D:\\{dos}'", f"-DSTAGE='{STAGE_DRIVE}'",
                 f"-DERRFILE='{ERR_FILE}'", "-o", out, STARTER], "nasm (the starter)")
            with open(out, "rb") as f:
                self.starters[dos] = f.read()
        return self.starters[dos]


def run_config():
    """DOSBox's settings for the page: mivo-dos run's, and the start-up lines: the drives
    as mivo-dos run lays them out (C: the program's current drive, D: the program, E: the
    starter and its files), then, on a cleared screen, the starter, with the keyboard and
    the screen. The pause waits for the page's key, sent once it follows the emulator's
    events (before, the emulator keeps its output and its log apart, out of order)."""
    lines = ["@echo off", "mount c C", "mount d P -t cdrom", f"mount {STAGE_DRIVE} IO", "c:",
             "pause", "cls", f"{STAGE_DRIVE}:\\ERRTO.COM"]
    return DOSBOX_CONF.decode("ascii") + "".join(line + "\n" for line in lines)


def failed(text, stderr=None):
    return {"ok": False, "program": None, "modules": [], "stderr": stderr or text + "\n",
            "messages": [{"file": None, "line": None, "column": None, "kind": "error",
                          "message": text, "text": f"mivo-dos: {text}"}]}


class Handler(BaseHTTPRequestHandler):
    server_version = "mivo-dos"
    sys_version = ""
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass  # the terminal shows the address and what goes wrong, no request log

    def refuse(self, status, text):
        body = (text + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        # A refused call's body is not read: the connection cannot carry another request.
        self.send_header("Connection", "close")
        self.close_connection = True
        for k, v in SECURITY_HEADERS.items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def reply(self, body, kind):
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for k, v in SECURITY_HEADERS.items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def checked_path(self):
        """The path after the key, or None when the request is refused (answered)."""
        srv = self.server
        host = self.headers.get("Host", "")
        if host not in srv.hosts:
            self.refuse(HTTPStatus.FORBIDDEN, "this server answers only to "
                        f"127.0.0.1:{srv.server_port}")
            return None
        origin = self.headers.get("Origin")
        if origin is not None and origin not in srv.origins:
            self.refuse(HTTPStatus.FORBIDDEN, "calls from other pages are refused")
            return None
        path = self.path.split("?", 1)[0]
        parts = path.split("/", 2)  # "", key, rest
        if len(parts) < 2 or not hmac.compare_digest(parts[1].encode(), srv.token.encode()):
            self.refuse(HTTPStatus.FORBIDDEN, "the address lacks the key that mivo-dos serve "
                        "printed")
            return None
        if len(parts) == 2:  # /KEY: the page is /KEY/, so that its own files are KEY/...
            self.send_response(HTTPStatus.MOVED_PERMANENTLY)
            self.send_header("Location", f"/{srv.token}/")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        return parts[2]

    def do_GET(self):
        rest = self.checked_path()
        if rest is None:
            return
        srv = self.server
        if rest in PAGE_FILES:
            file, kind = PAGE_FILES[rest]
            return self.reply((PAGE_DIR / file).read_bytes(), kind)
        if rest.startswith("emulators/") and rest[len("emulators/"):] in EMULATOR_FILES:
            file = rest[len("emulators/"):]
            return self.reply(srv.emulator_file(file), EMULATOR_FILES[file])
        if rest == "api/examples":
            body = json.dumps(read_examples(srv.layout)).encode()
            return self.reply(body, "application/json")
        self.refuse(HTTPStatus.NOT_FOUND, "no such page")

    do_HEAD = do_GET

    def do_POST(self):
        rest = self.checked_path()
        if rest is None:
            return
        if rest != "api/build":
            return self.refuse(HTTPStatus.NOT_FOUND, "no such call")
        if self.headers.get("Content-Type", "").split(";")[0].strip() != "application/json":
            return self.refuse(HTTPStatus.UNSUPPORTED_MEDIA_TYPE, "JSON is wanted")
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            return self.refuse(HTTPStatus.LENGTH_REQUIRED, "a length is wanted")
        if length < 0 or length > 4 * SOURCE_LIMIT + 4096:
            return self.refuse(HTTPStatus.REQUEST_ENTITY_TOO_LARGE, "too long")
        try:
            request = json.loads(self.rfile.read(length).decode("utf-8"))
            if not isinstance(request, dict):
                raise ValueError("an object is wanted")
            result = self.server.builder.build(request)
        except (ValueError, UnicodeDecodeError) as err:
            return self.refuse(HTTPStatus.BAD_REQUEST, str(err))
        except BuildError as err:
            result = failed(str(err))
        except OSError as err:
            result = failed(lifetime.describe(err))
        self.reply(json.dumps(result).encode(), "application/json")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, layout, mivo, emulators):
        super().__init__(("127.0.0.1", port), Handler)
        self.layout = layout
        self.token = secrets.token_urlsafe(24)
        port = self.server_port
        self.hosts = {f"127.0.0.1:{port}", f"localhost:{port}"}
        self.origins = {f"http://{h}" for h in self.hosts}
        self.builder = Builder(layout, mivo)
        self.emulators = emulators
        self.files = {}

    def emulator_file(self, name):
        if name not in self.files:
            self.files[name] = (self.emulators / name).read_bytes()
        return self.files[name]

    def url(self):
        return f"http://127.0.0.1:{self.server_port}/{self.token}/"


def serve(opts, layout):
    """mivo-dos serve: prints the page's address, serves until a stop signal."""
    if not 0 <= opts.port <= 65535:
        raise BuildError(f"--port takes 0 to 65535, not {opts.port}")
    if shutil.which("nasm") is None:
        raise BuildError("nasm is not installed (apt-get install nasm)")
    mivo = layout.find_mivo(opts.mivo)
    emulators = find_emulators(layout, opts.emulators)
    try:
        server = Server(opts.port, layout, mivo, emulators)
    except OSError as err:
        raise BuildError(f"cannot listen on 127.0.0.1:{opts.port}: {lifetime.describe(err)}")
    try:
        sys.stdout.write(server.url() + "\n")
        sys.stdout.flush()
        if confine.abi_version() < 1:
            sys.stderr.write("mivo-dos: this kernel has no Landlock: builds are not "
                             "confined to their folder\n")
        if opts.open:
            threading.Thread(target=webbrowser.open, args=(server.url(),), daemon=True).start()
        server.serve_forever(poll_interval=0.25)
    finally:
        server.server_close()
    return 0
