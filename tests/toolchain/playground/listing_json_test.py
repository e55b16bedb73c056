#!/usr/bin/env python3
"""mivo-dos build --listing-json: the assembly of each C file as it is assembled (byte for
byte the .ASM that --keep keeps), every line placed at its source line or marked as the
frame (head, literal pool, trailer), and the messages with FILE:LINE:COLUMN.

    tests/toolchain/playground/listing_json_test.py --mivo BUILD/mivo

Status 77 (a skip) when nasm or binutils are missing, except under CI=true."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
MIVO = None

HELLO = """/* one string */

main()
{
    puts("Hello, world!");
}
"""

# A global with its initializer, two functions with their literal pools, a call of an
# undefined function (an EXTRN of the trailer).
TWO = """int limit = 3;

show(s)
char *s;
{
    puts(s);
}

main()
{
    show("one");
    show("two");
    return limit;
}
"""


def build(folder, source, *options):
    """mivo-dos build --listing-json of source (prog.c), --keep'ing the work files; returns
    (status, stderr, document, kept .ASM text of the first module, -O's when there is)."""
    with open(os.path.join(folder, "prog.c"), "w") as f:
        f.write(source)
    keep = os.path.join(folder, "keep")
    shutil.rmtree(keep, ignore_errors=True)
    proc = subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO, "--keep", keep,
                           "--listing-json", "out.json", *options, "prog.c"], cwd=folder,
                          capture_output=True, text=True)
    with open(os.path.join(folder, "out.json"), encoding="utf-8") as f:
        document = json.load(f)
    kept = None
    for name in ("PROG-O.ASM", "PROG.ASM"):
        path = os.path.join(keep, name)
        if os.path.exists(path):
            with open(path, encoding="latin-1", newline="") as f:
                kept = f.read()
            break
    return proc.returncode, proc.stderr, document, kept


def asm_text(module):
    return "".join(a["text"] + "\r\n" for a in module["assembly"])


class ListingJson(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="listing-json-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def places(self, module):
        return [(a["text"], a.get("part") or (a["file"], a["line"])) for a in module["assembly"]]

    def test_hello_lines_and_frame(self):
        status, err, doc, kept = build(self.dir, HELLO)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(doc["ok"])
        self.assertEqual(doc["program"], "PROG.COM")
        module, = doc["modules"]
        self.assertEqual(asm_text(module), kept)  # the very text assembled
        places = dict(self.places(module))
        cases = [("extrn __eq: near", "head"), ("MOV AX,OFFSET _1+0", ("prog.c", 5)),
                 ("CALL _puts", ("prog.c", 5)), ("_main:", ("prog.c", 3)),
                 ("RET", ("prog.c", 6)), ("_1 DB 72,101,108,108,111,44,32,119,111,114", "pool"),
                 (" DB 108,100,33,0", "pool"), ("EXTRN _puts:NEAR", "trailer"),
                 ("END", "trailer")]
        for text, place in cases:
            with self.subTest(text=text):
                self.assertEqual(places[text], place)
        # The head is the file's first 18 lines, not line 1's (a comment, listed before it).
        self.assertEqual([p for _, p in self.places(module)[:18]], ["head"] * 18)
        self.assertNotIn(("prog.c", 1), [p for _, p in self.places(module)])

    def test_pools_per_function_and_trailer(self):
        status, err, doc, kept = build(self.dir, TWO)
        self.assertEqual(status, 0, err)
        module, = doc["modules"]
        self.assertEqual(asm_text(module), kept)
        rows = self.places(module)
        # main's strings, "one" and "two", in its pool after its last line; none after show
        pools = [t for t, p in rows if p == "pool" and " D" in t]
        self.assertEqual(pools, ["_2 DB 111,110,101,0,116,119,111,0"], rows)
        self.assertEqual([p for t, p in rows if t == "RET"], [("prog.c", 7), ("prog.c", 13)])
        for text, place in rows:
            if text.startswith("_limit") or text == "PUBLIC _limit":
                self.assertEqual(place, ("prog.c", 1))  # a global's data is its line's
            if text == "CALL _puts":
                self.assertEqual(place, ("prog.c", 6))
            if text == "CALL _show":
                self.assertIn(place, [("prog.c", 11), ("prog.c", 12)])
        self.assertEqual(rows[-1], ("END", "trailer"))
        self.assertEqual(rows[-2][1], "trailer")

    def test_optimized_text_is_the_assembled_one(self):
        for options in (["-O"], ["-no"], ["-O", "-no"]):
            with self.subTest(options=options):
                status, err, doc, kept = build(self.dir, TWO, *options)
                self.assertEqual(status, 0, err)
                module, = doc["modules"]
                self.assertEqual(module["optimized"], "-O" in options)
                self.assertEqual(asm_text(module), kept)
                placed = [a for a in module["assembly"] if a.get("line")]
                self.assertTrue(any(a["text"] == "CALL _puts" and a["line"] == 6 for a in placed))

    def test_messages_with_columns(self):
        # (source, expected messages as (line, column, kind, message) of the errors)
        cases = [
            ("main()\n{\n    int x;\n    x = 3 +* ;\n}\n", [(4, 14, "invalid expression")]),
            ("main()\n{\n\tint x;\n\tx = 1 +* ;\n}\n", [(4, 11, "invalid expression")]),
            ("main()\n{\n    int x;\n    x = 1\n    x = 2;\n}\n", [(4, 10, "no semicolon")]),
        ]
        for source, wanted in cases:
            with self.subTest(source=source):
                status, err, doc, _ = build(self.dir, source)
                self.assertEqual(status, 1)
                self.assertFalse(doc["ok"])
                self.assertIsNone(doc["program"])
                errors = [(m["line"], m["column"], m["message"]) for m in doc["messages"]
                          if m["kind"] == "error"]
                self.assertEqual(errors, wanted)
                for m in doc["messages"]:
                    self.assertEqual(m["file"], "prog.c")
                    self.assertIn(f"prog.c:{m['line']}", err)  # as standard error says it
                lines = source.split("\n")
                first = [m for m in doc["messages"] if m["kind"] == "error"][0]
                self.assertEqual(first["source"], lines[first["line"] - 1])

    def test_failure_without_a_place_is_a_message(self):
        status, err, doc, _ = build(self.dir, "main()\n{\n    nothere();\n}\n")
        self.assertEqual(status, 1)
        self.assertFalse(doc["ok"])
        self.assertTrue(doc["messages"], err)
        self.assertTrue(any("nothere" in m["text"] for m in doc["messages"]), doc["messages"])


def main():
    global MIVO
    parser = argparse.ArgumentParser()
    parser.add_argument("--mivo", required=True)
    args, rest = parser.parse_known_args()
    MIVO = os.path.abspath(args.mivo)
    missing = [t for t in ("nasm", "ld", "objcopy") if shutil.which(t) is None]
    if missing:
        print(f"missing tools: {' '.join(missing)}")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
