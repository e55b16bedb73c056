"""The entry shared by the unittest scripts of mivo-dos that take the compiler to test:

    SCRIPT --mivo BUILD/mivo [unittest options]

It sets the script's MIVO, checks that the tools the tests drive are installed (status 77,
a skip, when one is missing, except under CI=true, where that is a failure) and runs the
script's tests."""

import os
import shutil
import sys
import unittest


def main(script, needed, what, verbosity=1):
    """Runs the tests of script (its module, whose MIVO it sets); the status."""
    args = sys.argv[1:]
    name = os.path.basename(sys.argv[0])
    if len(args) < 2 or args[0] != "--mivo":
        sys.stderr.write(f"usage: {name} --mivo BUILD/mivo [unittest options]\n")
        return 2
    script.MIVO = os.path.abspath(args[1])
    missing = [t for t in needed if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: {what} need {', '.join(missing)}")
        return 1 if ci else 77
    result = unittest.main(module=script, argv=[sys.argv[0]] + args[2:], exit=False,
                           verbosity=verbosity).result
    return 0 if result.wasSuccessful() else 1
