"""Linking the modules with GNU ld and writing the program image: a .COM file with objcopy,
or a .EXE file through mivodos.exe."""

import os
import re
import subprocess
import tempfile

from . import exe as exefile
from .errors import BuildError
from .linkmsg import link_error
from .process import missing_tool, run


def link_failure(stderr, objects, modules=None, script=None):
    """The BuildError for a failed ld run: the one place where ld's messages are turned
    into what the user sees (in C terms, by linkmsg, when the modules are known). A check
    of the linker script that failed (a program too large for its form) is the message,
    in the script's own words: what else ld says then (addresses that do not fit) follows
    from it."""
    checks = set()
    if script is not None:
        with open(script) as f:
            checks = set(re.findall(r'ASSERT\(.*?"([^"]+)"\)', f.read()))
    failed = [line[4:] for line in stderr.splitlines()
              if line.startswith("ld: ") and line[4:] in checks]
    if failed:
        return BuildError("\n".join(failed))
    return link_error(BuildError("ld failed:\n" + stderr), modules or [])


def response_word(word):
    """A word of an ld response file: blanks, quotes and backslashes escaped."""
    return re.sub(r"([\s'\"\\])", r"\\\1", word)


def link(objects, script, elf_path, map_path=None, log=None, modules=None, work=None):
    """Links the objects (archives included; their modules are taken as needed) into
    elf_path with the linker script; map_path: also write ld's link map there. With work (a
    folder), the objects are named to ld in a response file there, so that any number of
    them fits its command line."""
    cmd = ["ld", "-m", "elf_i386", "--no-check-sections", "-T", str(script), "-o", str(elf_path)]
    if map_path is not None:
        cmd += ["-Map", str(map_path)]
    names = [str(o) for o in objects]
    if log:
        log(" ".join(cmd + names))
    if work is not None:
        listing = os.path.join(work, "objects.rsp")
        with open(listing, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("".join(response_word(n) + "\n" for n in names))
        cmd.append("@" + listing)
    else:
        cmd += names
    try:
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
    except FileNotFoundError:
        raise missing_tool("ld")
    except subprocess.TimeoutExpired:
        raise BuildError("ld: timed out")
    if proc.returncode != 0:
        raise link_failure(proc.stdout.decode("latin-1"), objects, modules, script)


def write_program(elf_path, out_path, exe, work, log=None):
    """Writes the linked program as a .COM image (exe False) or as a .EXE file."""
    image = f"{work}/image.bin"
    # Into the build's folder first: a program that cannot be written is then said so in
    # the system's words (objcopy's are misleading).
    run(["objcopy", "-O", "binary", "-R", ".relocs", elf_path, image], "objcopy", log=log)
    with open(image, "rb") as f:
        data = f.read()
    if exe:
        relocs = f"{work}/relocs.bin"
        run(["objcopy", "-O", "binary", "-j", ".relocs", elf_path, relocs], "objcopy", log=log)
        symbols = run(["nm", elf_path], "nm", log=log).stdout.decode("latin-1")
        values = {}
        for line in symbols.splitlines():
            parts = line.split()
            if len(parts) == 3:
                values[parts[2]] = int(parts[0], 16)
        with open(relocs, "rb") as f:
            reloc_bytes = f.read()
        fixups = [int.from_bytes(reloc_bytes[i:i + 2], "little")
                  for i in range(0, len(reloc_bytes), 2)]
        data = exefile.mz_file(data, fixups, values["__mivo_dseg"], values["__mivo_data_size"])
    write_file(out_path, data, executable=True)


def write_file(out_path, data, executable=False):
    """Writes data as out_path, whole or not at all: into a new file beside it, on the disk
    (fsync) before it takes the old one's place, so that a full disk or a stop midway
    leaves the file that was there as it was, and no cut-off one newer than its sources.
    A BuildError when that cannot be done."""
    folder = os.path.dirname(out_path) or "."
    try:
        fd, temporary = tempfile.mkstemp(prefix=".mivo-dos-", suffix=".tmp", dir=folder)
    except OSError as err:
        raise BuildError(f"cannot write {out_path}: {err.strerror}")
    try:
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view):]
            os.fchmod(fd, (0o777 if executable else 0o666) & ~current_umask())
            os.fsync(fd)
        finally:
            os.close(fd)
        os.replace(temporary, out_path)
    except BaseException as err:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        if isinstance(err, OSError):
            raise BuildError(f"cannot write {out_path}: {err.strerror}")
        raise
    try:  # the new name on the disk too; a folder that cannot be synced is no failure
        dir_fd = os.open(folder, os.O_RDONLY)
        try:
            os.fsync(dir_fd)
        finally:
            os.close(dir_fd)
    except OSError:
        pass


def current_umask():
    mask = os.umask(0o22)
    os.umask(mask)
    return mask
