"""The optimizing pass of `mivo-dos build -O`: rewrites of mivo's assembly text that keep the
program's meaning, run after mivo and before the translation to NASM.

The pass works on one function at a time: the lines from a function's label (a name that is not
one of mivo's numbered labels `_<n>`, nor an #asm block's `@@name`) to the next function or the
end of the code segment. A function is rewritten only when every line of it is understood: an
instruction of the 8086 whose operands are parsed here, a label, a comment, or the case table
after `CALL __switch`.
A function with anything else in it (most often an #asm block with a form not modelled here)
is left exactly as mivo wrote it. Nothing outside the functions (the data, the segment lines,
code written at the top level) is touched.

Every rewrite is justified by a liveness scan over the function's control flow: which
registers and flags may still be read after an instruction. The scan is conservative:
- a jump to a label outside the function, and the end of the function's lines, leave
  everything live;
- RET reads AX (the result), BP and SP; BX, CX, DX and the flags are dead there, since the
  calling convention (doslib/runtime/CONTRACT.md) lets a function change them;
- a CALL of a compiled function reads CL (the argument count) and SP, and changes AX, BX, CX,
  DX and the flags; the run-time library's routines read and change what the contract says;
- BP, SP, SI, DI, ES and the segment registers are always live: nothing here removes or
  moves what sets them.
A value is only assumed known along straight code: every label may be reached from a jump that
the scan does not see (an #asm block's), so no rule carries a value across a label.

Each rule below has a name, a proof condition (in its docstring) and can be left out, so that
a wrong program can be narrowed down to one rule: RULES is the list in the order they run.
"""

import re

# Registers as bits. Eight-bit halves are tracked apart; a 16-bit register is both halves.
AL, AH, BL, BH, CL, CH, DL, DH = (1 << i for i in range(8))
SI, DI, BP, SP, ES, SEGS, FL = (1 << i for i in range(8, 15))
AX, BX, CX, DX = AL | AH, BL | BH, CL | CH, DL | DH
ALL = (1 << 15) - 1
ALWAYS = BP | SP | SI | DI | ES | SEGS  # never found dead

REG16 = {"AX": AX, "BX": BX, "CX": CX, "DX": DX, "SI": SI, "DI": DI, "BP": BP, "SP": SP}
REG8 = {"AL": AL, "AH": AH, "BL": BL, "BH": BH, "CL": CL, "CH": CH, "DL": DL, "DH": DH}
SEGREG = {"ES": ES, "CS": SEGS, "SS": SEGS, "DS": SEGS}

# Conditional jumps: each with its opposite.
OPPOSITE = {"JE": "JNE", "JNE": "JE", "JL": "JGE", "JGE": "JL", "JLE": "JG", "JG": "JLE",
            "JB": "JAE", "JAE": "JB", "JBE": "JA", "JA": "JBE", "JS": "JNS", "JNS": "JS",
            "JO": "JNO", "JNO": "JO", "JP": "JNP", "JNP": "JP"}
ALIASES = {"JZ": "JE", "JNZ": "JNE", "JNGE": "JL", "JNL": "JGE", "JNG": "JLE", "JNLE": "JG",
           "JC": "JB", "JNAE": "JB", "JNC": "JAE", "JNB": "JAE", "JNA": "JBE", "JNBE": "JA",
           "JPE": "JP", "JPO": "JNP"}

# The comparison routines of the run-time library and the jump taken when the relation holds.
COMPARE_JUMP = {"__eq": "JE", "__ne": "JNE", "__lt": "JL", "__le": "JLE", "__gt": "JG",
                "__ge": "JGE", "__ult": "JB", "__ule": "JBE", "__ugt": "JA", "__uge": "JAE"}

# Functions of the C library that read CL (the argument count, through MIVOARGC): its variadic
# functions, as doslib/runtime/CONTRACT.md lists them. No other function of the C library nor
# any routine of the run-time library other than MIVOARGC reads CL.
LIBRARY_CL_READERS = frozenset("_printf _fprintf _sprintf _snprintf _scanf _fscanf _sscanf "
                               "_cprintf _MIVOARGC".split())

ALU = {"ADD", "SUB", "AND", "OR", "XOR", "ADC", "SBB"}
SHIFTS = {"SHL", "SAL", "SHR", "SAR", "ROL", "ROR", "RCL", "RCR"}
NOOPERAND = {"CBW": (AL, AH), "CWD": (AH, DX), "CLC": (0, FL), "STC": (0, FL),
             "CMC": (FL, FL), "NOP": (0, 0)}

NUMBER = re.compile(r"^[-+]?[0-9]+$")
SYMBOL = r"[A-Za-z_@?$][A-Za-z0-9_@?$]*"
SYMBOL_RE = re.compile(SYMBOL)
LABEL_RE = re.compile(rf"^({SYMBOL}):$")
MIVO_LABEL = re.compile(r"^_[0-9]+$")
NAME_TOKEN = re.compile(r"[A-Za-z_@?$][A-Za-z0-9_@?$]*")


class Operand:
    """One parsed operand. kind: 'reg', 'imm' (a number or OFFSET ...), 'mem'.
    For 'mem': regs (the address registers), ptr ('BYTE', 'WORD' or None), base ('BX', 'BP'
    or None), disp (the number added, when the rest is a plain register or symbol), sym (the
    symbol of a direct operand, with or without a base register), seg (a segment prefix)."""

    def __init__(self, kind, text, **kw):
        self.kind = kind
        self.text = text
        self.reg = kw.get("reg")
        self.size = kw.get("size")  # 1 or 2 for registers and sized memory
        self.value = kw.get("value")  # the number of a numeric immediate
        self.regs = kw.get("regs", 0)
        self.ptr = kw.get("ptr")
        self.base = kw.get("base")
        self.disp = kw.get("disp", 0)
        self.sym = kw.get("sym")
        self.seg = kw.get("seg")

    def bits(self):
        """The register bits the operand reads as a value (a register) or an address."""
        if self.kind == "reg":
            return REG16.get(self.reg) or REG8.get(self.reg) or SEGREG.get(self.reg, 0)
        return self.regs


def parse_operand(text):
    t = text.strip()
    u = t.upper()
    if u in REG16:
        return Operand("reg", u, reg=u, size=2)
    if u in REG8:
        return Operand("reg", u, reg=u, size=1)
    if u in SEGREG:
        return Operand("reg", u, reg=u, size=2)
    if NUMBER.match(t):
        return Operand("imm", t, value=int(t))
    if u.startswith("OFFSET "):
        rest = t[7:].strip()
        if re.fullmatch(rf"{SYMBOL}(\s*[-+]\s*[0-9]+)*", rest):
            return Operand("imm", t)
        return None
    ptr = None
    m = re.match(r"^(BYTE|WORD)\s+PTR\s+(.*)$", t, re.I)
    body = t
    if m:
        ptr = m.group(1).upper()
        body = m.group(2).strip()
    seg = None
    m = re.match(r"^(CS|DS|ES|SS):(.*)$", body, re.I)
    if m:
        seg = m.group(1).upper()
        body = m.group(2).strip()
    m = re.fullmatch(r"(.*?)\[\s*(BX|BP|SI|DI)\s*\]", body, re.I)
    if m:
        base = m.group(2).upper()
        outer = m.group(1).strip()
        if outer == "":
            disp, sym = 0, None
        elif NUMBER.match(outer):
            disp, sym = int(outer), None
        elif re.fullmatch(SYMBOL, outer):
            disp, sym = 0, outer
        else:
            return None
        return Operand("mem", t, regs=REG16[base], ptr=ptr, base=base, disp=disp, sym=sym,
                       seg=seg, size={"BYTE": 1, "WORD": 2}.get(ptr))
    m = re.fullmatch(rf"({SYMBOL})(\s*[-+]\s*[0-9]+)?", body)
    if m and m.group(1).upper() not in REG16 and m.group(1).upper() not in REG8 \
            and m.group(1).upper() not in ("OFFSET", "PTR", "BYTE", "WORD"):
        disp = int(m.group(2).replace(" ", "")) if m.group(2) else 0
        return Operand("mem", t, regs=0, ptr=ptr, base=None, disp=disp, sym=m.group(1), seg=seg,
                       size={"BYTE": 1, "WORD": 2}.get(ptr))
    return None


def split_operands(text):
    """Operands split at the commas outside quotes (mivo writes none inside quotes in code)."""
    if "'" in text or '"' in text:
        return None
    return [p for p in (s.strip() for s in text.split(",")) if p != ""] if text.strip() else []


class Line:
    """One line of the assembly text. kind: 'ins' (an understood instruction), 'label',
    'blank' (empty or a comment), 'case' (a word of the case table after CALL __switch),
    'other' (anything else: not understood)."""

    def __init__(self, text):
        self.text = text
        self.kind = "other"
        self.op = None
        self.ops = []
        self.name = None  # a label's name, or the target of a jump or call
        self.pair = False  # Jcc $+5 that skips the JMP NEAR PTR on the next line
        self.near = False  # JMP NEAR PTR
        self.table = None
        self.classify()

    def classify(self):
        code = self.text.split(";", 1)[0].strip()
        if code == "":
            self.kind = "blank"
            return
        m = LABEL_RE.match(code)
        if m:
            self.kind = "label"
            self.name = m.group(1)
            return
        m = re.fullmatch(rf"(?:({SYMBOL})\s+)?DW\s+(\S+)", code, re.I)
        if m and (m.group(1) is None or m.group(1).upper() != "DW"):
            self.kind = "data"
            self.table = m.group(1)  # the name a jump table starts with
            self.name = m.group(2)
            return
        parts = code.split(None, 1)
        op = parts[0].upper()
        rest = parts[1] if len(parts) > 1 else ""
        op = ALIASES.get(op, op)
        self.op = op
        if op in OPPOSITE:
            if re.fullmatch(r"\$\s*\+\s*5", rest):
                self.pair = True
                self.kind = "ins"
            elif re.fullmatch(SYMBOL, rest.strip()) and not rest.strip().startswith("$"):
                self.name = rest.strip()
                self.kind = "ins"
            return
        if op == "JMP":
            m = re.fullmatch(rf"({SYMBOL})\[BX\]", rest.strip(), re.I)
            if m and m.group(1).startswith("@O"):
                self.table = m.group(1)  # a jump through the table of that name
                self.kind = "ins"
                return
            m = re.fullmatch(rf"(NEAR\s+PTR\s+)?({SYMBOL})", rest.strip(), re.I)
            if m and not m.group(2).startswith("$"):
                self.near = m.group(1) is not None
                self.name = m.group(2)
                self.kind = "ins"
            return
        if op == "CALL":
            r = rest.strip()
            if r.upper() == "AX":
                self.ops = [parse_operand("AX")]
                self.kind = "ins"
            elif re.fullmatch(SYMBOL, r) and not r.startswith("$"):
                self.name = r
                self.kind = "ins"
            return
        if op == "RET" and rest.strip() == "":
            self.kind = "ins"
            return
        ops = split_operands(rest)
        if ops is None:
            return
        parsed = [parse_operand(o) for o in ops]
        if any(p is None for p in parsed):
            return
        self.ops = parsed
        if effects_of(self) is not None:
            self.kind = "ins"

    def __repr__(self):
        return f"Line({self.text!r})"


def operand_size(line):
    """The size of the operation (1 or 2) from its operands, or None when no operand gives
    one."""
    for o in line.ops:
        if o.size:
            return o.size
    return None


def effects_of(line):
    """(reads, writes, writes_memory) of an understood instruction, or None when the form is
    not one this pass knows the meaning of. Jumps, calls and RET are handled by their kind."""
    op, ops = line.op, line.ops
    n = len(ops)
    mem = [o for o in ops if o.kind == "mem"]
    if len(mem) > 1:
        return None
    if any(o.kind == "reg" and o.reg in SEGREG for o in ops) and op not in ("PUSH", "POP", "MOV"):
        return None
    addr = sum(o.regs for o in mem)

    def val(o):
        return o.bits() if o.kind == "reg" else 0

    def dst(o):
        return o.bits() if o.kind == "reg" else 0

    if op in NOOPERAND and n == 0:
        r, w = NOOPERAND[op]
        return r, w, False
    if op == "MOV" and n == 2:
        if ops[0].kind == "imm":
            return None
        if operand_size(line) is None and ops[1].kind == "imm" and ops[0].kind == "mem" \
                and ops[0].sym is None:
            return None  # MOV [BX],5: no size (a variable's name gives its own)
        return val(ops[1]) | addr, dst(ops[0]), ops[0].kind == "mem"
    if op in ALU and n == 2:
        if ops[0].kind == "imm":
            return None
        if ops[0].kind == "reg" and ops[1].kind == "reg" and ops[0].reg == ops[1].reg \
                and op in ("XOR", "SUB"):
            return 0, dst(ops[0]) | FL, False
        carry = FL if op in ("ADC", "SBB") else 0
        return val(ops[0]) | val(ops[1]) | addr | carry, dst(ops[0]) | FL, ops[0].kind == "mem"
    if op in ("CMP", "TEST") and n == 2:
        if ops[0].kind == "imm":
            return None
        return val(ops[0]) | val(ops[1]) | addr, FL, False
    if op in ("INC", "DEC", "NEG", "NOT") and n == 1:
        if ops[0].kind == "imm" or (ops[0].kind == "mem" and not ops[0].ptr):
            return None
        return val(ops[0]) | addr, dst(ops[0]) | (0 if op == "NOT" else FL), ops[0].kind == "mem"
    if op in SHIFTS and n == 2:
        if ops[0].kind != "reg" or not (ops[1].kind == "imm" and ops[1].value == 1
                                        or ops[1].kind == "reg" and ops[1].reg == "CL"):
            return None
        carry = FL if op in ("RCL", "RCR") else 0
        return val(ops[0]) | val(ops[1]) | carry, dst(ops[0]) | FL, False
    if op in ("MUL", "IMUL", "DIV", "IDIV") and n == 1:
        if operand_size(line) != 2 or ops[0].kind == "imm":
            return None
        reads = AX | val(ops[0]) | addr | (DX if op in ("DIV", "IDIV") else 0)
        return reads, AX | DX | FL, False
    if op == "XCHG" and n == 2:
        if any(o.kind != "reg" for o in ops):
            return None
        return val(ops[0]) | val(ops[1]), dst(ops[0]) | dst(ops[1]), False
    if op == "LEA" and n == 2:
        if ops[0].kind != "reg" or ops[1].kind != "mem":
            return None
        return addr, dst(ops[0]), False
    if op == "PUSH" and n == 1:
        if ops[0].kind == "imm" or ops[0].kind == "reg" and ops[0].size != 2:
            return None
        return val(ops[0]) | addr | SP, SP, False
    if op == "POP" and n == 1:
        if ops[0].kind != "reg" or ops[0].size != 2:
            return None
        return SP, dst(ops[0]) | SP, False
    return None


def rebuild(text):
    line = Line(text)
    if line.kind != "ins":
        raise AssertionError(f"the optimizer wrote a line it does not understand: {text}")
    return line


# --- The function's control flow and its liveness

class Function:
    """The lines of one function and what the scans know of them."""

    def __init__(self, lines, context):
        self.lines = lines
        self.ctx = context
        self.live_in = []
        self.live_out = []

    def labels(self):
        return {ln.name: i for i, ln in enumerate(self.lines) if ln.kind == "label"}

    def case_table_end(self, i):
        """For CALL __switch at i: the index of the table's ending 0 word, or None."""
        j = i + 1
        while j + 1 < len(self.lines) and self.lines[j].kind == "case":
            if self.lines[j].name == "0":
                return j
            j += 2
        if j < len(self.lines) and self.lines[j].kind == "case" and self.lines[j].name == "0":
            return j
        return None

    def jump_table(self, i):
        """For JMP @On[BX] at i: the lines of its table (the words that follow it)."""
        out = []
        j = i + 1
        while j < len(self.lines) and self.lines[j].kind == "case" and \
                (j == i + 1 and self.lines[j].table == self.lines[i].table
                 or j > i + 1 and self.lines[j].table is None):
            out.append(self.lines[j])
            j += 1
        return out

    def successors(self, i, labels):
        """The indices execution may go to after line i; None stands for 'outside the
        function' (everything live there)."""
        ln = self.lines[i]
        nxt = i + 1 if i + 1 < len(self.lines) else None
        if ln.kind != "ins":
            return [nxt]
        if ln.op == "RET":
            return []
        if ln.op == "JMP" and ln.table:
            return [labels.get(t.name) for t in self.jump_table(i)]
        if ln.op == "JMP":
            return [labels.get(ln.name)]
        if ln.op in OPPOSITE:
            if ln.pair:
                return [i + 2 if i + 2 < len(self.lines) else None, nxt]
            return [labels.get(ln.name), nxt]
        if ln.op == "CALL" and ln.name == "__switch":
            end = self.case_table_end(i)
            targets = [labels.get(self.lines[j].name) for j in range(i + 1, end, 2)]
            return targets + [end + 1 if end + 1 < len(self.lines) else None]
        return [nxt]

    def use_def(self, i):
        ln = self.lines[i]
        if ln.kind != "ins":
            return 0, 0
        if ln.op == "RET":
            return AX | BP | SP, 0
        if ln.op == "JMP":
            return (BX if ln.table else 0), 0
        if ln.op in OPPOSITE:
            return FL, 0
        if ln.op == "CALL":
            if ln.ops:  # CALL AX
                return AX | CL | SP, AX | BX | CX | DX | FL
            name = ln.name
            if name in COMPARE_JUMP:
                return AX | BX, AX | FL
            if name == "__lneg":
                return AX, AX | FL
            if name == "__switch":
                return AX | SP, BX | CX | FL
            if name == "_MIVOARGC":
                return CL, AX | FL
            reads_cl = self.ctx.reads_cl(name)
            return (CL if reads_cl else 0) | SP, AX | BX | CX | DX | FL
        r, w, _ = effects_of(ln)
        return r, w

    def analyse(self):
        n = len(self.lines)
        labels = self.labels()
        succ = [self.successors(i, labels) for i in range(n)]
        ud = [self.use_def(i) for i in range(n)]
        live_in = [0] * n
        live_out = [0] * n
        changed = True
        while changed:
            changed = False
            for i in range(n - 1, -1, -1):
                out = 0
                for s in succ[i]:
                    out |= ALL if s is None else live_in[s]
                use, d = ud[i]
                inn = use | (out & ~d) | ALWAYS
                if out != live_out[i] or inn != live_in[i]:
                    live_out[i], live_in[i] = out, inn
                    changed = True
        self.live_in, self.live_out = live_in, live_out
        self.succ = succ
        self.label_index = labels

    def next_code(self, i):
        """The index of the first line at or after i that is not blank."""
        while i < len(self.lines) and self.lines[i].kind == "blank":
            i += 1
        return i


# --- Sizes, for the reach of short jumps

def disp_size(o):
    if o.sym is not None:
        return 2
    if o.base is None:
        return 2
    if o.disp == 0 and o.base != "BP":
        return 0
    return 1 if -128 <= o.disp <= 127 else 2


def imm_size(o, size):
    if size == 1:
        return 1
    if o.value is not None and -128 <= o.value <= 127:
        return 1
    return 2


def size_bound(ln):
    """An upper bound of the bytes the line assembles into, or None when unknown."""
    if ln.kind in ("label", "blank"):
        return 0
    if ln.kind == "case":
        return 2
    if ln.kind != "ins":
        return None
    op = ln.op
    if op == "RET" or op in NOOPERAND:
        return 1
    if op in OPPOSITE:
        return 2
    if op == "JMP":
        return 5 if ln.table else 3
    if op == "CALL":
        return 2 if ln.ops else 3
    ops = ln.ops
    mem = [o for o in ops if o.kind == "mem"]
    prefix = 1 if any(o.seg for o in mem) else 0
    if op in ("PUSH", "POP", "INC", "DEC") and ops[0].kind == "reg" and ops[0].size == 2:
        return 1
    if op == "XCHG" and "AX" in (ops[0].reg, ops[1].reg):
        return 1
    size = operand_size(ln) or 2
    imm = [o for o in ops if o.kind == "imm"]
    total = 2 + (disp_size(mem[0]) if mem else 0)
    if imm:
        total += 2 if op == "MOV" and size == 2 else imm_size(imm[0], size)
    return total + prefix


# --- The module: functions and what is known across them

class Context:
    """What the rules of one module share: the names of the functions of the module and which
    of them read CL at entry, the callees known not to read CL, the labels the pass makes."""

    def __init__(self, rules, cl_free=(), taken=""):
        self.rules = set(rules)
        self.cl_free = set(cl_free)
        self.local_reads_cl = {}  # a function of this module: whether it reads CL at entry
        self.counter = 0
        self.taken = taken

    def count_names(self, pieces):
        """How often each name is mentioned in the module and in each function, as written
        (rewrites only take mentions away, so these counts stay an upper bound)."""
        self.total = {}
        self.own = {}
        for kind, p in pieces:
            own = {}
            for ln in p:
                if ln.kind == "label":
                    continue
                for t in NAME_TOKEN.findall(ln.text.split(";", 1)[0]):
                    own[t] = own.get(t, 0) + 1
                    self.total[t] = self.total.get(t, 0) + 1
            if kind == "fn":
                self.own[id(p[0])] = own

    def named_outside(self, f, name):
        """Whether a line outside function f mentions name."""
        return self.total.get(name, 0) > self.own.get(id(f.lines[0]), {}).get(name, 0)

    def reads_cl(self, name):
        if "argc" not in self.rules:
            return True
        if name in self.local_reads_cl:
            return self.local_reads_cl[name]
        return name not in self.cl_free

    def new_label(self):
        while True:
            self.counter += 1
            name = f"@O{self.counter}"
            if not re.search(rf"(?<![A-Za-z0-9_@?$]){re.escape(name)}(?![A-Za-z0-9_@?$])",
                             self.taken):
                return name


def is_function_label(ln):
    # A label of hand-written code whose name begins with "@@" (the C library's #asm blocks
    # name theirs so) is one inside the function around it, as mivo's numbered labels are.
    return ln.kind == "label" and not MIVO_LABEL.match(ln.name) and \
        not ln.name.startswith(("@O", "@@"))


def split_module(lines):
    """The module's lines as pieces: ('fn', [Line...]) for each function and ('raw', [Line...])
    for everything else, in order."""
    pieces = []
    raw, fn = [], None
    in_code = False
    for ln in lines:
        code = ln.text.split(";", 1)[0].strip().upper()
        if re.match(r"^\S+\s+SEGMENT\b", code) or re.match(r"^\S+\s+ENDS\b", code) \
                or code.startswith("END") and not code.startswith("ENDS"):
            if fn is not None:
                pieces.append(("fn", fn))
                fn = None
            in_code = code.startswith("CODE ") and "SEGMENT" in code
            raw.append(ln)
            continue
        if in_code and is_function_label(ln):
            if fn is not None:
                pieces.append(("fn", fn))
            elif raw:
                pieces.append(("raw", raw))
                raw = []
            fn = [ln]
            continue
        if fn is not None:
            if ln.kind == "other" and re.match(r"^(PUBLIC|EXTRN)\b", code):
                pieces.append(("fn", fn))
                fn = None
                raw.append(ln)
            else:
                fn.append(ln)
        else:
            raw.append(ln)
    if fn is not None:
        pieces.append(("fn", fn))
    if raw:
        pieces.append(("raw", raw))
    return pieces


def mark_case_tables(lines):
    """The words after CALL __switch and after a jump through a table of this pass: kind
    'case'. True when every 'data' line of the function is such a word."""
    i = 0
    while i < len(lines):
        ln = lines[i]
        if ln.kind == "ins" and ln.op == "JMP" and ln.table:
            j = i + 1
            if j < len(lines) and lines[j].kind == "data" and lines[j].table == ln.table:
                lines[j].kind = "case"
                j += 1
                while j < len(lines) and lines[j].kind == "data" and lines[j].table is None:
                    lines[j].kind = "case"
                    j += 1
            i = j
            continue
        if ln.kind == "ins" and ln.op == "CALL" and ln.name == "__switch":
            j = i + 1
            while j < len(lines) and lines[j].kind == "data":
                lines[j].kind = "case"
                if lines[j].name == "0" and (j - i) % 2 == 1:
                    break
                j += 1
            i = j
        i += 1
    return all(ln.kind != "data" for ln in lines)


def understood(lines):
    """Whether every line of the function is one this pass knows the meaning of: then the
    function may be rewritten. A Jcc $+5 must skip exactly the JMP NEAR PTR after it."""
    if not mark_case_tables(lines):
        return False
    for i, ln in enumerate(lines):
        if ln.kind not in ("ins", "label", "blank", "case"):
            return False
        if ln.kind == "ins" and ln.pair and not (
                i + 1 < len(lines) and lines[i + 1].kind == "ins" and lines[i + 1].op == "JMP"
                and lines[i + 1].near):
            return False
        if ln.kind == "ins" and ln.op == "JMP" and ln.table and not any(
                t.table == ln.table for t in lines[i + 1:i + 2]):
            return False
        if ln.kind == "ins" and ln.op == "CALL" and ln.name == "__switch" and \
                Function(lines, None).case_table_end(i) is None:
            return False
    return True


def rule_names():
    from .optrules import RULES
    return list(RULES)


def parse_rules(text):
    """The rule list of -O=LIST: names separated by commas; 'all' for every rule; a name with
    a leading '-' leaves that rule out. Returns the set, or raises ValueError."""
    RULES = rule_names()
    names = set()
    words = [w.strip() for w in text.split(",") if w.strip()]
    if not words:
        raise ValueError("-O= takes a list of rules")
    if all(w.startswith("-") for w in words):
        names = set(RULES)
    for w in words:
        if w == "all":
            names |= set(RULES)
        elif w.startswith("-") and w[1:] in RULES:
            names.discard(w[1:])
        elif w in RULES:
            names.add(w)
        else:
            raise ValueError(f"unknown rule '{w.lstrip('-')}' (the rules: {', '.join(RULES)})")
    return names


def optimize_text(text, rules=None, cl_free=()):
    """The module's assembly text rewritten by the rules (every rule when rules is None).
    cl_free: external functions known not to read CL (the C library's, less its readers)."""
    rules = set(rule_names()) if rules is None else set(rules)
    newline = "\r\n" if "\r\n" in text else "\n"
    lines = [Line(t) for t in text.split(newline)]
    return newline.join(ln.text for ln in rewrite(lines, rules, cl_free, text))


def rewrite(lines, rules, cl_free, text):
    """The module's lines (Line objects of text) after the rules: the lines kept are the
    same objects."""
    from .optrules import apply_rules
    ctx = Context(rules, cl_free, text)
    pieces, functions = settled(lines, ctx)
    done = {}
    for f in functions:
        apply_rules(f, ctx)
        done[id(f.lines[0])] = f.lines
    out = []
    for kind, p in pieces:
        out += done.get(id(p[0]), p) if kind == "fn" else p
    return out


def settled(lines, ctx):
    """The module's pieces and the functions the pass understands, with ctx knowing which
    functions of the module read CL at their entry (one the pass does not understand
    counts as one)."""
    pieces = split_module(lines)
    ctx.count_names(pieces)
    functions = [Function(p, ctx) for kind, p in pieces if kind == "fn" and understood(p)]
    for kind, p in pieces:
        if kind == "fn" and not understood(p):
            ctx.local_reads_cl[p[0].name] = True
    settle_cl(functions, ctx)
    return pieces, functions


def cl_readers(text):
    """The functions of a module (mivo's assembly text) that read CL at their entry, as the
    argc rule finds them."""
    newline = "\r\n" if "\r\n" in text else "\n"
    ctx = Context(set(rule_names()), (), text)
    settled([Line(t) for t in text.split(newline)], ctx)
    return {name for name, reads in ctx.local_reads_cl.items() if reads}


def settle_cl(functions, ctx):
    """Which functions of the module read CL at their entry: at first all of them; a function
    is then found not to when CL is dead at its label, until nothing changes."""
    for f in functions:
        ctx.local_reads_cl[f.lines[0].name] = True
    if "argc" not in ctx.rules:
        return
    changed = True
    while changed:
        changed = False
        for f in functions:
            f.analyse()
            reads = bool(f.live_in[0] & CL)
            if reads != ctx.local_reads_cl[f.lines[0].name]:
                ctx.local_reads_cl[f.lines[0].name] = reads
                changed = True
