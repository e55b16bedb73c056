"""Assembling one module: mivo's MASM text translated to NASM, then nasm -f elf32."""

import os

from . import masm2nasm
from .errors import BuildError
from .process import run


def assemble(asm_path, obj_path, exe=False, generated=False, log=None, compact=False):
    """Translates asm_path and assembles it into obj_path (the .nasm text is written beside
    it). exe: a .EXE is being built, so MOV reg,DATA becomes a word that DOS relocates.
    generated: the .ASM file is one that mivo-dos wrote (an error then tells how to keep it).
    compact: a module that mivo or the library wrote, laid out tighter (masm2nasm)."""
    nasm_path = os.path.splitext(obj_path)[0] + ".nasm"
    with open(asm_path, "rb") as f:
        text = f.read().decode("latin-1")
    if log:
        log(f"masm2nasm {asm_path}")
    # The file's name as the Latin-1 text is written: its own bytes in nasm's %line lines,
    # whatever its encoding.
    name = os.fsencode(asm_path).decode("latin-1")
    try:
        result = masm2nasm.translate_text(name, text, relocatable=exe, compact=compact)
    except masm2nasm.TranslateError as err:
        hint = "\n(mivo-dos --keep DIR keeps the file to look at)" if generated else ""
        raise BuildError(str(err).replace(name, str(asm_path)) + hint)
    with open(nasm_path, "w", encoding="latin-1") as f:
        f.write(result)
    run(["nasm", "-f", "elf32", "-o", str(obj_path), nasm_path], f"nasm {asm_path}", log=log)
    return obj_path
