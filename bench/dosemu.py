"""An instruction-counting 8086 emulator for .COM programs, on unicorn's 16-bit mode.

It provides the DOS services that mivo's run-time library and C library (and the .COM files
bcc -Md makes) call, with their DOS meaning: INT 21h read, write, open, creat, close, unlink,
rename, lseek, exit, get and set interrupt vector, date and time, the device information and
input status of IOCTL, the keyboard functions over standard input, DOS version, memory block
resize, the extended error information of a file not found; INT 20h; the BIOS timer tick
count at 0040:006C (kept from the host's clock). Any other interrupt or function stops the
run with a message naming it (Unsupported): no made-up result.

The program's files are those of a folder (its current directory, drive C: as for DOSBox in
mivo-dos run); names are matched without regard to case.

    run_com(path, stdin=b"", args=[], cwd=".", ranges=[(lo, hi), ...]) -> Result
"""

import datetime
import os
import sys
import time

try:
    import unicorn
except ImportError:  # Debian's python3-unicorn, for a Python of another installation
    sys.path.append("/usr/lib/python3/dist-packages")
    import unicorn
from unicorn import x86_const as X

PSP_SEG = 0x1000
ENV_SEG = 0x0F00
TOP_SEG = 0xA000  # the first paragraph past the program's memory
IVT_STUB_SEG = 0xF000  # where the vectors DOS and the BIOS own point: an IRET each
MAX_INSTRUCTIONS = 2_000_000_000
# What function 59h gives for the error code of the last failed call: its class, suggested
# action and locus (those of file not found: not found, ask the user again, a block device).
# Only the errors listed here are answered; after any other the run stops.
EXTENDED_ERRORS = {2: (8, 3, 2)}


class Unsupported(Exception):
    """The program asked for a service this emulator does not provide."""


class Result:
    def __init__(self):
        self.status = None
        self.stdout = bytearray()
        self.stderr = bytearray()
        self.total = 0
        self.in_ranges = 0


class Dos:
    def __init__(self, uc, stdin, cwd, program_name):
        self.uc = uc
        self.stdin = bytes(stdin)
        self.stdin_pos = 0
        self.cwd = cwd
        self.handles = {}  # DOS handle -> host file object
        self.result = Result()
        self.program_name = program_name
        self.stopped = False
        self.last_error = None  # the code of the last call that failed, for function 59h

    # registers
    def r(self, reg):
        return self.uc.reg_read(reg)

    def w(self, reg, value):
        self.uc.reg_write(reg, value & 0xFFFF)

    def carry(self, on):
        fl = self.r(X.UC_X86_REG_EFLAGS)
        self.w(X.UC_X86_REG_EFLAGS, fl | 1 if on else fl & ~1)

    def ok(self, ax=None):
        if ax is not None:
            self.w(X.UC_X86_REG_AX, ax)
        self.carry(False)

    def fail(self, code):
        self.w(X.UC_X86_REG_AX, code)
        self.carry(True)
        self.last_error = code

    def mem(self, seg, off, n):
        return bytes(self.uc.mem_read(seg * 16 + off, n))

    def asciiz(self, seg, off):
        out = bytearray()
        while len(out) < 128:
            b = self.mem(seg, off + len(out), 1)[0]
            if b == 0:
                break
            out.append(b)
        return out.decode("latin-1")

    def host_name(self, dos_name):
        name = dos_name.replace("\\", "/")
        if len(name) > 1 and name[1] == ":":
            if name[0].upper() != "C":
                raise Unsupported(f"a file on drive {name[0]}: ({dos_name})")
            name = name[2:]
        name = name.lstrip("/")
        if "/" in name or name in ("", ".", ".."):
            raise Unsupported(f"a file name with folders ({dos_name})")
        for existing in os.listdir(self.cwd):
            if existing.upper() == name.upper():
                return os.path.join(self.cwd, existing)
        return os.path.join(self.cwd, name.upper())

    def new_handle(self, f):
        h = 5
        while h in self.handles:
            h += 1
        self.handles[h] = f
        return h

    def int21(self):
        ax = self.r(X.UC_X86_REG_AX)
        ah, al = ax >> 8, ax & 0xFF
        bx, cx, dx = self.r(X.UC_X86_REG_BX), self.r(X.UC_X86_REG_CX), self.r(X.UC_X86_REG_DX)
        ds = self.r(X.UC_X86_REG_DS)
        if ah == 0x4C:
            self.exit(al)
        elif ah == 0x40:  # write
            data = self.mem(ds, dx, cx)
            if bx == 1:
                self.result.stdout += data
            elif bx == 2:
                self.result.stderr += data
            elif bx in self.handles:
                self.handles[bx].write(data)
            else:
                return self.fail(6)
            self.ok(cx)
        elif ah == 0x3F:  # read
            if bx == 0:
                data = self.stdin[self.stdin_pos:self.stdin_pos + cx]
                self.stdin_pos += len(data)
            elif bx in self.handles:
                data = self.handles[bx].read(cx)
            else:
                return self.fail(6)
            self.uc.mem_write(ds * 16 + dx, data)
            self.ok(len(data))
        elif ah in (0x3D, 0x3C):  # open, creat
            name = self.asciiz(ds, dx)
            path = self.host_name(name)
            try:
                if ah == 0x3C:
                    f = open(path, "w+b")
                else:
                    mode = al & 7
                    if mode not in (0, 1, 2):
                        raise Unsupported(f"open mode {al:02X}h")
                    f = open(path, ("rb", "r+b", "r+b")[mode])
            except FileNotFoundError:
                return self.fail(2)
            except OSError:
                return self.fail(5)
            self.ok(self.new_handle(f))
        elif ah == 0x3E:  # close
            if bx in self.handles:
                self.handles.pop(bx).close()
                self.ok()
            elif bx in (0, 1, 2, 3, 4):
                self.ok()
            else:
                self.fail(6)
        elif ah == 0x41:  # unlink
            try:
                os.remove(self.host_name(self.asciiz(ds, dx)))
                self.ok()
            except OSError:
                self.fail(2)
        elif ah == 0x56:  # rename DS:DX to ES:DI
            es, di = self.r(X.UC_X86_REG_ES), self.r(X.UC_X86_REG_DI)
            old, new = self.host_name(self.asciiz(ds, dx)), self.host_name(self.asciiz(es, di))
            if not os.path.exists(old):
                return self.fail(2)
            if os.path.exists(new):
                return self.fail(5)
            os.rename(old, new)
            self.ok()
        elif ah == 0x42:  # lseek
            if bx not in self.handles or al > 2:
                return self.fail(6 if bx not in self.handles else 1)
            offset = (cx << 16) | dx
            if offset >= 0x80000000:
                offset -= 0x100000000
            f = self.handles[bx]
            pos = f.seek(offset, al)
            self.ok(pos & 0xFFFF)
            self.w(X.UC_X86_REG_DX, pos >> 16)
        elif ah == 0x44 and al == 0x00:  # device information
            if bx in (0, 1, 2) or bx in self.handles:
                self.w(X.UC_X86_REG_DX, 2)  # a file of drive C: (standard input is one too)
                self.ok(2)
            else:
                self.fail(6)
        elif ah == 0x44 and al == 0x06:  # input status
            if bx == 0:
                self.ok(0x44FF if self.stdin_pos < len(self.stdin) else 0x4400)
            else:
                raise Unsupported(f"INT 21h function 4406h on handle {bx}")
        elif ah in (0x07, 0x08, 0x01):  # a character of standard input
            if self.stdin_pos >= len(self.stdin):
                raise Unsupported("a keyboard read past the end of standard input (DOS waits)")
            c = self.stdin[self.stdin_pos]
            self.stdin_pos += 1
            if ah == 0x01:
                self.result.stdout.append(c)
            self.w(X.UC_X86_REG_AX, (ah << 8) | c)
        elif ah == 0x0B:
            self.w(X.UC_X86_REG_AX, (ah << 8) | (0xFF if self.stdin_pos < len(self.stdin) else 0))
        elif ah == 0x02:
            self.result.stdout.append(dx & 0xFF)
        elif ah == 0x09:
            es_off = dx
            out = bytearray()
            while True:
                b = self.mem(ds, es_off, 1)[0]
                if b == ord("$"):
                    break
                out.append(b)
                es_off += 1
            self.result.stdout += out
        elif ah == 0x2A:
            now = datetime.datetime.now()
            self.w(X.UC_X86_REG_CX, now.year)
            self.w(X.UC_X86_REG_DX, (now.month << 8) | now.day)
            self.w(X.UC_X86_REG_AX, (ah << 8) | ((now.weekday() + 1) % 7))
        elif ah == 0x2C:
            now = datetime.datetime.now()
            self.w(X.UC_X86_REG_CX, (now.hour << 8) | now.minute)
            self.w(X.UC_X86_REG_DX, (now.second << 8) | (now.microsecond // 10000))
        elif ah == 0x25:
            self.uc.mem_write(al * 4, (dx | (ds << 16)).to_bytes(4, "little"))
        elif ah == 0x35:
            v = int.from_bytes(self.mem(0, al * 4, 4), "little")
            self.w(X.UC_X86_REG_BX, v & 0xFFFF)
            self.w(X.UC_X86_REG_ES, v >> 16)
        elif ah == 0x30:
            self.w(X.UC_X86_REG_AX, 0x0005)  # DOS 5.0, as DOSBox reports
            self.w(X.UC_X86_REG_BX, 0)
        elif ah == 0x59 and bx == 0:  # extended error information of the last failed call
            if self.last_error not in EXTENDED_ERRORS:
                raise Unsupported("INT 21h function 59h after "
                                  + (f"error {self.last_error}" if self.last_error else "no error"))
            cls, action, locus = EXTENDED_ERRORS[self.last_error]
            self.w(X.UC_X86_REG_AX, self.last_error)
            self.w(X.UC_X86_REG_BX, (cls << 8) | action)
            self.w(X.UC_X86_REG_CX, (locus << 8) | (cx & 0xFF))
        elif ah == 0x4A:  # resize the program's memory block
            es = self.r(X.UC_X86_REG_ES)
            if es != PSP_SEG:
                raise Unsupported("INT 21h function 4Ah on a block not the program's")
            if PSP_SEG + bx > TOP_SEG:
                self.w(X.UC_X86_REG_BX, TOP_SEG - PSP_SEG)
                return self.fail(8)
            self.ok()
        else:
            raise Unsupported(f"INT 21h function {ah:02X}h (AX={ax:04X}h)")

    def exit(self, status):
        self.result.status = status
        self.stopped = True
        self.uc.emu_stop()


def tick_count():
    """The BIOS tick count of the host's time of day (18.2 ticks a second)."""
    now = datetime.datetime.now()
    seconds = now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6
    return int(seconds * 1573040 / 86400) & 0xFFFFFFFF


def run_com(path, stdin=b"", args=(), cwd=".", ranges=(), limit=MAX_INSTRUCTIONS):
    """Runs a .COM program to its end; a Result with its output, status and the counts of
    instructions run in all and within ranges (CS offsets [lo, hi))."""
    with open(path, "rb") as f:
        image = f.read()
    if len(image) > 0xFF00:
        raise Unsupported("a .COM image above 65280 bytes")
    uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
    uc.mem_map(0, 0x100000)
    name = os.path.basename(path).upper()
    dos = Dos(uc, stdin, cwd, name)
    # vectors: each one DOS or the BIOS owns points at an INT-less IRET stub, which the
    # interrupt hook takes the call at (software INTs are caught before they vector)
    uc.mem_write(IVT_STUB_SEG * 16, b"\xCF" * 256)
    for n in range(256):
        uc.mem_write(n * 4, ((IVT_STUB_SEG << 16) | n).to_bytes(4, "little"))
    # environment: one string, then the program's path (DOS 3 and later)
    env = b"PATH=Z:\\\x00\x00" + (1).to_bytes(2, "little") + f"D:\\{name}".encode() + b"\x00"
    uc.mem_write(ENV_SEG * 16, env)
    psp = bytearray(256)
    psp[0:2] = b"\xCD\x20"
    psp[2:4] = TOP_SEG.to_bytes(2, "little")
    psp[0x2C:0x2E] = ENV_SEG.to_bytes(2, "little")
    tail = (" " + " ".join(args)).encode("latin-1") if args else b""
    tail = tail[:126]
    psp[0x80] = len(tail)
    psp[0x81:0x81 + len(tail) + 1] = tail + b"\r"
    uc.mem_write(PSP_SEG * 16, bytes(psp))
    uc.mem_write(PSP_SEG * 16 + 0x100, image)
    uc.mem_write(0x46C, tick_count().to_bytes(4, "little"))
    for reg in (X.UC_X86_REG_CS, X.UC_X86_REG_DS, X.UC_X86_REG_ES, X.UC_X86_REG_SS):
        uc.reg_write(reg, PSP_SEG)
    uc.reg_write(X.UC_X86_REG_SP, 0xFFFE)
    uc.mem_write(PSP_SEG * 16 + 0xFFFE, b"\x00\x00")  # RET from main goes to PSP:0, INT 20h
    uc.reg_write(X.UC_X86_REG_IP, 0x100)

    res = dos.result
    ranges = [(PSP_SEG * 16 + lo, PSP_SEG * 16 + hi) for lo, hi in ranges]
    counts = {"total": 0, "in": 0}
    error = []
    block_sizes = {}

    def on_code(uc_, address, size, _):
        counts["total"] += 1
        for lo, hi in ranges:
            if lo <= address < hi:
                counts["in"] += 1
                break
        if counts["total"] & 0xFFFF == 0:
            uc.mem_write(0x46C, tick_count().to_bytes(4, "little"))
            if counts["total"] > limit:
                error.append(Unsupported(f"more than {limit} instructions"))
                uc.emu_stop()

    def on_interrupt(uc_, intno, _):
        try:
            cs = uc.reg_read(X.UC_X86_REG_CS)
            vector = int.from_bytes(uc.mem_read(intno * 4, 4), "little")
            if vector != ((IVT_STUB_SEG << 16) | intno):
                # the program's own handler: the 8086's interrupt sequence
                ip = uc.reg_read(X.UC_X86_REG_IP)
                sp = (uc.reg_read(X.UC_X86_REG_SP) - 6) & 0xFFFF
                ss = uc.reg_read(X.UC_X86_REG_SS)
                fl = uc.reg_read(X.UC_X86_REG_EFLAGS) & 0xFFFF
                uc.mem_write(ss * 16 + sp, ip.to_bytes(2, "little") + cs.to_bytes(2, "little")
                             + fl.to_bytes(2, "little"))
                uc.reg_write(X.UC_X86_REG_SP, sp)
                uc.reg_write(X.UC_X86_REG_EFLAGS, fl & ~0x0300)
                uc.reg_write(X.UC_X86_REG_CS, vector >> 16)
                uc.reg_write(X.UC_X86_REG_IP, vector & 0xFFFF)
                return
            if intno == 0x21:
                dos.int21()
            elif intno == 0x20:
                dos.exit(0)
            elif intno == 0:
                raise Unsupported("a divide error with no handler of the program's "
                                  "(DOS would end it with 'Divide overflow')")
            else:
                raise Unsupported(f"INT {intno:02X}h (AX={uc.reg_read(X.UC_X86_REG_AX):04X}h)")
        except Unsupported as err:
            error.append(err)
            uc.emu_stop()
        except Exception as err:  # an error of the emulator's own: stop with it
            error.append(err)
            uc.emu_stop()

    uc.hook_add(unicorn.UC_HOOK_CODE, on_code)
    uc.hook_add(unicorn.UC_HOOK_INTR, on_interrupt)
    try:
        uc.emu_start(PSP_SEG * 16 + 0x100, 0x200000)
    except unicorn.UcError as err:
        cs = uc.reg_read(X.UC_X86_REG_CS)
        ip = uc.reg_read(X.UC_X86_REG_IP)
        raise Unsupported(f"the processor stopped at {cs:04X}:{ip:04X}: {err}")
    finally:
        for f in dos.handles.values():
            f.close()
    if error:
        raise error[0] if isinstance(error[0], Unsupported) else Unsupported(str(error[0]))
    if not dos.stopped:
        raise Unsupported("the program ended without DOS function 4Ch or INT 20h")
    res.total = counts["total"]
    res.in_ranges = counts["in"]
    return res


if __name__ == "__main__":
    import argparse
    ap = argparse.ArgumentParser(description="Runs a .COM program in the counting emulator.")
    ap.add_argument("program")
    ap.add_argument("args", nargs="*")
    o = ap.parse_args()
    data = sys.stdin.buffer.read() if not sys.stdin.isatty() else b""
    t = time.time()
    try:
        r = run_com(o.program, data, o.args)
    except Unsupported as e:
        sys.stderr.write(f"dosemu: {o.program}: {e}\n")
        sys.exit(1)
    sys.stdout.buffer.write(bytes(r.stdout))
    sys.stderr.buffer.write(bytes(r.stderr))
    sys.stderr.write(f"dosemu: status {r.status}, {r.total} instructions, "
                     f"{time.time() - t:.2f} s\n")
    sys.exit(r.status)
