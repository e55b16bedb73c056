"""Compiling C with mivo: one mivo run over the program's C files, its diagnostics as errors."""

import os
import shutil
import subprocess
from pathlib import Path

from .errors import BuildError

ROOT = Path(__file__).resolve().parent.parent.parent


def find_mivo(explicit):
    candidates = [explicit, os.environ.get("MIVO"), str(ROOT / "build" / "mivo"),
                  shutil.which("mivo")]
    for c in candidates:
        if c and os.path.isfile(c) and os.access(c, os.X_OK):
            return c
    raise BuildError("mivo not found: build it (cmake --build build) or name it with --mivo")


def compile_c(mivo, sources, options, asm_path, cwd="."):
    """One mivo run over the sources; its diagnostics count as errors. mivo takes a word
    that begins with '/' for an option, so the sources are named relative to cwd. Returns
    what mivo wrote on its standard error (the banner), which mivo-dos -v shows."""
    names = [os.path.relpath(s, cwd) if os.path.isabs(s) else s for s in sources]
    for n in names:
        if n.startswith("-") or n.startswith("/"):
            raise BuildError(f"mivo cannot be given the file name {n}")
    cmd = [os.path.abspath(mivo)] + names + options
    try:
        proc = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
    except subprocess.TimeoutExpired:
        raise BuildError(f"mivo {' '.join(names)}: timed out")
    err = proc.stderr.decode("latin-1")
    if proc.returncode != 0 or "\n**** " in "\n" + err:
        raise BuildError(f"mivo {' '.join(names)}: compile errors\n{err}")
    with open(asm_path, "wb") as f:
        f.write(proc.stdout)
    return err
