#!/usr/bin/env python3
"""mivo and ticksub as processes: output naming at a terminal, refused
outputs, closed standard descriptors, Ctrl-C and the other stop signals, a
file-size limit, and the pause.

The standard output of mivo is a pseudo-terminal in the terminal cases, so
that it writes its assembly to a ".ASM" file named after the first input.
Each case runs in a fresh temporary directory.
Usage: driver_console.py PATH_TO_MIVO PATH_TO_TICKSUB
"""

import os
import pty
import resource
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


def run_at_terminal(mivo, words, cwd, controlling=False, typed=None, interrupt_after=None,
                    closed=()):
    """Runs mivo with its standard output on a pty; returns (rc, stderr, pty output).

    controlling: mivo gets the pty as its controlling terminal (for /dev/tty).
    typed: bytes written to the terminal once the banner has appeared.
    interrupt_after: a bytes marker in stderr after which SIGINT is sent.
    closed: standard descriptors closed when mivo starts.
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
            for fd in closed:
                os.close(fd)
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


def run_piped(mivo, words, cwd, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, closed=(),
              file_size=None, data=None):
    """Runs mivo (or ticksub) with the streams given; returns (rc, stderr, stdout).

    closed: standard descriptors closed when the program starts.
    file_size: a limit in bytes on the size of the files it writes.
    """
    def prepare():
        for fd in closed:
            os.close(fd)
        if file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, resource.RLIM_INFINITY))
    streams = {"input": data} if data is not None else {"stdin": stdin}
    done = subprocess.run([mivo] + words, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=TIMEOUT, preexec_fn=prepare, **streams)
    return done.returncode, done.stderr, done.stdout


def long_program(functions):
    """A program whose assembly runs to several output buffers."""
    return b"".join(b"f%d(a) int a; { return a + %d; }\n" % (i, i) for i in range(functions))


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

    # Standard input is an input too.
    with open(os.path.join(tmp, "a.c"), "rb") as source, \
            open(os.path.join(tmp, "a.c"), "ab") as output:
        rc, err, _ = run_piped(mivo, [], tmp, stdout=output, stdin=source)
    check(rc == 7, "< a.c >> a.c: status %d" % rc)
    check(err == BANNER + b"open error on standard input\nExit Code: 7\n",
          "< a.c >> a.c: stderr %r" % err)
    check(read(os.path.join(tmp, "a.c")) == PROGRAM_A, "< a.c >> a.c: a.c left as it was")


def case_closed_descriptors(mivo, ticksub, tmp):
    print("closed standard descriptors: no file takes their place")
    write(os.path.join(tmp, "a.c"), PROGRAM_A)
    rc, err, _ = run_piped(mivo, ["a.c"], tmp, closed=(1,))
    check(rc == 7, "a.c >&-: status %d" % rc)
    check(err == BANNER + b"write error on standard output\nExit Code: 7\n",
          "a.c >&-: stderr %r" % err)

    rc, err, _ = run_piped(mivo, [], tmp, stdout=subprocess.DEVNULL, closed=(0,))
    check(rc == 7, "<&-: status %d" % rc)
    check(err == BANNER + b"read error on standard input\nExit Code: 7\n",
          "<&-: stderr %r" % err)

    # At the terminal the output is e.ASM; it must not become standard error.
    rc, err, _ = run_at_terminal(mivo, ["a.c"], tmp, closed=(0, 2))
    expected = run_piped(mivo, ["a.c"], tmp)[2]
    check(rc == 0, "a.c <&- 2>&- at the terminal: status %d" % rc)
    check(err == b"", "nothing reaches the closed standard error: %r" % err)
    asm = os.path.join(tmp, "a.ASM")
    check(os.path.exists(asm) and read(asm) == expected, "a.ASM holds the assembly only")

    for closed, data in (((1,), b"a;b\n"), ((0,), None)):
        rc, _, _ = run_piped(ticksub, [], tmp, closed=closed, data=data)
        check(rc == 1, "ticksub with descriptor %d closed: status %d" % (closed[0], rc))


def case_file_size_limit(mivo, ticksub, tmp):
    print("a file-size limit is a write error, not a signal")
    write(os.path.join(tmp, "long.c"), long_program(400))
    with open(os.path.join(tmp, "out.asm"), "wb") as f:
        rc, err, _ = run_piped(mivo, ["long.c"], tmp, stdout=f, file_size=4096)
    check(rc == 7, "mivo: status %d" % rc)
    check(err == BANNER + b"write error on standard output\nExit Code: 7\n",
          "mivo: stderr %r" % err)
    with open(os.path.join(tmp, "out.txt"), "wb") as f:
        rc, _, _ = run_piped(ticksub, [], tmp, stdout=f, file_size=4096, data=b"a;" * 10000)
    check(rc == 1, "ticksub: status %d" % rc)


def stop_while_reading(program, stop, tmp, out_file):
    """Starts program (a list of words) on a standard input that stays open,
    gives it the first text, sends the signal once it waits for more, and
    returns (rc, stderr); standard output goes to out_file."""
    first, marker = stop[1], stop[2]
    proc = subprocess.Popen(program, cwd=tmp, stdin=subprocess.PIPE, stdout=out_file,
                            stderr=subprocess.PIPE)
    proc.stdin.write(first)
    proc.stdin.flush()
    err = b""
    deadline = time.time() + TIMEOUT
    while marker not in err and time.time() < deadline:
        ready, _, _ = select.select([proc.stderr], [], [], 0.05)
        if ready:
            err += os.read(proc.stderr.fileno(), 4096)
    time.sleep(0.3)
    proc.send_signal(stop[0])
    # Standard input stays open: only the interrupted read can end the run.
    try:
        proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    err += proc.stderr.read()
    proc.stdin.close()
    return proc.returncode, err


def case_stop_signals(mivo, ticksub, tmp):
    print("Ctrl-C, SIGTERM and SIGHUP while waiting for standard input")
    # Several output buffers' worth of assembly is generated before the wait:
    # all of it must reach the output, up to the last complete line.
    text = b"int x;\n" + long_program(150)
    full = run_piped(mivo, [], tmp, data=text)[2]
    out_path = os.path.join(tmp, "out.asm")
    for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(signo).name
        with open(out_path, "wb") as out_file:
            rc, err = stop_while_reading([mivo], (signo, text, BANNER), tmp, out_file)
        out = read(out_path)
        check(rc == 2, "%s: status %d" % (name, rc))
        check(err == BANNER + b"Exit Code: 2\n", "%s: stderr %r" % (name, err[-300:]))
        check(len(out) > 8192 and full.startswith(out) and out.endswith(b"\r\n") and
              b"_f149:" in out, "%s: all the output generated so far kept (%d bytes)" %
              (name, len(out)))

    # ticksub: everything it has read is written before it ends, status 1.
    text = b"a;b\n" * 5000
    for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(signo).name
        with open(out_path, "wb") as out_file:
            # ticksub says nothing: wait a moment instead of for a marker.
            rc, _ = stop_while_reading([ticksub], (signo, text, b""), tmp, out_file)
        check(rc == 1, "ticksub %s: status %d" % (name, rc))
        check(read(out_path) == text.replace(b";", b"'"),
              "ticksub %s: the copy so far is complete" % name)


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
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    mivo = os.path.abspath(sys.argv[1])
    ticksub = os.path.abspath(sys.argv[2])
    cases = [case_named_output, case_names, case_two_inputs, case_redirected,
             case_refused_outputs, case_pause]
    both = [case_closed_descriptors, case_file_size_limit, case_stop_signals]
    for case in cases + both:
        with tempfile.TemporaryDirectory(prefix="mivo_console_") as tmp:
            if case in both:
                case(mivo, ticksub, tmp)
            else:
                case(mivo, tmp)
    print("%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
