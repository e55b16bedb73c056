"""Running the external tools of a build (nasm, ar, ld, objcopy) with their failures as
BuildError."""

import subprocess

from .errors import BuildError

# The Debian package of each external program, for the message when one is missing.
PACKAGES = {"nasm": "nasm", "ld": "binutils", "ar": "binutils", "objcopy": "binutils",
            "dosbox": "dosbox"}


def missing_tool(name):
    package = PACKAGES.get(name)
    hint = f" (apt-get install {package})" if package else ""
    return BuildError(f"{name} is not installed{hint}")


def run(cmd, what, log=None):
    """Runs cmd; a failure raises BuildError naming what with the tool's messages."""
    if log:
        log(" ".join(str(c) for c in cmd))
    try:
        proc = subprocess.run([str(c) for c in cmd], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    except FileNotFoundError:
        raise missing_tool(str(cmd[0]))
    except subprocess.TimeoutExpired:
        raise BuildError(f"{what}: timed out")
    if proc.returncode != 0:
        raise BuildError(f"{what} failed:\n" + proc.stderr.decode("latin-1") +
                         proc.stdout.decode("latin-1"))
    return proc
