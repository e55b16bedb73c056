#!/usr/bin/env python3
"""The README's commands as a reader types them, read from README.md itself so that the two
cannot drift apart:

- "Your first program": its four commands, from tools/setup.sh to the .COM file, each with
  the output the README shows (blanks at the ends of lines and CR LF line ends aside);
  setup.sh ends by running examples/hello.c, and the .COM file written last runs as the
  program did;
- the examples of "Usage of mivo-dos", with mivo-dos on PATH through a symbolic link: the
  game (its exit status is the number of tries) and wc over README.md, whose counts are
  checked against the file's own; wc over README.md and docs/language.md too, whose total
  number of characters passes 32767.

    tests/docs/readme/readme_test.py --mivo BUILD/mivo

The commands run in a scratch folder with `tools` and `mivodos` (and `examples`, README.md, docs/) as
symbolic links into the source tree; tools/setup.sh builds build/ of the source tree as it
does for a reader. Status 77 (a skip) when a tool that setup.sh or mivo-dos needs is
missing, except under CI=true, where that is a failure."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
README = os.path.join(ROOT, "README.md")
# What tools/setup.sh checks for, and the binutils mivo-dos calls.
NEEDED = ("cmake", "g++", "make", "python3", "nasm", "ld", "ar", "objcopy", "nm", "dosbox")
HEREDOC = re.compile(r"<<\s*'?(\w+)'?")


def section(text, title):
    """The text of the README section `## title`, up to the next section."""
    m = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not m:
        raise SystemExit(f"FAIL: README.md has no section \"{title}\"")
    return m.group(1)


def first_block(text):
    """The lines of the first ``` block of the text."""
    m = re.search(r"^```[^\n]*\n(.*?)^```", text, re.M | re.S)
    if not m:
        raise SystemExit("FAIL: no ``` block where the README's commands should be")
    return m.group(1).splitlines()


def commands(lines):
    """[(command, shown output lines)]: a line `$ ...` is a command (with the lines of a
    here-document after it, up to its end word); the lines up to the next command are its
    output as shown."""
    found, i = [], 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.startswith("$ "):
            if not found:
                raise SystemExit(f"FAIL: output before the first command: {line!r}")
            found[-1][1].append(line)
            continue
        command = line[2:]
        m = HEREDOC.search(command)
        if m:
            while i < len(lines):
                command += "\n" + lines[i]
                i += 1
                if lines[i - 1] == m.group(1):
                    break
            else:
                raise SystemExit(f"FAIL: the here-document of {line!r} has no end")
        found.append((command, []))
    return found


def plain(data):
    """Output as the README shows it: LF line ends, no blanks at the ends of lines."""
    text = data.decode("latin-1").replace("\r\n", "\n")
    return [line.rstrip() for line in text.splitlines()]


def wc_counts(path):
    """Lines, words and characters of a file as the example wc counts them: a text stream
    (CR dropped, Ctrl-Z ends it), 16-bit unsigned counts."""
    with open(path, "rb") as f:
        data = f.read().split(b"\x1a")[0].replace(b"\r", b"")
    return (data.count(b"\n") & 0xFFFF, len(re.findall(rb"[^ \t\n]+", data)) & 0xFFFF,
            len(data) & 0xFFFF)


class Checker:
    def __init__(self):
        self.failures = []

    def check(self, condition, what, detail=""):
        if not condition:
            self.failures.append(what + ("\n" + detail if detail else ""))
        return condition


def shell(command, cwd, env, timeout=600):
    return subprocess.run(["bash", "-c", command], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


def show(proc):
    return (f"status {proc.returncode}\n--- stdout\n" + proc.stdout.decode("latin-1")[-3000:] +
            "\n--- stderr\n" + proc.stderr.decode("latin-1")[-3000:])


def first_program(text, tmp, env, c):
    """The four commands of "Your first program", run one after the other."""
    part = section(text, "Your first program")
    steps = commands(first_block(part))
    words = {"two": 2, "three": 3, "four": 4, "five": 5}
    m = re.search(r"in (\w+) commands", part)
    c.check(m and words.get(m.group(1)) == len(steps),
            f"the section says \"{m.group(0) if m else 'N commands'}\" and shows "
            f"{len(steps)}: {[s[0].splitlines()[0] for s in steps]}")
    work = os.path.join(tmp, "first")
    os.mkdir(work)
    for name in ("tools", "mivodos"):
        os.symlink(os.path.join(ROOT, name), os.path.join(work, name))
    outputs = []
    for command, shown in steps:
        proc = shell(command, work, env)
        outputs.append(proc)
        if not c.check(proc.returncode == 0, f"$ {command}: failed", show(proc)):
            return
        if shown:
            c.check(plain(proc.stdout) == [s.rstrip() for s in shown],
                    f"$ {command}: the output differs from the README's", show(proc))
    setup = [p for (cmd, _), p in zip(steps, outputs) if cmd.split()[0] == "tools/setup.sh"]
    c.check(len(setup) == 1 and "Hello, world!" in plain(setup[0].stdout),
            "tools/setup.sh: examples/hello.c did not print Hello, world!",
            show(setup[0]) if setup else "no tools/setup.sh among the commands")
    # The program the last command wrote runs as the one run from its C source did.
    sources = re.findall(r"cat > (\S+)\.c", "\n".join(s[0] for s in steps))
    ran = [(cmd, p) for (cmd, _), p in zip(steps, outputs) if " run " in cmd]
    if c.check(sources and ran, "no C file written and run among the commands"):
        program = os.path.join(work, sources[0].upper() + ".COM")
        if c.check(os.path.isfile(program), f"no {os.path.basename(program)} was written"):
            again = shell(re.sub(r"\S+\.c\b", os.path.basename(program), ran[0][0]), work, env)
            c.check((again.returncode, again.stdout) == (ran[0][1].returncode, ran[0][1].stdout),
                    f"{os.path.basename(program)} does not run as the program did", show(again))


def usage_examples(text, tmp, env, c):
    """The examples of "Usage of mivo-dos", mivo-dos on PATH through a symbolic link."""
    lines = [cmd for cmd, _ in commands(first_block(section(text, "Usage of mivo-dos")))]
    work = os.path.join(tmp, "usage")
    bin_dir = os.path.join(tmp, "bin")
    os.mkdir(work)
    os.mkdir(bin_dir)
    os.symlink(os.path.join(ROOT, "mivodos", "mivo-dos"), os.path.join(bin_dir, "mivo-dos"))
    for name in ("examples", "README.md", "docs"):
        os.symlink(os.path.join(ROOT, name), os.path.join(work, name))
    env = dict(env, PATH=bin_dir + os.pathsep + env["PATH"])
    game = [cmd for cmd in lines if "hilo" in cmd and "--window" not in cmd]
    wc = [cmd for cmd in lines if "wc.c" in cmd]
    # (--window needs a display: tests/toolchain/dosrun runs it on a virtual one.)
    c.check(len(game) == 1 and len(wc) == 1, f"the examples are not the game and wc: {lines}")
    for command in game:
        proc = shell(command, work, env)
        tries = re.search(r"Found in (\d+) tr", proc.stdout.decode("latin-1"))
        c.check(tries and proc.returncode == int(tries.group(1)),
                f"$ {command}: the game did not end with the number found, its status "
                "the number of tries", show(proc))
    for command in wc:
        files = command.split("--", 1)[1].split()
        for args in (files, ["README.md", "docs/language.md"]):
            if args != files:
                command = re.sub(r"-- .*", "-- " + " ".join(args), command)
            proc = shell(command, work, env)
            counts = [wc_counts(os.path.join(work, a)) for a in args]
            expect = [f"{n[0]:7} {n[1]:7} {n[2]:7} {a}" for n, a in zip(counts, args)]
            if len(args) > 1:
                total = [sum(n[k] for n in counts) & 0xFFFF for k in range(3)]
                c.check(sum(n[2] for n in counts) > 32767,
                        "the two files no longer pass 32767 characters together")
                expect.append(f"{total[0]:7} {total[1]:7} {total[2]:7} total")
            c.check((proc.returncode, plain(proc.stdout)) == (0, expect),
                    f"$ {command}: not the counts of {' '.join(args)}: "
                    f"{chr(10).join(expect)}", show(proc))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True, help="the compiler for the usage examples")
    opts = ap.parse_args()
    missing = [t for t in NEEDED if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: the README's commands need {', '.join(missing)}")
        return 1 if ci else 77
    with open(README, encoding="utf-8") as f:
        text = f.read()
    c = Checker()
    env = {k: v for k, v in os.environ.items() if k != "MIVO"}  # as a reader's shell has it
    with tempfile.TemporaryDirectory(prefix="mivo-readme-") as tmp:
        first_program(text, tmp, env, c)
        usage_examples(text, tmp, dict(env, MIVO=os.path.abspath(opts.mivo)), c)
    for failure in c.failures:
        print("FAIL: " + failure)
    print("the README's commands: " + ("all as shown" if not c.failures else
                                        f"{len(c.failures)} failed"))
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
