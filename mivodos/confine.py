"""Confining DOSBox to the folders a run gives it, with Linux's Landlock.

DOSBox's secure mode refuses MOUNT, IMGMOUNT and the writing forms of CONFIG, but a DOS
program can still reach DOSBox's own settings (`config -set`) through DOSBox's internal
call, and some settings name host files that DOSBox then writes (a MIDI device's file) or
host ports it connects to (a serial port over TCP). So the DOSBox process itself is
confined before it starts: it may read the system's files it needs to run (programs,
libraries, settings under /etc, /proc and /sys), read and write beneath the folders the run
hands it (the current directory, which is drive C:, and the run's private folder), and
nothing else; it may neither connect to nor listen on a TCP port. A symbolic link in the
current directory that leads outside it therefore leads nowhere for the program.

Where the kernel has no Landlock (before Linux 5.13, or turned off), DOSBox runs
unconfined, with secure mode as the only fence; `available()` says which.
"""

import ctypes
import os
import sys

SYS_CREATE_RULESET = 444
SYS_ADD_RULE = 445
SYS_RESTRICT_SELF = 446
CREATE_RULESET_VERSION = 1
RULE_PATH_BENEATH = 1
PR_SET_NO_NEW_PRIVS = 38

# File system rights, by the ABI version that brought them.
EXECUTE, WRITE_FILE, READ_FILE, READ_DIR = 1, 2, 4, 8
REMOVE_DIR, REMOVE_FILE, MAKE_CHAR, MAKE_DIR = 16, 32, 64, 128
MAKE_REG, MAKE_SOCK, MAKE_FIFO, MAKE_BLOCK, MAKE_SYM = 256, 512, 1024, 2048, 4096
REFER, TRUNCATE, IOCTL_DEV = 8192, 16384, 32768
FS_RIGHTS_BY_ABI = {1: (1 << 13) - 1, 2: (1 << 14) - 1, 3: (1 << 15) - 1, 5: (1 << 16) - 1}
BIND_TCP, CONNECT_TCP = 1, 2

READ = EXECUTE | READ_FILE | READ_DIR
READ_WRITE = (READ | WRITE_FILE | REMOVE_DIR | REMOVE_FILE | MAKE_DIR | MAKE_REG | REFER
              | TRUNCATE)

# What DOSBox reads to start: its program and libraries, the dynamic linker's and the
# system's settings, the process's own facts.
SYSTEM_READ = ("/usr", "/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin", "/etc", "/proc",
               "/sys")
# The devices it may open (SDL and the C library use these); of /dev, only its list.
DEVICES = ("/dev/null", "/dev/zero", "/dev/random", "/dev/urandom", "/dev/tty", "/dev/pts",
           "/dev/shm")


class RulesetAttr(ctypes.Structure):
    _fields_ = [("handled_access_fs", ctypes.c_uint64), ("handled_access_net", ctypes.c_uint64)]


class PathBeneathAttr(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("allowed_access", ctypes.c_uint64), ("parent_fd", ctypes.c_int32)]


def _libc():
    if not sys.platform.startswith("linux"):
        return None
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.syscall.restype = ctypes.c_long
        libc.prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                               ctypes.c_ulong]
        return libc
    except (OSError, AttributeError):
        return None


def abi_version():
    """The kernel's Landlock ABI version, 0 when it has none."""
    libc = _libc()
    if libc is None:
        return 0
    version = libc.syscall(SYS_CREATE_RULESET, None, ctypes.c_size_t(0),
                           ctypes.c_uint32(CREATE_RULESET_VERSION))
    return max(int(version), 0)


def available():
    return abi_version() >= 1


def fs_rights(abi):
    return FS_RIGHTS_BY_ABI[max(k for k in FS_RIGHTS_BY_ABI if k <= abi)]


def confiner(read_write, read_only=(), links=False):
    """A function for a child process to call before it runs its program (a preexec_fn):
    it confines the child to the folders of read_write (read and write beneath them, and
    with links make symbolic links there), those of read_only and the system's (read only)
    and no TCP; it returns False when the kernel
    cannot confine (the child then runs as it is), and ends the child with status 1 when a
    confinement the kernel offers fails half-way. Called in the child, where only plain
    system calls are safe: everything Python-level is prepared here."""
    abi = abi_version()
    libc = _libc()
    if abi < 1 or libc is None:
        return None
    handled = fs_rights(abi)
    attr = RulesetAttr(handled, (BIND_TCP | CONNECT_TCP) if abi >= 4 else 0)
    # Each rule a (path, rights) pair; files get only the rights that apply to files.
    file_rights = EXECUTE | WRITE_FILE | READ_FILE | TRUNCATE | (IOCTL_DEV if abi >= 5 else 0)
    rules = []
    devices = READ_FILE | WRITE_FILE | (IOCTL_DEV if abi >= 5 else 0)
    for paths, rights in ((SYSTEM_READ, READ), (("/dev",), READ_DIR), (read_only, READ),
                          (read_write, READ_WRITE | (MAKE_SYM if links else 0)), (DEVICES, devices | READ_DIR | MAKE_REG
                                                     | REMOVE_FILE)):
        for p in paths:
            if os.path.exists(p):
                is_dir = os.path.isdir(p)
                rules.append((os.fsencode(p), (rights if is_dir else rights & file_rights)
                              & handled))
    size = ctypes.c_size_t(ctypes.sizeof(attr))

    def confine():
        ruleset = libc.syscall(SYS_CREATE_RULESET, ctypes.byref(attr), size, ctypes.c_uint32(0))
        if ruleset < 0:
            os._exit(1)
        for path, rights in rules:
            try:
                fd = os.open(path, os.O_PATH | os.O_CLOEXEC)
            except OSError:
                continue
            beneath = PathBeneathAttr(rights, fd)
            done = libc.syscall(SYS_ADD_RULE, ctypes.c_int(ruleset), ctypes.c_int(RULE_PATH_BENEATH),
                                ctypes.byref(beneath), ctypes.c_uint32(0))
            os.close(fd)
            if done < 0:
                os._exit(1)
        if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0:
            os._exit(1)
        if libc.syscall(SYS_RESTRICT_SELF, ctypes.c_int(ruleset), ctypes.c_uint32(0)) < 0:
            os._exit(1)
        os.close(ruleset)
    return confine
