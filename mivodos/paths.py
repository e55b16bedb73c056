"""Where mivo-dos finds its parts, relative to its own resolved location.

Two layouts are known. In the source tree this package is mivodos/ at the top: the run-time
library is in doslib/runtime, the C library's sources and headers in doslib/libc, the compiler
is build/mivo, and the compiled C library lies beside the compiler that built it
(build/mivolib). Installed, this package is PREFIX/share/mivo/python/mivodos: the compiler is
PREFIX/bin/mivo and everything else is in PREFIX/share/mivo. The linker scripts are in the
package's ld/ folder in the source tree and in PREFIX/share/mivo/ld when installed. The
language guide is docs/language.md in the source tree, PREFIX/share/doc/mivo/language.md
installed.
"""

import os
import shutil
from pathlib import Path

from .errors import BuildError

PACKAGE = Path(__file__).resolve().parent
PYTHON_DIR = PACKAGE.parent  # holds this package: the source tree, or PREFIX/share/mivo/python
LIBRARY_DIR_NAME = "mivolib"  # the compiled C library beside the compiler in a build tree


class Layout:
    """The files of one layout. Fields that a layout lacks are None."""

    def __init__(self):
        root = PACKAGE.parent  # the source tree, when this is one
        if (root / "doslib" / "runtime" / "mivort.asm").is_file():
            self.installed = False
            self.root = root
            self.share = None
            self.runtime_asm = root / "doslib" / "runtime" / "mivort.asm"
            self.libc_dir = root / "doslib" / "libc"  # the C library's sources
            self.include_dir = self.libc_dir  # its headers
            self.linker_dir = PACKAGE / "ld"
            self.default_mivo = root / "build" / "mivo"
            self.compiled_lib = None  # found beside the compiler in use
            self.guide = root / "docs" / "language.md"
        else:
            self.installed = True
            self.share = PYTHON_DIR.parent  # PREFIX/share/mivo
            self.root = self.share.parent.parent  # PREFIX
            self.runtime_asm = self.share / "runtime" / "mivort.asm"
            self.libc_dir = None
            self.include_dir = self.share / "include"
            self.linker_dir = self.share / "ld"
            self.default_mivo = self.root / "bin" / "mivo"
            self.compiled_lib = self.share / "lib"
            self.guide = self.root / "share" / "doc" / "mivo" / "language.md"

    def linker_script(self, exe):
        return self.linker_dir / ("mivo-exe.ld" if exe else "mivo-dos.ld")

    def find_mivo(self, explicit=None):
        """The compiler: --mivo, else $MIVO, else the one of this layout, else mivo on PATH."""
        candidates = [explicit, os.environ.get("MIVO"), str(self.default_mivo),
                      shutil.which("mivo")]
        for c in candidates:
            if c and os.path.isfile(c) and os.access(c, os.X_OK):
                return os.path.abspath(c)
        if explicit:
            raise BuildError(f"{explicit}: no such program")
        if not self.installed:
            raise BuildError(f"mivo not found: there is no {self.default_mivo}; "
                             f"{self.root / 'tools' / 'setup.sh'} builds it "
                             "(or name one with --mivo)")
        raise BuildError(f"mivo not found: there is no {self.default_mivo} "
                         "(name one with --mivo)")

    def library_dir(self, mivo):
        """Where the compiled C library for this compiler is: installed, the one in share;
        in a build tree, the folder beside the compiler."""
        if self.compiled_lib is not None:
            return self.compiled_lib
        return Path(mivo).resolve().parent / LIBRARY_DIR_NAME

    def library_inputs(self):
        """The files a compiled library is made from (the source tree only): when one of
        them is newer than the library, the library is out of date."""
        if self.libc_dir is None:
            return []
        files = [p for p in self.libc_dir.iterdir() if p.suffix in (".c", ".h")]
        return files + [self.runtime_asm, PACKAGE / "masm2nasm.py", PACKAGE / "optimize.py",
                        PACKAGE / "optrules.py"]


def libc_sources(libc_dir):
    """The C library's modules: every .c file of its folder, in name order."""
    return sorted(p.name for p in Path(libc_dir).iterdir() if p.suffix == ".c")
