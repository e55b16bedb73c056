"""Running a DOS program under DOSBox.

Headless (the default), DOSBox runs with SDL's dummy video and audio drivers: no window and
nothing painted on the terminal. The current directory is drive C: and the current drive,
so the program finds the files named on its command line; the program alone is on drive D:,
read only. The starter ERRTO.COM (errto.nasm) runs it from a drive of its own, E:, with its
standard input (a file) and its standard output (a file that is followed while DOSBox runs
and copied to our standard output as it grows); its standard error goes to a file too
(COMMAND.COM cannot redirect handle 2) and comes to our standard error, and the starter
makes DOSBox write out both files after each write of the program, so that they grow as it
runs. Before the program starts, the starter unmounts E: and puts DOSBox in its secure
mode, so that the program cannot mount host folders; at its end it writes how the program
ended into a file it kept open; DOSBox then exits. With window=True DOSBox opens its
window, the program uses the keyboard and the screen, and the window waits for a key when
the program has ended. At a terminal (interactive=True) the program's standard input is the
console instead and the keys typed reach it through a file the starter reads (terminal.py);
for --screen and --screenshot the starter writes the final screen into a file (screen.py).
Both files are in the starter's folder, opened by it before its drive goes.

DOSBox reads its settings as bytes and hands the names in them to the host as they stand:
the start-up lines hold the private folder's name (TMPDIR's) and the program's arguments
in the bytes the host gives, and refuse what a line of them cannot hold.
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

from . import confine, lifetime, screen as screens, terminal
from .errors import BuildError
from .process import missing_tool, run

STARTER = Path(__file__).resolve().parent / "errto.nasm"

TIMEOUT_STATUS = 124
POLL_SECONDS = 0.01
TAIL_LIMIT = 125  # bytes of a DOS command tail past the blank that begins it

# The private folder: C is a symbolic link to the current directory (so that its name, in
# whatever encoding, never enters DOSBox's settings), P holds the program (drive D:, read
# only), IO the starter, the status file and the files of the standard handles (drive E:,
# which the starter unmounts before the program starts). ERR_FILE: the program's standard
# error, as the starter names it; KEY_FILE: the keys typed at the terminal, which the starter
# reads; SCREEN_FILE: the final screen, which it writes. The starter opens both before it
# unmounts the drive, as handles of its own that the program does not inherit.
STAGE_DRIVE = "E"
ERR_FILE = STAGE_DRIVE + ":\\E"
KEY_FILE = STAGE_DRIVE + ":\\K"
SCREEN_FILE = STAGE_DRIVE + ":\\S"

DOSBOX_CONF = b"""[sdl]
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
"""

# The names DOS takes for a device whatever the extension or folder: a program on drive D:
# under one of them could not be started.
DEVICE_NAMES = {"CON", "NUL", "PRN", "AUX", "CLOCK$", "CONFIG$", "EMMXXXX0", "XMSXXXX0"} | \
    {f"{d}{k}" for d in ("COM", "LPT") for k in range(1, 10)}

# What the codes an EXEC fails with mean.
EXEC_ERRORS = {2: "no such file", 5: "access denied", 8: "not enough memory",
               11: "not a valid program"}


class ArgumentError(BuildError):
    """A program's argument DOS cannot be handed: a usage error."""
    status = 2


def dos_name(path):
    """The program's name on drive D:: its own when it is a DOS 8.3 name that is no device's,
    else PROG."""
    stem, ext = os.path.splitext(os.path.basename(path))
    if re.fullmatch(r"[A-Za-z0-9_$~!#&@^-]{1,8}", stem) and stem.upper() not in DEVICE_NAMES:
        return stem.upper() + ext.upper()
    return "PROG" + ext.upper()


def unsafe_character(data):
    """The first byte of data that a line of DOSBox's settings or of a batch file cannot hold
    as it stands (a control character: a newline would start a line of its own), else None."""
    return next((b for b in data if b < 0x20 or b == 0x7F), None)


def command_tail(args):
    """The program's arguments as one DOS command line, as a line of the batch file must hold
    it: their bytes as the host has them (UTF-8 stays UTF-8), % doubled."""
    words = [os.fsencode(word) for word in args]
    for arg, word in zip(args, words):
        shown = ascii(arg)
        if not word or any(c in word for c in b' \t"'):
            raise ArgumentError(f"a DOS program's argument cannot be empty or hold blanks or "
                                f"quotes: {shown}")
        if any(c in word for c in b"<>|"):
            raise ArgumentError(f"a DOS program's argument cannot hold < > or |: {shown}")
        bad = unsafe_character(word)
        if bad is not None:
            raise ArgumentError(f"a DOS program's argument cannot hold control characters "
                                f"(here {bad:#04x}): {shown}")
    tail = b" ".join(words)
    if len(tail) > TAIL_LIMIT:
        raise ArgumentError(f"the arguments take {len(tail)} bytes; DOS takes at most "
                            f"{TAIL_LIMIT}")
    return tail.replace(b"%", b"%%")


def stage_path(stage):
    """The private folder as it goes into DOSBox's settings; refused when a line of them
    cannot hold its name."""
    data = os.fsencode(stage)
    bad = unsafe_character(data)
    if b'"' in data or bad is not None:
        what = "a quote" if bad is None else f"a control character ({bad:#04x})"
        raise BuildError(f"DOSBox cannot be handed the temporary folder {ascii(stage)[1:-1]}: "
                         f"its name holds {what} (TMPDIR names where it is made)")
    return data.replace(b"%", b"%%")  # the start-up lines are a batch file


def autoexec(stage, name, tail, window, interactive=False):
    """DOSBox's start-up lines: the drives, then the starter, which runs the program
    (interactive: with the console for its standard input, the keys typed)."""
    folder = stage_path(stage)
    starter = f"{STAGE_DRIVE}:\\ERRTO.COM".encode() + (b" " + tail if tail else b"")
    lines = [b'mount c "' + folder + b'/C"',
             b'mount d "' + folder + b'/P" -t cdrom',
             f"mount {STAGE_DRIVE} ".encode() + b'"' + folder + b'/IO"',
             b"c:"]
    if window:
        lines += [starter, b"echo.", b"echo The program has ended.", b"pause"]
    else:
        io = STAGE_DRIVE.encode() + b":\\"
        stdin_file = b"" if interactive else b" <" + io + b"IN.TXT"
        lines.append(starter + stdin_file + b" >" + io + b"OUT.TXT")
    lines.append(b"exit")
    return b"".join(line + b"\n" for line in lines)


def read_status(path):
    """What the starter's status file says: ("ended", status), ("refused", DOS error code),
    ("unsafe", None), or None when the program has not ended (or never started)."""
    try:
        with open(path, "rb") as f:
            text = f.read().strip()
    except FileNotFoundError:
        return None
    if text.isdigit():
        return "ended", int(text)
    if text[:1] == b"X" and text[1:].isdigit():
        return "refused", int(text[1:])
    if text == b"S":
        return "unsafe", None
    return None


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


def show_screen(io, screen, screenshot, stdout):
    """--screen and --screenshot after the program has ended: the text screen printed after
    the program's output (on a line of its own), the picture written. io: the starter's
    folder, which holds the screen's file and the program's output."""
    try:
        with open(os.path.join(io, "S"), "rb") as f:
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
                with open(os.path.join(io, "OUT.TXT"), "rb") as f:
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
    stage = lifetime.scratch("dosbox")
    try:
        conf_text = DOSBOX_CONF + autoexec(stage, name, tail, window, interactive)
        io = os.path.join(stage, "IO")
        for folder in ("P", "IO"):
            os.mkdir(os.path.join(stage, folder))
        os.symlink(os.getcwd(), os.path.join(stage, "C"))
        shutil.copyfile(program, os.path.join(stage, "P", name))
        with open(os.path.join(io, "IN.TXT"), "wb") as f:
            f.write(stdin_data or b"")
        defines = [f"-DPROGRAM='D:\\{name}'", f"-DSTAGE='{STAGE_DRIVE}'"]
        if not window:
            defines += [f"-DERRFILE='{ERR_FILE}'"] + starter_defines(interactive,
                                                                     screen or screenshot)
        run(["nasm", "-f", "bin"] + defines + ["-o", os.path.join(io, "ERRTO.COM"), STARTER],
            "nasm (the starter)")
        command = f"D:\\{name}" + "".join(f" {a}" for a in args)
        env = dict(os.environ, HOME=stage)  # DOSBox writes its own settings under HOME
        if not window:
            env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        if log:
            log(f"dosbox: {command}" + ("" if window else " >stdout" if interactive
                                        else " <stdin >stdout"))
        followers = [Follower(os.path.join(io, "OUT.TXT"), stdout, "output",
                              "standard output"),
                     Follower(os.path.join(io, "E"), stderr, "standard error",
                              "standard error")]
        deadline = None if timeout is None else (started or time.monotonic()) + timeout
        errors_path = os.path.join(stage, "dosbox.err")
        rc_path = os.path.join(io, "RC")
        with keyboard(interactive and not window, io) as keys:
            pumps = followers + keys
            status = session(stage, conf_text, env, pumps, deadline, errors_path, True)
            if status is None and not os.path.exists(os.path.join(io, "OUT.TXT")) and \
                    not os.path.exists(rc_path):
                # The program never started: this DOSBox took the early signal otherwise.
                if log:
                    log("dosbox: again, with its start-up screen")
                status = session(stage, conf_text, env, pumps, deadline, errors_path, False)
        end = read_status(rc_path)
        if status == TIMEOUT_STATUS and end is None:
            # (With a window, a program that has ended waits only for its key.)
            sys.stderr.write(f"mivo-dos: {os.path.basename(program)} did not end within "
                             f"{timeout:g} seconds and was stopped\n")
            return TIMEOUT_STATUS
        if end is None:
            with open(errors_path, "rb") as f:
                text = f.read().decode("latin-1").strip()
            raise BuildError("DOSBox ended without running the program to its end"
                             + (f":\n{text}" if text else ""))
        how, code = end
        if how == "refused":
            reason = EXEC_ERRORS.get(code, f"DOS error {code}")
            if os.path.getsize(program) == 0:
                reason += " (the file is empty)"
            elif name.endswith(".EXE") and code in (8, 11):
                reason += " (is its header damaged?)"
            raise BuildError(f"DOS refused to start {os.path.basename(program)}: {reason}")
        if how == "unsafe":
            raise BuildError("DOSBox could not be shut in (its own drive stayed mounted or "
                             "its secure mode was not taken): the program was not started")
        if not window and (screen or screenshot):
            show_screen(io, screen, screenshot, stdout)
        return code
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
            os.write(fd, text)
        except BrokenPipeError:  # DOSBox ended at the signal before it read them
            return False
    finally:
        os.close(fd)
    return True


LINKS_FOLLOWED = 256  # symbolic links at the top of the current directory, at most


def confined_to(stage):
    """The confinement of a DOSBox run (mivodos/confine.py): it reads and writes beneath the
    current directory (drive C:), what the symbolic links at its top name (the user put them
    there to be followed) and the run's folder, and reads the X authority file of a window;
    None where the kernel cannot confine."""
    cwd = os.getcwd()
    given = [os.path.realpath(cwd), os.path.realpath(stage)]
    try:
        with os.scandir(cwd) as entries:
            links = [e.path for e in entries if e.is_symlink()][:LINKS_FOLLOWED]
    except OSError:
        links = []
    given += [os.path.realpath(p) for p in links if os.path.exists(p)]
    read_only = [os.environ["XAUTHORITY"]] if os.environ.get("XAUTHORITY") else []
    program = shutil.which("dosbox")
    if program:  # a DOSBox installed outside the system's folders, with what lies beside it
        read_only.append(os.path.dirname(os.path.realpath(program)))
    return confine.confiner(given, read_only)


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
        with open(conf, "wb") as f:
            f.write(conf_text)
    proc = None
    timed_out = False
    try:
        # A stop signal waits until DOSBox is started and known, so that it is stopped; the
        # child takes the signals again (bound_to_us) before DOSBox runs.
        preexec = lifetime.bound_to_us(confined_to(stage))
        with open(errors_path, "wb") as errors, lifetime.signals_held():
            proc = subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"], cwd=stage,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=errors, env=env, start_new_session=True,
                                    preexec_fn=preexec)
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
        if proc is not None:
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
