"""Running the external tools of a build (nasm, ld, objcopy) with their failures as BuildError."""

import subprocess

from .errors import BuildError


def run(cmd, what):
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    except FileNotFoundError:
        raise BuildError(f"{cmd[0]} is not installed")
    except subprocess.TimeoutExpired:
        raise BuildError(f"{what}: timed out")
    if proc.returncode != 0:
        raise BuildError(f"{what} failed:\n" + proc.stderr.decode("latin-1") +
                         proc.stdout.decode("latin-1"))
    return proc
