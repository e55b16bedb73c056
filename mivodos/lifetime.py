"""The lifetime of one mivo-dos: the signals that stop it, its standard descriptors, its
temporary folders and the programs it starts, which are not to outlive it.

The stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) raise Stopped wherever mivo-dos's own
code is (see safe_to_stop), so that on the way out DOSBox is stopped and the temporary
folders are removed; the status is then 128 + the signal's number. All temporary folders
of one mivo-dos lie in one folder of its own, in the system's temporary folder, named
mivo-dos-PID-XXXXXXXX and held with a lock (flock) while it runs. A mivo-dos that was
killed (SIGKILL) leaves that folder behind: the next mivo-dos that makes one removes those
whose process is gone and whose lock is free, and never a folder of a run that still lives."""

import atexit
import ctypes
import errno
import fcntl
import os
import re
import shutil
import signal
import sys
import tempfile
import time
from contextlib import contextmanager

STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
PREFIX = "mivo-dos-"
OWN_FOLDER = re.compile(re.escape(PREFIX) + r"([0-9]+)-[A-Za-z0-9_]+")


class Stopped(BaseException):
    """A stop signal, raised where mivo-dos is at (a BaseException, as KeyboardInterrupt,
    so that no handler of ordinary errors takes it)."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


# Seconds the way out may take after a stop signal: past them mivo-dos ends at once with the
# signal's status, whatever it waits for (a later run removes what is left; DOSBox ends with
# mivo-dos).
WAY_OUT_SECONDS = 10

# Where Stopped may be raised. Python runs a signal's handler between two steps of whatever
# code runs then: in the standard library's that can leave a step half done (a program
# being started with its pipes half closed, a descriptor then closed twice; an import, whose
# exception comes out as another; a __del__, which swallows the exception). The signal is
# taken there only in mivo-dos's own code; elsewhere it waits, and is looked at again every
# RETRY_SECONDS. A wait in the library that outlasts PATIENCE_SECONDS (a long build by mivo,
# the playground's server) is the place to stop, unless an import or a __del__ is under way.
OWN_CODE = os.path.dirname(os.path.abspath(__file__)) + os.sep
RETRY_SECONDS = 0.002
PATIENCE_SECONDS = 0.2

_waiting = None  # (signal, when it came) of a stop signal not yet taken
_taken = False  # Stopped raised: the way out has begun


def safe_to_stop(frame, waited):
    """Whether Stopped may be raised in frame (the code the signal came in), waited seconds
    after the signal."""
    if frame is None:
        return True
    if frame.f_code.co_filename.startswith(OWN_CODE):
        return True
    if waited < PATIENCE_SECONDS:
        return False
    while frame is not None:
        code = frame.f_code
        if code.co_name == "__del__" or code.co_filename.startswith("<frozen importlib"):
            return False
        frame = frame.f_back
    return True


def stops_held():
    """Whether the stop signals are blocked now (signals_held)."""
    return bool(set(signal.pthread_sigmask(signal.SIG_BLOCK, ())) & set(STOP_SIGNALS))


def take_stop_signal(frame):
    """Raises Stopped for the waiting stop signal when frame is a place for it, else looks
    again in RETRY_SECONDS (on SIGALRM, which is free until the way out begins)."""
    global _taken
    signum, came = _waiting
    if stops_held() or not safe_to_stop(frame, time.monotonic() - came):
        signal.signal(signal.SIGALRM, lambda _, f: take_stop_signal(f))
        signal.setitimer(signal.ITIMER_REAL, RETRY_SECONDS)
        return
    _taken = True
    for s in STOP_SIGNALS:  # the way out is not to be cut short by a second signal
        signal.signal(s, signal.SIG_IGN)
    signal.signal(signal.SIGALRM, lambda *_: os._exit(128 + signum))
    signal.alarm(WAY_OUT_SECONDS)
    raise Stopped(signum)


def on_stop_signal(signum, frame):
    global _waiting
    if _waiting is None:
        _waiting = (signum, time.monotonic())
        take_stop_signal(frame)


def install_signal_handlers():
    """The stop signals raise Stopped from now on; those that mivo-dos was started with
    ignored (SIGHUP under nohup, SIGINT in a background job) stay ignored. Those it was
    started with blocked (the launcher blocks them while its modules load) are unblocked:
    one that came meanwhile is taken now."""
    for s in STOP_SIGNALS:
        if signal.getsignal(s) != signal.SIG_IGN:
            signal.signal(s, on_stop_signal)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)


@contextmanager
def signals_held():
    """The stop signals wait while a clean-up runs (stopping DOSBox, removing folders), and
    come once it is done. A program started inside inherits the mask: its preexec_fn must
    give it the signals back (unblocked, bound_to_us)."""
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


class ClosedOutput:
    """Standard output when mivo-dos was started with it closed (>&-): each write fails as
    a write to a closed descriptor does."""

    def write(self, data):
        raise OSError(errno.EBADF, os.strerror(errno.EBADF))

    def flush(self):
        pass

    @property
    def buffer(self):
        return self


def mend_standard_descriptors():
    """A standard descriptor that is closed (mivo-dos run prog.c <&- or >&-) gets /dev/null
    in its place, so that no file opened later takes its number (and gets the program's
    output or our messages): a closed standard input then reads as empty, a closed standard
    error loses the messages, and writing to a closed standard output fails (ClosedOutput)."""
    for fd in (0, 1, 2):
        try:
            os.fstat(fd)
            continue
        except OSError:
            pass
        null = os.open(os.devnull, os.O_RDWR)
        if null != fd:
            os.dup2(null, fd)
            os.close(null)
        os.set_inheritable(fd, True)
        if fd == 0:
            sys.stdin = open(0, "r", closefd=False)
        elif fd == 1:
            sys.stdout = ClosedOutput()
        else:
            sys.stderr = open(2, "w", closefd=False)


def describe(err, stream=None):
    """What stopped a write, in words; stream: the name of the standard stream written to
    (a closed one fails with EBADF)."""
    if err.errno == errno.EBADF and stream:
        return f"{stream} is closed"
    return {errno.EFBIG: "file size limit",
            errno.ENOSPC: "no space left on device",
            errno.EDQUOT: "disk quota exceeded"}.get(err.errno, err.strerror or str(err))


def settle_standard_streams():
    """At the end: what standard output and standard error still hold is written out, or,
    when they cannot take it (a full disk, the failure reported already), /dev/null takes
    their place, so that Python's last flush at exit does not report it once more."""
    for stream, fd in ((sys.stdout, 1), (sys.stderr, 2)):
        try:
            stream.flush()
        except (OSError, ValueError, AttributeError):
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, fd)
            os.close(null)


_own = None  # (path, descriptor holding its lock) of this mivo-dos's folder


def own_folder():
    """The folder of this mivo-dos, made (and the leftovers of killed runs removed) the
    first time it is asked for."""
    global _own
    if _own is None:
        with signals_held():  # made and locked at once, or not at all
            sweep()
            path = tempfile.mkdtemp(prefix=f"{PREFIX}{os.getpid()}-")
            fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            _own = (path, fd)
            atexit.register(remove_own_folder)
    return _own[0]


def scratch(kind):
    """A new temporary folder (kind: a word for its name), in the folder of this mivo-dos."""
    return tempfile.mkdtemp(prefix=f"{kind}-", dir=own_folder())


def remove_own_folder():
    global _own
    with signals_held():
        if _own is not None:
            path, fd = _own
            shutil.rmtree(path, ignore_errors=True)
            os.close(fd)
            _own = None


def finish():
    """The end of mivo-dos: its folder removed, standard output and error settled, and the
    stop signals ignored from then on (Python's own shutdown follows). Returns the stop
    signal that came meanwhile, if one did (None)."""
    remove_own_folder()
    settle_standard_streams()  # (signals not held: the reader of a pipe may be stalled)
    with signals_held():
        came = signal.sigpending() & set(STOP_SIGNALS)
        for s in STOP_SIGNALS:
            signal.signal(s, signal.SIG_IGN)
        if _waiting is not None and not _taken:  # one that waited for a place to stop
            signal.setitimer(signal.ITIMER_REAL, 0)
            came.add(_waiting[0])
    return min(came) if came else None


def process_gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except OSError:  # another user's: it lives
        return False
    try:  # a zombie, not yet waited for, has ended too
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] == "Z"
    except (OSError, IndexError):
        return False


def sweep():
    """Removes the folders that killed runs of mivo-dos left: named by a process that is
    gone, and not locked. The lock covers a run whose process this one cannot see (another
    PID namespace), and two runs that sweep at once."""
    try:
        entries = list(os.scandir(tempfile.gettempdir()))
    except OSError:
        return
    for entry in entries:
        m = OWN_FOLDER.fullmatch(entry.name)
        if not m or int(m.group(1)) == os.getpid() or not process_gone(int(m.group(1))):
            continue
        try:
            fd = os.open(entry.path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW)
        except OSError:
            continue
        try:
            if os.fstat(fd).st_uid != os.getuid():
                continue
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                continue
            shutil.rmtree(entry.path, ignore_errors=True)
        finally:
            os.close(fd)


PR_SET_PDEATHSIG = 1


def unblocked(then):
    """A preexec_fn that gives the child the stop signals back, then calls then."""
    def setup():
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
        if then is not None:
            then()
    return setup


def bound_to_us(then=None):
    """A preexec_fn for a child that must not outlive mivo-dos, even when mivo-dos is killed
    (SIGKILL) and cannot stop it: on Linux the kernel sends it SIGKILL when the thread that
    started it ends. mivo-dos starts its children from its one thread, which lives as long
    as the process. The stop signals, which mivo-dos holds while it starts a child
    (signals_held), are the child's again. then: a further preexec_fn, called after."""
    if not sys.platform.startswith("linux"):
        return unblocked(then)
    try:
        prctl = ctypes.CDLL(None, use_errno=True).prctl
    except (OSError, AttributeError):
        return unblocked(then)
    prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                      ctypes.c_ulong]
    parent = os.getpid()

    def setup():
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
        prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:  # mivo-dos ended before the child asked for the signal
            os._exit(1)
        if then is not None:
            then()
    return setup
