#!/usr/bin/env python3
"""mivo-dos serve over HTTP: the key, the Host and Origin checks, the build call (the same
program bytes as mivo-dos build), the C that may not read outside the build's folder, the
time limit's settings handed to the page, the end at a stop signal, and the message when the
emulator is not installed.

    tests/toolchain/playground/serve_test.py --mivo BUILD/mivo --emulators BUILD/node_modules/emulators

Status 77 (a skip) when nasm, binutils or the emulators package are missing, except under
CI=true, where that is a failure."""

import argparse
import base64
import glob
import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
MIVO = EMULATORS = None

HELLO = 'main()\n{\n    puts("Hello, world!");\n}\n'


class Served:
    """A mivo-dos serve of its own, in a temporary folder as TMPDIR."""

    def __init__(self, *extra):
        self.tmp = tempfile.mkdtemp(prefix="serve-test-")
        env = dict(os.environ, TMPDIR=self.tmp)
        self.proc = subprocess.Popen([sys.executable, MIVO_DOS, "serve", "--port", "0",
                                      "--mivo", MIVO, "--emulators", EMULATORS, *extra], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
        self.url = self.proc.stdout.readline().strip()
        rest = self.url.split("//", 1)[1] if self.url else ""
        self.hostport, _, path = rest.partition("/")
        self.token = path.strip("/")
        self.port = int(self.hostport.split(":")[1]) if self.hostport else None

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=90)
        h = {"Host": self.hostport}
        h.update(headers or {})
        if body is not None and not isinstance(body, bytes):
            body = json.dumps(body).encode()
            h.setdefault("Content-Type", "application/json")
        conn.request(method, path, body=body, headers=h)
        res = conn.getresponse()
        data = res.read()
        conn.close()
        return res.status, dict(res.getheaders()), data

    def build(self, source, name="hello.c", **options):
        status, _, data = self.request("POST", f"/{self.token}/api/build",
                                       {"source": source, "name": name, "options": options})
        assert status == 200, (status, data)
        return json.loads(data)

    def stop(self, signum=signal.SIGINT):
        if self.proc.poll() is None:
            self.proc.send_signal(signum)
        try:
            out, err = self.proc.communicate(timeout=20)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return self.proc.returncode, err


class Serve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Served()
        assert cls.s.url.startswith("http://127.0.0.1:"), cls.s.stop()

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()

    def test_refused(self):
        s = self.s
        t = s.token
        good = {"source": HELLO, "name": "hello.c"}
        # (method, path, body, headers) that are refused, with the status
        cases = [
            ("GET", "/", None, {}, 403),
            ("GET", "/index.html", None, {}, 403),
            ("GET", "/" + "x" * len(t) + "/", None, {}, 403),
            ("GET", f"/{t[:-1]}/", None, {}, 403),
            ("POST", "/api/build", good, {}, 403),
            ("POST", f"/{t[::-1]}/api/build", good, {}, 403),
            ("POST", f"/{t}/api/build", good, {"Origin": "http://evil.example"}, 403),
            ("POST", f"/{t}/api/build", good, {"Origin": f"http://127.0.0.1:{s.port + 1}"}, 403),
            ("POST", f"/{t}/api/build", good, {"Origin": "null"}, 403),
            ("POST", f"/{t}/api/build", good, {"Host": f"evil.example:{s.port}"}, 403),
            ("GET", f"/{t}/", None, {"Host": "attacker.example"}, 403),
            ("POST", f"/{t}/api/build", json.dumps(good).encode(),
             {"Content-Type": "text/plain"}, 415),
            ("GET", f"/{t}/emulators/package.json", None, {}, 404),
            ("GET", f"/{t}/../../etc/passwd", None, {}, 404),
            ("GET", f"/{t}/api/build", None, {}, 404),
        ]
        for method, path, body, headers, status in cases:
            with self.subTest(method=method, path=path, headers=headers):
                got, _, data = s.request(method, path, body, headers)
                self.assertEqual(got, status, data)
                self.assertNotIn(b"Hello", data)

    def test_page_and_files(self):
        s = self.s
        status, headers, data = s.request("GET", f"/{s.token}/")
        self.assertEqual(status, 200)
        for element in ("source", "run", "stdout", "status", "messages", "assembly", "screen"):
            self.assertIn(f'id="{element}"'.encode(), data)
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
        self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
        status, headers, data = s.request("GET", f"/{s.token}/emulators/wdosbox.wasm",
                                          headers={"Origin": f"http://127.0.0.1:{s.port}"})
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/wasm")
        with open(os.path.join(EMULATORS, "dist", "wdosbox.wasm"), "rb") as f:
            self.assertEqual(data, f.read())  # served as the package has it
        status, _, data = s.request("GET", f"/{s.token}/api/examples")
        self.assertEqual(status, 200)
        names = [e["name"] for e in json.loads(data)]
        self.assertEqual(names, sorted(os.path.basename(p) for p in
                                       glob.glob(os.path.join(ROOT, "examples", "*.c"))))

    def test_build_gives_mivo_dos_builds_bytes(self):
        folder = tempfile.mkdtemp(prefix="serve-build-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "hello.c"), "w") as f:
            f.write(HELLO)
        for options, words, program in (({}, [], "HELLO.COM"), ({"no": True}, ["-no"], "HELLO.COM"),
                                        ({"O": True}, ["-O"], "HELLO.COM"),
                                        ({"exe": True}, ["-o", "HELLO.EXE"], "HELLO.EXE")):
            with self.subTest(options=options):
                reply = self.s.build(HELLO, **options)
                self.assertTrue(reply["ok"], reply["messages"])
                self.assertEqual(reply["program"], program)
                subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO, *words,
                                "hello.c"], cwd=folder, check=True)
                with open(os.path.join(folder, program), "rb") as f:
                    self.assertEqual(base64.b64decode(reply["image"]), f.read())
                self.assertEqual(reply["dos_name"], program)
                self.assertIn("ERRTO.COM", reply["config"])
                self.assertEqual(reply["timeout"], 60)
                starter = base64.b64decode(reply["starter"])
                self.assertIn(f"D:\\{program}".encode(), starter)

    def test_build_errors(self):
        reply = self.s.build("main()\n{\n    int x;\n    x = 3 +* ;\n}\n", name="bad.c")
        self.assertFalse(reply["ok"])
        self.assertIsNone(reply["program"])
        self.assertNotIn("image", reply)
        errors = [(m["file"], m["line"], m["column"], m["message"]) for m in reply["messages"]]
        self.assertEqual(errors, [("bad.c", 4, 14, "invalid expression")])

    def test_nothing_outside_the_folder(self):
        secret = tempfile.NamedTemporaryFile("w", suffix=".h", delete=False)
        secret.write("int SECRET_WORD;\n")
        secret.close()
        self.addCleanup(os.unlink, secret.name)
        up = "../" * 12 + secret.name.lstrip("/")
        for include in (secret.name, up, "..\\..\\x.h", "sub/x.h"):
            with self.subTest(include=include):
                reply = self.s.build(f'#include "{include}"\nmain()\n{{\n}}\n', name="peek.c")
                self.assertFalse(reply["ok"])
                self.assertNotIn("SECRET_WORD", json.dumps(reply))
                m, = reply["messages"]
                self.assertEqual((m["file"], m["line"]), ("peek.c", 1))
        # The C library's headers are there; a name the page makes up is not written anywhere.
        reply = self.s.build('#include <stdio.h>\nmain()\n{\n}\n', name="../../x.c")
        self.assertTrue(reply["ok"], reply["messages"])
        self.assertEqual(reply["program"], "PROG.COM")
        self.assertFalse(os.path.exists(os.path.join(os.getcwd(), "x.c")))

    def test_bad_requests(self):
        s = self.s
        for body in (b"{", b"[]", json.dumps({"source": 3}).encode(),
                     json.dumps({"source": "x" * (300 * 1024)}).encode()):
            with self.subTest(body=body[:20]):
                status, _, data = s.request("POST", f"/{s.token}/api/build", body,
                                            {"Content-Type": "application/json"})
                self.assertIn(status, (400, 413), data)


class Lifetime(unittest.TestCase):
    def test_stop_signals_end_it_cleanly(self):
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signum=signum):
                s = Served()
                reply = s.build(HELLO)
                self.assertTrue(reply["ok"])
                tmp = s.tmp
                left = os.listdir(tmp)
                s.proc.send_signal(signum)
                _, err = s.proc.communicate(timeout=20)
                self.assertEqual(s.proc.returncode, 128 + signum)
                self.assertNotIn("Traceback", err)
                self.assertEqual(os.listdir(tmp), [], left)  # its folders are gone
                shutil.rmtree(tmp, ignore_errors=True)
                with self.assertRaises(OSError):
                    http.client.HTTPConnection("127.0.0.1", s.port, timeout=2).connect()

    def test_no_emulator_says_how_to_install_it(self):
        empty = tempfile.mkdtemp(prefix="no-emulators-")
        self.addCleanup(shutil.rmtree, empty, ignore_errors=True)
        proc = subprocess.run([sys.executable, MIVO_DOS, "serve", "--mivo", MIVO,
                               "--emulators", os.path.join(empty, "emulators")],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stdout, "")
        self.assertRegex(proc.stderr, r"^mivo-dos: the emulator is not installed: .*npm "
                                      r"install --prefix .* emulators@[0-9.]+")
        self.assertNotIn("Traceback", proc.stderr)

    def test_bad_port(self):
        proc = subprocess.run([sys.executable, MIVO_DOS, "serve", "--port", "70000"],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("mivo-dos: --port takes 0 to 65535", proc.stderr)


def main():
    global MIVO, EMULATORS
    parser = argparse.ArgumentParser()
    parser.add_argument("--mivo", required=True)
    parser.add_argument("--emulators", required=True)
    args, rest = parser.parse_known_args()
    MIVO = os.path.abspath(args.mivo)
    EMULATORS = os.path.abspath(args.emulators)
    missing = [t for t in ("nasm", "ld", "objcopy") if shutil.which(t) is None]
    if not os.path.isfile(os.path.join(EMULATORS, "package.json")):
        missing.append(f"the emulators package in {EMULATORS} (tools/setup.sh installs it)")
    if missing:
        print(f"missing: {', '.join(missing)}")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
