#!/usr/bin/env python3
"""The time of malloc and free does not grow with the number of blocks: heap_time.c, built by
mivo-dos, runs in the instruction-counting emulator (bench/dosemu.py) with 10 and with 1,000
live blocks, each followed by a free hole too small for the blocks taken afterwards; the
instructions of a round of malloc and free (the run with P rounds less the run without) must
be the same for both, within a few instructions, and few.

    heap_time_test.py --mivo BUILD/mivo [unittest options]"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
sys.path.insert(0, str(ROOT / "tests" / "toolchain"))
sys.path.insert(0, str(ROOT / "bench"))
import with_mivo  # noqa: E402

MIVO = None
ROUNDS = 50
# A round: malloc and free of one block, then three blocks taken and given back, the last
# one between the two others (joined with both): 4 mallocs and 4 frees, with the loop's own
# code. What may differ between 10 and 1,000 blocks: nothing but a few instructions.
SLACK = 4
MOST = 750


class HeapTime(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            import dosemu
        except ImportError:
            raise unittest.SkipTest("python3-unicorn is not installed")
        cls.dosemu = dosemu
        cls.work = tempfile.TemporaryDirectory(prefix="mivo-heap-")
        cls.com = os.path.join(cls.work.name, "HEAPTIME.COM")
        proc = subprocess.run([sys.executable, str(ROOT / "mivodos" / "mivo-dos"), "build",
                               "--mivo", MIVO, "-o", cls.com, str(HERE / "heap_time.c")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if proc.returncode != 0:
            raise AssertionError("the build failed:\n" + proc.stdout.decode("latin-1"))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def run_com(self, blocks, rounds):
        res = self.dosemu.run_com(self.com, args=[str(blocks), str(rounds)], cwd=self.work.name)
        self.assertEqual(res.status, 0)
        self.assertEqual(bytes(res.stdout), f"{blocks} {rounds} 0\r\n".encode())
        return res.total

    def per_round(self, blocks):
        return (self.run_com(blocks, ROUNDS) - self.run_com(blocks, 0)) / ROUNDS

    def test_time_does_not_grow_with_the_blocks(self):
        few = self.per_round(10)
        many = self.per_round(1000)
        self.assertLessEqual(many, few + SLACK,
                             f"a round takes {few:.1f} instructions with 10 blocks, "
                             f"{many:.1f} with 1,000")
        self.assertLessEqual(few, MOST, f"a round takes {few:.1f} instructions")


if __name__ == "__main__":
    if "unicorn" not in sys.modules:
        try:
            sys.path.append("/usr/lib/python3/dist-packages")
            import unicorn  # noqa: F401
        except ImportError:
            ci = os.environ.get("CI") == "true"
            print(f"{'FAIL' if ci else 'SKIP'}: the heap's time test needs python3-unicorn")
            sys.exit(1 if ci else 77)
    sys.exit(with_mivo.main(sys.modules[__name__], ["nasm", "ld"], "the heap's time tests"))
