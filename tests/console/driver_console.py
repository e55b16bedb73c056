#!/usr/bin/env python3
"""mivo at a terminal: output naming, refused outputs, Ctrl-C and the pause.

The standard output of mivo is a pseudo-terminal here, so that it writes its
assembly to a ".ASM" file named after the first input. Each case runs in a
fresh temporary directory. Usage: driver_console.py PATH_TO_MIVO
"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

BANNER = (b"Tervic, Version 2.2, Revision Level 117\n"
          b"Copyright (c) 2026 The mivo authors\n\n")
PROGRAM_A = b"int x;\nfirst() { x = 1; }\n"
PROGRAM_B = b"second() { x = 2; first(); }\n"
TIMEOUT = 10

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("  FAIL: " + what)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def drain(fd, deadline):
    """Everything readable from fd until it closes or the deadline passes."""
    data = b""
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # a pty master reports EIO once the slave is gone
            break
        if not chunk:
            break
        data += chunk
    return data


def run_at_terminal(mivo, words, cwd, controlling=False, typed=None, interrupt_after=None):
    """Runs mivo with its standard output on a pty; returns (rc, stderr, pty output).

    controlling: mivo gets the pty as its controlling terminal (for /dev/tty).
    typed: bytes written to the terminal once the banner has appeared.
    interrupt_after: a bytes marker in stderr after which SIGINT is sent.
    """
    master, slave = pty.openpty()
    slave_name = os.ttyname(slave)
    err_read, err_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.setsid()
            if controlling:
                os.close(slave)
                slave_fd = os.open(slave_name, os.O_RDWR)  # becomes the controlling tty
            else:
                slave_fd = slave
            null = os.open(os.devnull, os.O_RDONLY)
            os.dup2(null, 0)
            os.dup2(slave_fd, 1)
            os.dup2(err_write, 2)
            os.execv(mivo, [mivo] + words)
        finally:
            os._exit(127)
    # The parent keeps its end of the slave open while mivo runs, so that the
    # master never reports a hang-up; reads from it do not block.
    os.set_blocking(master, False)
    os.close(err_write)
    deadline = time.time() + TIMEOUT
    err = b""
    out = b""
    while time.time() < deadline:
        ready, _, _ = select.select([err_read, master], [], [], 0.05)
        if master in ready:
            try:
                out += os.read(master, 4096)
            except OSError:
                pass
        if err_read in ready:
            chunk = os.read(err_read, 4096)
            if not chunk:
                break
            err += chunk
        if typed is not None and BANNER in err:
            time.sleep(0.2)
            os.write(master, typed)
            typed = None
        if interrupt_after is not None and interrupt_after in err:
            time.sleep(0.2)
            os.kill(pid, signal.SIGINT)
            interrupt_after = None
    else:
        os.kill(pid, signal.SIGKILL)
    out += drain(master, time.time() + 0.2)
    _, status = os.waitpid(pid, 0)
    os.close(slave)
    os.close(master)
    os.close(err_read)
    rc = os.waitstatus_to_exitcode(status)
    return rc, err, out


def run_piped(mivo, words, cwd, stdout=subprocess.PIPE):
    done = subprocess.run([mivo] + words, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stderr, done.stdout


def case_named_output(mivo, tmp):
    print("prog -m at the terminal writes prog.ASM")
    write(os.path.join(tmp, "prog.C"), PROGRAM_A)
    rc, err, out = run_at_terminal(mivo, ["prog", "-m"], tmp)
    check(rc == 0, "status %d" % rc)
    check(err == BANNER + b"first() { x = 1; }\n", "stderr %r" % err)
    check(out == b"", "nothing on the terminal: %r" % out[:80])
    expected = run_piped(mivo, ["prog.C"], tmp)[2]
    check(os.path.exists(os.path.join(tmp, "prog.ASM")), "prog.ASM made")
    if os.path.exists(os.path.join(tmp, "prog.ASM")):
        asm = read(os.path.join(tmp, "prog.ASM"))
        check(asm == expected, "prog.ASM holds the assembly")
        check(asm.endswith(b"END\r\n") and b"_first" in asm, "complete assembly with CR LF")


def case_names(mivo, tmp):
    print("output names from the first input's name")
    os.mkdir(os.path.join(tmp, "sub"))
    os.mkdir(os.path.join(tmp, "run"))
    cases = [
        # (cwd below tmp, input file to create, word, expected output below tmp)
        ("", "abcdefghijklm.c", "abcdefghijklm.c", "abcdefghij.ASM"),
        ("", "abcdefghijklm.C", "abcdefghijklm", "abcdefghij.ASM"),
        ("", "..\\x.c", "..\\x.c", ".ASM"),
        ("run", "x.c", "../x.c", "run/.ASM"),
        ("", "sub/prog.c", "sub/prog.c", "sub/prog.ASM"),
        ("", "short.c", "short.c", "short.ASM"),
    ]
    for cwd, source, word, output in cases:
        write(os.path.join(tmp, source), PROGRAM_A)
        rc, err, _ = run_at_terminal(mivo, [word], os.path.join(tmp, cwd))
        path = os.path.join(tmp, output)
        check(rc == 0 and err == BANNER, "%s: status %d, stderr %r" % (word, rc, err))
        check(os.path.exists(path) and read(path).endswith(b"END\r\n"),
              "%s gives %s" % (word, output))
        if os.path.exists(path):
            os.remove(path)


def case_two_inputs(mivo, tmp):
    print("a.c b.c at the terminal: one program into a.ASM")
    write(os.path.join(tmp, "a.c"), PROGRAM_A)
    write(os.path.join(tmp, "b.c"), PROGRAM_B)
    write(os.path.join(tmp, "ab.c"), PROGRAM_A + PROGRAM_B)
    rc, err, _ = run_at_terminal(mivo, ["a.c", "b.c"], tmp)
    check(rc == 0 and err == BANNER, "status %d, stderr %r" % (rc, err))
    check(not os.path.exists(os.path.join(tmp, "b.ASM")), "no b.ASM")
    expected = run_piped(mivo, ["ab.c"], tmp)[2]
    check(os.path.exists(os.path.join(tmp, "a.ASM")) and read(os.path.join(tmp, "a.ASM")) ==
          expected, "a.ASM holds both files as one program")


def case_redirected(mivo, tmp):
    print("redirected standard output: no .ASM file")
    write(os.path.join(tmp, "r.c"), PROGRAM_A)
    rc, err, out = run_piped(mivo, ["r.c"], tmp)
    check(rc == 0 and err == BANNER, "status %d" % rc)
    check(out.endswith(b"END\r\n"), "assembly on standard output")
    with open(os.path.join(tmp, "redirect.txt"), "wb") as f:
        rc, _, _ = run_piped(mivo, ["r.c"], tmp, stdout=f)
    check(rc == 0 and read(os.path.join(tmp, "redirect.txt")) == out, "assembly in the file")
    check(sorted(os.listdir(tmp)) == ["r.c", "redirect.txt"], "no other file: %r" %
          sorted(os.listdir(tmp)))


def case_refused_outputs(mivo, tmp):
    print("an output that would overwrite an input is refused")
    source = b"int kept;\n"
    write(os.path.join(tmp, "X.ASM"), source)
    rc, err, _ = run_at_terminal(mivo, ["X.ASM"], tmp)
    check(rc == 7, "X.ASM: status %d" % rc)
    check(err == BANNER + b"open error on X.ASM\nExit Code: 7\n", "X.ASM: stderr %r" % err)
    check(read(os.path.join(tmp, "X.ASM")) == source, "X.ASM left as it was")

    write(os.path.join(tmp, "a.c"), PROGRAM_A)
    rc, err, _ = run_at_terminal(mivo, ["a.c", "a.ASM"], tmp)
    check(rc == 7, "a.c a.ASM: status %d" % rc)
    check(err == BANNER + b"open error on a.ASM\nExit Code: 7\n", "a.c a.ASM: stderr %r" % err)

    with open(os.path.join(tmp, "a.c"), "ab") as f:
        rc, err, _ = run_piped(mivo, ["a.c"], tmp, stdout=f)
    check(rc == 7, "a.c >> a.c: status %d" % rc)
    check(err == BANNER + b"open error on a.c\nExit Code: 7\n", "a.c >> a.c: stderr %r" % err)
    check(read(os.path.join(tmp, "a.c")) == PROGRAM_A, "a.c left as it was")


def case_interrupt_while_reading(mivo, tmp):
    print("Ctrl-C while mivo waits for standard input")
    proc = subprocess.Popen([mivo], cwd=tmp, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdin.write(b"int x;\n")
    proc.stdin.flush()
    err = b""
    deadline = time.time() + TIMEOUT
    while BANNER not in err and time.time() < deadline:
        ready, _, _ = select.select([proc.stderr], [], [], 0.05)
        if ready:
            err += os.read(proc.stderr.fileno(), 4096)
    time.sleep(0.2)
    proc.send_signal(signal.SIGINT)
    # Standard input stays open: only the interrupted read can end the run.
    try:
        proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    out = proc.stdout.read()
    err += proc.stderr.read()
    check(proc.returncode == 2, "status %d" % proc.returncode)
    check(err == BANNER + b"Exit Code: 2\n", "stderr %r" % err)
    # The first line was compiled before the read that was interrupted: the
    # head of the assembly and the variable's definition reach the output.
    check(out.startswith(b"CODE SEGMENT PUBLIC\r\n") and b"_x DW 1 DUP(0)\r\n" in out,
          "output so far kept: %r" % out[:40])
    proc.stdin.close()


def case_pause(mivo, tmp):
    print("-p waits for a line typed at the terminal; Ctrl-C there stops")
    write(os.path.join(tmp, "bad.c"), b"int 5;\nint ok;\n")
    rc, err, _ = run_at_terminal(mivo, ["bad.c", "-p"], tmp, controlling=True, typed=b"\n")
    check(rc == 0, "with Enter typed: status %d" % rc)
    check(err.startswith(BANNER) and b"****" in err, "diagnostic shown: %r" % err)
    check(os.path.exists(os.path.join(tmp, "bad.ASM")) and
          read(os.path.join(tmp, "bad.ASM")).endswith(b"END\r\n"), "bad.ASM complete")

    rc, err, _ = run_at_terminal(mivo, ["bad.c", "-p"], tmp, controlling=True,
                                 interrupt_after=b"****")
    check(rc == 2, "Ctrl-C in the pause: status %d" % rc)
    check(err.endswith(b"Exit Code: 2\n"), "Ctrl-C in the pause: stderr %r" % err)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    mivo = os.path.abspath(sys.argv[1])
    cases = [case_named_output, case_names, case_two_inputs, case_redirected,
             case_refused_outputs, case_interrupt_while_reading, case_pause]
    for case in cases:
        with tempfile.TemporaryDirectory(prefix="mivo_console_") as tmp:
            case(mivo, tmp)
    print("%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
