"""The pieces of mivo-dos, one module per concern: paths (where its files are), compile (mivo),
assemble (masm2nasm and nasm), library (the compiled C and run-time libraries), link (ld and
the program image), exe (the MZ header), build (the whole build), dosbox (running a program)
and cli (the command line)."""

VERSION = "1.0"
