"""The object files of `mivo-dos build -c`, and their check when a later build links them.

An object of `-c` is the module's ELF object as nasm wrote it with one more section,
SECTION (not loaded, dropped by the linker scripts), that names what made it: the version of
mivo-dos, the build id of the C library it was compiled against (library.build_id), the
module's MASM text, and where in the C source each assembly name is first used and defined
(so that a link error is still told at FILE:LINE). A build that links an object made by
another mivo-dos or against another build of the C library refuses it with a message. The
object is assembled for a .COM program, and is the same in a .EXE: there too the code
segment starts the load image, so the paragraph of DATA counted from CS is right.
"""

import json
import os
import re
import struct
import zlib

from . import VERSION
from .errors import BuildError
from .process import run

SECTION = ".mivo-dos"
MAGIC = b"mivo-dos object\n"
FORMAT = 1


def marker(source, kind, library_id, asm_text, places, nasm, assumes=()):
    """The bytes of the marker section. places: {assembly name: {"use": line, "def": line}}
    with each line [file name, number, text, code view] or None; nasm: the name of the file
    assembled (ld names the object by it in its messages); assumes: the external functions
    that -O took for the C library's, which do not read CL."""
    info = {"format": FORMAT, "mivo-dos": VERSION, "library": library_id, "source": source,
            "kind": kind, "asm": asm_text, "places": places, "nasm": nasm,
            "assumes": sorted(assumes)}
    return MAGIC + zlib.compress(json.dumps(info).encode("utf-8", "surrogateescape"), 6)


def add_marker(obj_path, out_path, data, work):
    """Writes obj_path with the marker section holding data as out_path (objcopy)."""
    blob = os.path.join(work, "marker.bin")
    with open(blob, "wb") as f:
        f.write(data)
    cmd = ["objcopy", "--add-section", f"{SECTION}={blob}",
           "--set-section-flags", f"{SECTION}=contents,readonly", obj_path, out_path]
    run(cmd, "objcopy")


def elf_section(data, name):
    """The contents of the named section of a 32-bit little-endian ELF file, or None (also
    when data is no such file)."""
    if len(data) < 52 or data[:4] != b"\x7fELF" or data[4] != 1 or data[5] != 1:
        return None
    shoff, = struct.unpack_from("<I", data, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x2E)
    if shentsize < 40 or shoff + shnum * shentsize > len(data) or shstrndx >= shnum:
        return None

    def header(i):
        return struct.unpack_from("<IIIIII", data, shoff + i * shentsize)
    _, _, _, _, str_off, str_size = header(shstrndx)
    names = data[str_off:str_off + str_size]
    wanted = name.encode()
    for i in range(shnum):
        name_off, kind, _, _, offset, size = header(i)
        end = names.find(b"\0", name_off)
        if names[name_off:end] == wanted and kind != 8:  # 8: NOBITS
            return data[offset:offset + size]
    return None


class ObjectFile:
    """A mivo-dos object named on the command line, read and checked: source (its C or .asm
    file as named when compiled), kind ("c" or "asm"), asm_text, places, nasm, assumes."""

    def __init__(self, path, library_id):
        self.path = path
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as err:
            raise BuildError(f"{path}: {err.strerror}")
        blob = elf_section(data, SECTION)
        if blob is None:
            what = "an object of mivo-dos build -c" if data[:4] == b"\x7fELF" else "an object"
            raise BuildError(f"{path}: not {what}; compile its source with mivo-dos "
                             "build -c")
        try:
            if not blob.startswith(MAGIC):
                raise ValueError
            info = json.loads(zlib.decompress(blob[len(MAGIC):]).decode("utf-8",
                                                                         "surrogateescape"))
            version, built_for = info["mivo-dos"], info["library"]
        except (ValueError, KeyError, TypeError, zlib.error):
            raise BuildError(f"{path}: its {SECTION} section is damaged; compile its source "
                             "again with mivo-dos build -c")
        source = info.get("source", "its source")
        again = f"compile {source} again (mivo-dos build -c)"
        if version != VERSION or info.get("format") != FORMAT:
            raise BuildError(f"{path}: made by mivo-dos {version}, not by this one "
                             f"({VERSION}): {again}")
        if built_for != library_id:
            raise BuildError(f"{path}: compiled against another build of the C library "
                             f"(build {built_for[:12]}, this one is {library_id[:12]}): "
                             f"{again}")
        self.source, self.kind = source, info.get("kind", "c")
        self.asm_text = info.get("asm", "")
        self.places = info.get("places") or {}
        self.nasm = info.get("nasm", "")
        self.assumes = set(info.get("assumes") or ())


def make_rule_word(name):
    """A file name as a word of a make rule: blanks, '#' and '\\' before them escaped, '$'
    doubled (as gcc writes them)."""
    name = name.replace("$", "$$")
    name = re.sub(r"(\\*)([ \t#])", lambda m: m.group(1) * 2 + "\\" + m.group(2), name)
    return name


def dependency_rule(target, prerequisites, phony=False):
    """The text of a make rule: target: the files it is made from, one a line; with phony,
    an empty rule for each prerequisite after the first (a header that is removed then
    breaks no make run)."""
    words = [make_rule_word(p) for p in prerequisites]
    text = make_rule_word(target) + ": " + " \\\n ".join(words) + "\n"
    if phony:
        text += "".join(f"\n{make_rule_word(p)}:\n" for p in prerequisites[1:])
    return text
