"""Headers found as a C programmer expects them.

mivo opens an include name as it is written, relative to its working directory, with no search.
mivo-dos therefore runs mivo in a directory of its own (inside the build's temporary directory)
that holds a symbolic link for every name the program includes, to the file the name means: the
file beside the one that includes it, else the one in the C library's header directory, else
(mivo's own rule) the one in the current directory. The C files named on the command line are
linked there too. The user's files are only linked, never
copied or changed.

Each C file of a program is compiled by a mivo run of its own; within one run one name means
one file: two files read in it that include the same name meaning two different files is an
error (the names of another C file's run are its own).
"""

import os
import posixpath
import sys

from .diagnostics import ReportedError, first_column
from . import paths
from .errors import BuildError
from .sources import SourceFile, include_name



def find_header_dir():
    """The C library's header directory (the one holding stdio.h), or None."""
    d = paths.Layout().include_dir
    return str(d) if (d / "stdio.h").is_file() else None


class Include:
    """One line that names a file after "#include": what mivo will open for it."""

    def __init__(self, name, target, searched):
        self.name = name          # the name as mivo takes it from the line
        self.target = target      # the SourceFile it opens, or None when there is none
        self.searched = searched  # where it was looked for, in words for a message


class Layout:
    """The program's files and mivo's working directory.

    mains: [(the name mivo is given, SourceFile)]; includes: {(SourceFile, piece index): Include}
    for every piece holding an "#include"; cwd: the directory to run mivo in."""

    def __init__(self, work, sources, header_dir, base="."):
        """sources: (path, name in messages) of each C file named on the command line;
        base: the directory the names are relative to."""
        self.header_dir = header_dir
        self.base = base
        self.includes = {}
        self._files = {}
        self._links = {}  # name under cwd -> (target path, SourceFile, line) of its first use
        self.mains = []
        for n, (path, name) in enumerate(sources, 1):
            if not os.path.isfile(path):
                raise BuildError(f"cannot open {name}")
            source = self._file(path, name)
            if source is None:
                raise BuildError(f"cannot read {name}")
            self.mains.append((f"@{n}.c", source))
        queue = [f for _, f in self.mains]
        scanned = set(queue)
        while queue:
            f = queue.pop(0)
            for index, piece in enumerate(f.pieces):
                if "#include" not in piece:
                    continue
                inc = self._resolve(f, index, include_name(piece))
                if inc is None:
                    continue
                self.includes[(f, index)] = inc
                if inc.target is not None and inc.target not in scanned:
                    scanned.add(inc.target)
                    queue.append(inc.target)
        self.cwd = self._populate(work)

    def files_read(self):
        """(path, name in messages) of every file the program includes."""
        mains = {f for _, f in self.mains}
        return [(f.path, f.name) for f in self._files.values() if f not in mains]

    def _file(self, path, name):
        """One SourceFile per file, however it is reached; None when it cannot be read
        (mivo cannot open it either)."""
        real = os.path.realpath(path)
        if real not in self._files:
            try:
                self._files[real] = SourceFile(real, name)
            except OSError:
                return None
        return self._files[real]

    def _resolve(self, f, index, name):
        if name is None:
            return None
        if name.startswith("/"):  # mivo opens it as it stands
            target = self._file(name, name) if os.path.isfile(name) else None
            return Include(name, target, [])
        wanted = name.strip().replace("\\", "/")  # DOS's folder separator is ours too
        beside = os.path.normpath(os.path.join(os.path.dirname(f.name), wanted))
        places = [(os.path.dirname(f.path), beside, f"beside {f.name}")]
        if self.header_dir:
            places.append((self.header_dir, None, "among the C library's headers"))
        # Last, where mivo itself looks: the directory it is run from.
        places.append((self.base, os.path.normpath(wanted), "in the current directory"))
        for d, shown, _ in places:
            path = os.path.join(d, wanted)
            if os.path.isfile(path):
                target = self._file(path, shown or path)
                if target is not None:
                    self._link(name, target, f, f.piece_line[index])
                return Include(name, target, [w for _, _, w in places])
        return Include(name, None, [w for _, _, w in places])

    def _link(self, name, target, f, line):
        key = posixpath.normpath(name)
        first = self._links.setdefault(key, (target.path, f, line))
        if first[0] != target.path:
            column = first_column(f.line_text(line))
            sys.stderr.write(
                f"{f.name}:{line}:{column}: error: \"{name.strip()}\" here is {target.name}, but "
                f"{first[1].name}:{first[2]} includes {self._files[first[0]].name} by that name; "
                "the files one C file reads must give different files different names\n"
                f"{f.line_text(line)}\n")
            raise ReportedError()

    def _populate(self, work):
        """Makes the working directory, deep enough that names climbing out of it with '..'
        stay inside the build's directory, and its links."""
        climb = 0
        for key in self._links:
            depth, up = 0, 0
            for part in key.split("/"):
                depth += -1 if part == ".." else (0 if part in ("", ".") else 1)
                up = max(up, -depth)
            climb = max(climb, up)
        top = os.path.join(work, "inc")
        cwd = os.path.join(top, *(["w"] * climb)) if climb else top
        os.makedirs(cwd, exist_ok=True)
        links = [(mivo_name, f.path) for mivo_name, f in self.mains]
        links += [(key, target) for key, (target, _, _) in self._links.items()]
        for name, target in links:
            path = os.path.normpath(os.path.join(cwd, name))
            try:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                os.symlink(target, path)
            except OSError:
                pass  # a name that cannot be a link: mivo reports that it cannot open it
        return cwd
