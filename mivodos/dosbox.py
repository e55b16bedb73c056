"""Running a DOS program under DOSBox.

Headless (the default), DOSBox runs with SDL's dummy video and audio drivers: no window and
nothing painted on the terminal. The current directory is drive C: and the current drive,
so the program finds the files named on its command line; a private folder is drive D:
with the program, its standard input (a file) and its standard output (a file that is
followed while DOSBox runs and copied to our standard output as it grows). The program's
standard error goes to a file too, through the starter ERRTO.COM (errto.nasm: COMMAND.COM
cannot redirect handle 2), and comes to our standard error; the starter also makes DOSBox
write out both files after each write of the program, so that they grow as it runs. A
batch file runs the program and writes its exit status (IF ERRORLEVEL) into a file; DOSBox
then exits. With window=True DOSBox opens its window, the program uses the keyboard and
the screen, and the window waits for a key when the program has ended.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time
from contextlib import contextmanager
from pathlib import Path

from . import lifetime, screen as screens, terminal
from .errors import BuildError
from .process import missing_tool, run

STARTER = Path(__file__).resolve().parent / "errto.nasm"
ERR_FILE = "D:\\E"  # the program's standard error, as the starter names it
KEY_FILE = "D:\\K"  # the keys typed at the terminal, as the starter reads them
SCREEN_FILE = "D:\\S"  # the final screen, as the starter writes it

TIMEOUT_STATUS = 124
POLL_SECONDS = 0.01
TAIL_LIMIT = 126  # characters of a DOS command tail

DOSBOX_CONF = """[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{cwd}"
mount d "{stage}"
c:
call D:\\RUN.BAT
exit
"""


def rc_batch():
    """RC.BAT FILE writes the current ERRORLEVEL (0-255) into FILE. DOSBox creates the target
    of every redirection on a line even when its IF is false, so the chain jumps to a single
    ECHO instead of echoing under each IF."""
    lines = ["@ECHO OFF"]
    lines += [f"IF ERRORLEVEL {k} GOTO E{k}" for k in range(255, 0, -1)]
    lines.append("GOTO E0")
    for k in range(255, -1, -1):
        lines += [f":E{k}", f"ECHO {k} >%1", "GOTO END"]
    lines.append(":END")
    return "\r\n".join(lines) + "\r\n"


def dos_name(path):
    """The program's name on drive D:: its own when it is a DOS 8.3 name, else PROG."""
    stem, ext = os.path.splitext(os.path.basename(path))
    if re.fullmatch(r"[A-Za-z0-9_$~!#&@^-]{1,8}", stem):
        return stem.upper() + ext.upper()
    return "PROG" + ext.upper()


def command_tail(args):
    """The program's arguments as one DOS command line, as a batch file must hold it."""
    tail = " ".join(args)
    for word in args:
        if not word or any(c in word for c in ' \t"'):
            raise BuildError(f"a DOS program's argument cannot be empty or hold blanks or "
                             f"quotes: {word!r}")
        if any(c in word for c in "<>|"):
            raise BuildError(f"a DOS program's argument cannot hold < > or |: {word!r}")
    if len(tail) > TAIL_LIMIT:
        raise BuildError(f"the arguments are {len(tail)} characters long; DOS takes at most "
                         f"{TAIL_LIMIT}")
    return tail.replace("%", "%%")


class Follower:
    """Copies a growing file to a binary stream."""

    def __init__(self, path, stream, what, stream_name):
        self.path = path
        self.stream = stream
        self.what = what  # the program's stream, and ours, for the message when ours fails
        self.stream_name = stream_name
        self.position = 0

    def pump(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.position)
                data = f.read()
        except FileNotFoundError:
            return
        if data:
            self.position += len(data)
            try:
                self.stream.write(data)
                self.stream.flush()
            except BrokenPipeError:
                raise
            except OSError as err:  # a full disk, a file size limit, a closed descriptor
                raise BuildError(f"cannot write the program's {self.what}: "
                                 f"{lifetime.describe(err, self.stream_name)}")


def stop(proc):
    """Ends DOSBox and everything it started: politely first, so that it writes out what the
    program wrote, then by force. A stop signal meanwhile waits until it is done."""
    with lifetime.signals_held():
        if proc.poll() is not None:
            return
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=1)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        except ProcessLookupError:
            pass


def starter_defines(interactive, screen_wanted):
    """The starter's options: the keyboard fed from the terminal, the final screen kept."""
    defines = []
    if interactive:
        defines.append(f"-DKEYFILE='{KEY_FILE}'")
    if screen_wanted:
        defines.append(f"-DSCREENFILE='{SCREEN_FILE}'")
    return defines


def show_screen(stage, screen, screenshot, stdout):
    """--screen and --screenshot after the program has ended: the text screen printed after
    the program's output (on a line of its own), the picture written."""
    try:
        with open(os.path.join(stage, "S"), "rb") as f:
            shot = screens.Screen(f.read())
    except FileNotFoundError:
        raise BuildError("the program's screen could not be read (it did not end)")
    if screen:
        if not shot.is_text:
            sys.stderr.write(f"mivo-dos: the program ended in video mode {shot.mode_name()}, "
                             "not a text mode: no text screen to print (--screenshot draws "
                             "it)\n")
        else:
            text = "\n".join(screens.text_lines(shot, screen == "attr")) + "\n"
            try:
                with open(os.path.join(stage, "OUT.TXT"), "rb") as f:
                    f.seek(-1, os.SEEK_END)
                    if f.read(1) != b"\n":
                        text = "\n" + text
            except OSError:  # no output, or none at all
                pass
            stdout.write(text.encode("utf-8"))
            stdout.flush()
    if screenshot:
        screens.write_screenshot(shot, screenshot)


def run_program(program, args, stdin_data, timeout, window=False, log=None, stdout=None,
                started=None, interactive=False, screen=None, screenshot=None):
    """Runs program (a .COM or .EXE file) with args under DOSBox and returns its exit status,
    or TIMEOUT_STATUS when it was stopped after timeout seconds (None: no limit), counted
    from started (time.monotonic(); default: now). stdin_data: the bytes of its standard
    input (None: an empty one). interactive: the keys typed at the terminal (our standard
    input) are the program's keyboard and its standard input (terminal.py). screen ("text"
    or "attr") and screenshot (a PNG file's name): the final screen printed after the
    program's output, drawn into that file."""
    if shutil.which("dosbox") is None:
        raise missing_tool("dosbox")
    if window and not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        raise BuildError("--window needs a display (DISPLAY is not set); without --window "
                         "the program runs headless")
    stdout = stdout or sys.stdout.buffer
    stderr = sys.stderr.buffer
    name = dos_name(program)
    tail = command_tail(args)
    cwd = os.getcwd()
    if '"' in cwd:
        raise BuildError(f"DOSBox cannot mount a folder whose name holds a quote: {cwd}")
    stage = lifetime.scratch("dosbox")
    try:
        shutil.copyfile(program, os.path.join(stage, name))
        with open(os.path.join(stage, "IN.TXT"), "wb") as f:
            f.write(stdin_data or b"")
        with open(os.path.join(stage, "RC.BAT"), "w", newline="") as f:
            f.write(rc_batch())
        command = f"D:\\{name}" + (f" {tail}" if tail else "")
        if window:
            batch = ["@ECHO OFF", command, "CALL D:\\RC.BAT D:\\RC.TXT", "ECHO.",
                     "ECHO The program has ended.", "PAUSE"]
        else:
            run(["nasm", "-f", "bin", f"-DERRFILE='{ERR_FILE}'", f"-DPROGRAM='D:\\{name}'"] +
                starter_defines(interactive, screen or screenshot) +
                ["-o", os.path.join(stage, "ERRTO.COM"), STARTER], "nasm (the starter)")
            stdin_file = "" if interactive else " <D:\\IN.TXT"
            batch = ["@ECHO OFF",
                     f"D:\\ERRTO.COM{' ' + tail if tail else ''}{stdin_file} >D:\\OUT.TXT",
                     "CALL D:\\RC.BAT D:\\RC.TXT"]
        with open(os.path.join(stage, "RUN.BAT"), "w", newline="") as f:
            f.write("\r\n".join(batch) + "\r\n")
        conf_text = DOSBOX_CONF.format(cwd=cwd, stage=stage)
        env = dict(os.environ, HOME=stage)  # DOSBox writes its own settings under HOME
        if not window:
            env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        if log:
            log(f"dosbox: {command}" + ("" if window else " <stdin >stdout"))
        followers = [Follower(os.path.join(stage, "OUT.TXT"), stdout, "output",
                              "standard output"),
                     Follower(os.path.join(stage, "E"), stderr, "standard error",
                              "standard error")]
        deadline = None if timeout is None else (started or time.monotonic()) + timeout
        errors_path = os.path.join(stage, "dosbox.err")
        with keyboard(interactive and not window, stage) as keys:
            pumps = followers + keys
            status = session(stage, conf_text, env, pumps, deadline, errors_path, True)
            if status is None and not os.path.exists(os.path.join(stage, "OUT.TXT")) and \
                    not os.path.exists(os.path.join(stage, "RC.TXT")):
                # The program never started: this DOSBox took the early signal otherwise.
                if log:
                    log("dosbox: again, with its start-up screen")
                status = session(stage, conf_text, env, pumps, deadline, errors_path, False)
        rc_path = os.path.join(stage, "RC.TXT")
        if status == TIMEOUT_STATUS and not os.path.exists(rc_path):
            # (With a window, a program that has ended waits only for its key.)
            sys.stderr.write(f"mivo-dos: {os.path.basename(program)} did not end within "
                             f"{timeout:g} seconds and was stopped\n")
            return TIMEOUT_STATUS
        try:
            with open(rc_path, "rb") as f:
                rc = int(f.read().split()[0])
            if not window and (screen or screenshot):
                show_screen(stage, screen, screenshot, stdout)
            return rc
        except (FileNotFoundError, IndexError, ValueError):
            with open(errors_path, "rb") as f:
                text = f.read().decode("latin-1").strip()
            raise BuildError("DOSBox ended without running the program to its end"
                             + (f":\n{text}" if text else ""))
    finally:
        shutil.rmtree(stage, ignore_errors=True)


@contextmanager
def keyboard(wanted, stage):
    """The terminal (our standard input) as the program's keyboard while DOSBox runs, when
    wanted: a list with the terminal.Keyboard to pump, else an empty one."""
    if not wanted:
        yield []
        return
    keys = terminal.Keyboard(0, os.path.join(stage, "K"))
    with terminal.raw(0):
        yield [keys]


def signal_pending(pid, signum):
    """Whether a signal sent to the process pid has not been delivered yet (None: unknown)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("ShdPnd:"):
                    return bool(int(line.split()[1], 16) & (1 << (signum - 1)))
    except (OSError, ValueError):
        pass
    return None


def hand_over_settings(proc, fifo, text, deadline, interrupt):
    """Writes DOSBox's settings into the named pipe it reads them from; False when DOSBox
    ended (or the time ran out) before it opened the pipe. interrupt: send DOSBox SIGINT
    while it waits for the settings, and give them only once the signal has been taken."""
    while True:
        try:
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError:  # no reader yet
            if proc.poll() is not None or (deadline is not None and time.monotonic() > deadline):
                return False
            time.sleep(0.001)
    try:
        if interrupt:
            try:
                os.kill(proc.pid, signal.SIGINT)
            except ProcessLookupError:
                return False
            give_up = time.monotonic() + 1
            pending = signal_pending(proc.pid, signal.SIGINT)
            while pending and time.monotonic() < give_up:
                time.sleep(0.0005)
                pending = signal_pending(proc.pid, signal.SIGINT)
            if pending is None:  # no /proc to ask: a signal is taken long before this
                time.sleep(0.02)
        os.set_blocking(fd, True)
        try:
            os.write(fd, text.encode("latin-1"))
        except BrokenPipeError:  # DOSBox ended at the signal before it read them
            return False
    finally:
        os.close(fd)
    return True


def session(stage, conf_text, env, followers, deadline, errors_path, skip_splash):
    """One DOSBox start: follows the output files until DOSBox ends; TIMEOUT_STATUS when it
    had to be stopped at the deadline, else None.

    DOSBox shows its logo for 0.6 seconds before it starts the batch file, and ends the
    logo early when SDL reports a quit request, which SDL makes of SIGINT. With skip_splash,
    the settings are handed over through a named pipe: DOSBox has set SDL up when it opens
    it, and gets SIGINT while it waits to read them, outside SDL (SDL's handler takes SDL's
    event lock, so the signal must not come while DOSBox holds it); the settings follow
    once the signal has been taken. The logo then takes the quit request and the program
    runs as usual. A DOSBox without that logo ends at the signal instead, before the
    program has started; run_program then starts it again without skip_splash."""
    conf = os.path.join(stage, "dosbox.conf")
    if os.path.exists(conf):
        os.remove(conf)
    if skip_splash:
        os.mkfifo(conf)
    else:
        with open(conf, "w") as f:
            f.write(conf_text)
    with open(errors_path, "wb") as errors:
        proc = subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"], cwd=stage,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=errors, env=env, start_new_session=True,
                                preexec_fn=lifetime.bound_to_us())
    timed_out = False
    try:
        if skip_splash:
            hand_over_settings(proc, conf, conf_text, deadline, interrupt=True)
        while proc.poll() is None:
            for f in followers:
                f.pump()
            if deadline is not None and time.monotonic() > deadline:
                timed_out = True
                break
            time.sleep(POLL_SECONDS)
    finally:
        stop(proc)
    for f in followers:
        f.pump()
    if proc.returncode == -signal.SIGXFSZ:
        raise file_size_limit(followers)
    return TIMEOUT_STATUS if timed_out else None


def file_size_limit(followers):
    """The error when the kernel stopped DOSBox at the file size limit (ulimit -f): it was
    writing the program's output or standard error when they reached the limit, else a
    file of the program's own."""
    limit = resource.getrlimit(resource.RLIMIT_FSIZE)[0]
    for f in followers:
        if isinstance(f, Follower) and limit != resource.RLIM_INFINITY and f.position >= limit:
            return BuildError(f"cannot write the program's {f.what}: file size limit")
    return BuildError("DOSBox was stopped at the file size limit (ulimit -f) while the "
                      "program wrote a file")
