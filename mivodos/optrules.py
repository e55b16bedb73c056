"""The rules of the optimizing pass (optimize.py has the model they use: the lines, their
effects and the liveness scan). Each rule makes at most one rewrite per call and says whether
it made one; the driver then scans the function's liveness anew. The docstring of each rule
gives the condition under which its rewrite keeps the program's meaning.

In the conditions, "dead after i" means: not in the liveness scan's set of what may be read
after line i (live_out); "straight code" means lines with no label, jump, call or RET among
them, so that nothing enters or leaves between them."""

import re

from .optimize import (AX, BX, CL, FL, OPPOSITE, COMPARE_JUMP, REG16, REG8, Line, Operand,
                       effects_of, parse_operand, rebuild, size_bound, ALU)

GENERAL = {"AX", "BX", "CX", "DX", "AL", "AH", "BL", "BH", "CL", "CH", "DL", "DH"}


def reg_bits(name):
    return REG16.get(name) or REG8.get(name, 0)


def code_at(f, i):
    """The index of the first line at or after i that is not blank."""
    return f.next_code(i)


def is_ins(f, i, op=None):
    return i < len(f.lines) and f.lines[i].kind == "ins" and (op is None or f.lines[i].op == op)


def straight(ln):
    """An instruction that passes control to the next line only."""
    return ln.kind == "ins" and ln.op not in OPPOSITE and ln.op not in ("JMP", "CALL", "RET")


def straight_after(lines, j):
    """The indices of the instructions from line j on through which control passes in
    order: blank lines passed over, ending before the first that may go elsewhere."""
    while j < len(lines):
        if lines[j].kind != "blank":
            if not straight(lines[j]):
                return
            yield j
        j += 1


def replace(f, i, text):
    f.lines[i] = rebuild(text)


def delete(f, *indices):
    for i in sorted(indices, reverse=True):
        del f.lines[i]


def is_pair(f, i):
    """Jcc $+5 at i with its JMP NEAR PTR at i + 1."""
    return is_ins(f, i) and f.lines[i].pair


def first_code_after_labels(f, i):
    while i < len(f.lines) and f.lines[i].kind in ("blank", "label"):
        i += 1
    return i


def with_ptr(o, size):
    """The text of memory operand o with its size written when it has none."""
    if o.ptr or size is None:
        return o.text
    return ("BYTE" if size == 1 else "WORD") + " PTR " + o.text


# --- cmpjump

def rule_cmpjump(f, ctx):
    """CALL __cc / OR AX,AX / JE or JNE $+5 / JMP NEAR PTR L  ->  CMP BX,AX / Jcc $+5 /
    JMP NEAR PTR L (and CALL __lneg / OR AX,AX / Jx $+5 -> OR AX,AX / J(opposite x) $+5).

    The routine sets AX to 1 when the relation of BX and AX holds, else 0, and changes only
    AX and the flags (CONTRACT.md); the test of that 0/1 then jumps or not. CMP BX,AX with
    the relation's own jump decides the same way. The rewrite leaves AX holding the right
    operand instead of the 0/1 and the flags of CMP instead of those of OR, so it is made
    only when AX and the flags are dead after the pair's jump (on both of its ways).
    __lneg gives 1 exactly when AX is 0, so testing AX itself with the opposite jump is the
    same decision."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.op == "CALL" and
                (ln.name in COMPARE_JUMP or ln.name == "__lneg")):
            continue
        j = code_at(f, i + 1)
        if not (is_ins(f, j, "OR") and [o.text.upper() for o in lines[j].ops] == ["AX", "AX"]):
            continue
        k = code_at(f, j + 1)
        if not (is_pair(f, k) and lines[k].op in ("JE", "JNE")):
            continue
        if f.live_out[k] & (AX | FL):
            continue
        if ln.name == "__lneg":
            replace(f, k, f"{OPPOSITE[lines[k].op]} $+5")
            delete(f, i)
            return True
        cc = COMPARE_JUMP[ln.name]
        jump = cc if lines[k].op == "JNE" else OPPOSITE[cc]
        replace(f, k, f"{jump} $+5")
        replace(f, i, "CMP BX,AX")
        delete(f, j)
        return True
    return False


# --- switch

def case_value(text):
    try:
        v = int(text, 0) if not text.lower().endswith("h") else int(text[:-1], 16)
    except ValueError:
        return None
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def rule_switch(f, ctx):
    """CALL __switch / (label, value) words / 0  ->  a jump through a table of labels, when
    the values are dense: at least 3 cases and a table at most twice the cases plus 4.

    __switch jumps to the label of the first pair whose value equals AX, else to the code
    after the ending 0 word, and changes BX, CX and the flags (CONTRACT.md). The new code
    takes BX = AX - smallest value; when BX is above (unsigned) the largest value less the
    smallest it jumps to the code after the old table (which gets a label), else through the
    table word BX, which holds the label of the first pair with that value, or that same
    default label where no pair has it. The subtraction and comparison are 16-bit as the
    routine's comparison is, so every value reaches the same place. It changes BX and the
    flags only, which is less than the routine may."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.op == "CALL" and ln.name == "__switch"):
            continue
        end = f.case_table_end(i)
        if end is None:
            continue
        cases = {}
        ok = True
        for j in range(i + 1, end, 2):
            v = case_value(lines[j + 1].name)
            if v is None:
                ok = False
                break
            cases.setdefault(v, lines[j].name)
        if not ok or len(cases) < 3:
            continue
        low, high = min(cases), max(cases)
        span = high - low + 1
        if span > 2 * len(cases) + 4:
            continue
        after = end + 1
        new = []
        if after < len(lines) and lines[after].kind == "label":
            default = lines[after].name
        else:
            default = ctx.new_label()
            new_label = Line(f"{default}:")
        table = ctx.new_label()
        code = ["MOV BX,AX"]
        if low != 0:
            code.append(f"SUB BX,{low}")
        code += [f"CMP BX,{span - 1}", "JBE $+5", f"JMP NEAR PTR {default}", "SHL BX,1",
                 f"JMP {table}[BX]"]
        new = [rebuild(c) for c in code]
        words = [Line(f"{table} DW {cases.get(low, default)}")] + \
            [Line(f" DW {cases.get(v, default)}") for v in range(low + 1, high + 1)]
        for w in words:
            w.kind = "case"
        tail = [] if after < len(lines) and lines[after].kind == "label" else [new_label]
        f.lines[i:end + 1] = new + words + tail
        return True
    return False


# --- known

def test_of_ax(f, t):
    """OR AX,AX / JE or JNE $+5 / JMP NEAR PTR M at t: (jump, M, index after the pair)."""
    lines = f.lines
    if not (is_ins(f, t, "OR") and [o.text.upper() for o in lines[t].ops] == ["AX", "AX"]):
        return None
    p = t + 1
    if not (is_pair(f, p) and lines[p].op in ("JE", "JNE")):
        return None
    return lines[p].op, lines[p + 1].name, p + 2


def known_ax(ln):
    if ln.kind != "ins" or len(ln.ops) != 2 or ln.ops[0].text.upper() != "AX":
        return None
    if ln.op == "MOV" and ln.ops[1].kind == "imm" and ln.ops[1].value is not None:
        return ln.ops[1].value & 0xFFFF
    if ln.op in ("XOR", "SUB") and ln.ops[1].text.upper() == "AX":
        return 0
    return None


def rule_known(f, ctx):
    """MOV AX,n (or XOR AX,AX) followed, directly or by a JMP, by labels and the test
    OR AX,AX / JE or JNE $+5 / JMP NEAR PTR M  ->  the same load, then JMP straight to where
    the test goes with AX = n.

    This is the end of mivo's code for && and ||, whose 0/1 is tested again at once. The
    jump goes where the test would have sent that value of AX, with AX the same; what
    differs there is the flags (those of the load or of nothing, instead of OR's), so the
    rewrite is made only when the flags are dead at the destination. When the test's way on
    is the code after its pair, that code gets a label."""
    lines = f.lines
    for i, ln in enumerate(lines):
        n = known_ax(ln)
        if n is None:
            continue
        k = code_at(f, i + 1)
        via_jump = is_ins(f, k, "JMP") and not lines[k].near and not lines[k].table
        if via_jump:
            target = f.label_index.get(lines[k].name)
            if target is None:
                continue
            t = first_code_after_labels(f, target)
        else:
            t = first_code_after_labels(f, k)
            if t == k:
                continue  # no label between: the plain sequence, for the other rules
        test = test_of_ax(f, t)
        if test is None:
            continue
        jump, far, on = test
        skips = (n != 0) if jump == "JNE" else (n == 0)
        new_label_at = None
        if skips:
            if on >= len(lines):
                continue
            if f.live_in[on] & FL:
                continue
            if lines[on].kind == "label":
                dest = lines[on].name
            else:
                dest = ctx.new_label()
                new_label_at = on
        else:
            d = f.label_index.get(far)
            if d is None or f.live_in[d] & FL:
                continue
            dest = far
        if via_jump and lines[k].name == dest:
            continue
        if via_jump:
            replace(f, k, f"JMP {dest}")  # in place: no index moves
        if new_label_at is not None:
            lines.insert(new_label_at, Line(f"{dest}:"))
        if not via_jump:
            lines.insert(i + 1, rebuild(f"JMP {dest}"))  # i < new_label_at
        return True
    return False


# --- jumps

def labels_at(f, i):
    """The names of the labels from line i up to the next code line."""
    names = set()
    while i < len(f.lines) and f.lines[i].kind in ("blank", "label"):
        if f.lines[i].kind == "label":
            names.add(f.lines[i].name)
        i += 1
    return names


def names_used(f):
    """The names that the function's lines other than its labels mention."""
    used = set()
    for ln in f.lines:
        if ln.kind != "label":
            used.update(NAME_TOKEN.findall(ln.text.split(";", 1)[0]))
    return used


NAME_TOKEN = re.compile(r"[A-Za-z_@?$][A-Za-z0-9_@?$]*")


def rule_jumps(f, ctx):
    """Jumps that go nowhere or to another jump, and code no jump reaches:
    - JMP L where L follows (only labels between): removed;
    - Jcc $+5 / JMP NEAR PTR L where L follows the pair: removed (both ways go on there);
    - a plain JMP or a pair's JMP NEAR PTR to L whose first instruction is JMP M: to M;
    - Jcc $+5 / JMP NEAR PTR X / JMP Y / X:  ->  Jopposite $+5 / JMP NEAR PTR Y / X:
      (the condition held went to Y through the second jump, not holding went on to X);
    - an instruction after a plain JMP or RET, before any label: removed (none reaches it:
      a Jcc $+5 reaches only the line after a JMP NEAR PTR, never after a plain JMP);
    - a label of mivo's or of this pass (_n, @On) that no line of the module names: removed.
    A short jump is never moved to another label here: its reach was checked for its own."""
    lines = f.lines
    used = None
    for i, ln in enumerate(lines):
        if ln.kind == "label" and re.fullmatch(r"_[0-9]+|@O[0-9]+", ln.name):
            if used is None:
                used = names_used(f)
            if ln.name in used or ctx.named_outside(f, ln.name):
                continue
            delete(f, i)
            return True
        if ln.kind != "ins":
            continue
        if ln.op == "JMP" and not ln.table and not (i > 0 and is_pair(f, i - 1)):
            if ln.name in labels_at(f, i + 1):
                delete(f, i)
                return True
            t = f.label_index.get(ln.name)
            if t is not None:
                u = first_code_after_labels(f, t)
                if is_ins(f, u, "JMP") and not lines[u].table and lines[u].name != ln.name \
                        and not is_pair(f, u - 1):
                    replace(f, i, f"JMP {'NEAR PTR ' if ln.near else ''}{lines[u].name}")
                    return True
            k = i + 1
            if k < len(lines) and lines[k].kind == "ins":
                delete(f, k)
                return True
        if ln.op == "RET":
            k = i + 1
            if k < len(lines) and lines[k].kind == "ins":
                delete(f, k)
                return True
        if ln.pair:
            far = lines[i + 1].name
            if far in labels_at(f, i + 2):
                delete(f, i, i + 1)
                return True
            t = f.label_index.get(far)
            if t is not None:
                u = first_code_after_labels(f, t)
                if is_ins(f, u, "JMP") and not lines[u].table and lines[u].name != far \
                        and not is_pair(f, u - 1):
                    replace(f, i + 1, f"JMP NEAR PTR {lines[u].name}")
                    return True
            k = i + 2
            if is_ins(f, k, "JMP") and not lines[k].table and not lines[k].near \
                    and far in labels_at(f, k + 1):
                replace(f, i, f"{OPPOSITE[ln.op]} $+5")
                replace(f, i + 1, f"JMP NEAR PTR {lines[k].name}")
                delete(f, k)
                return True
    return False


# --- local

def rule_local(f, ctx):
    """LEA BX,d[BP] (or MOV BX,OFFSET s+c) whose value is used only as the address of memory
    operands [BX] or k[BX] until BX is dead or set anew  ->  those operands as (d+k)[BP]
    (or s+c+k, its size written), and the LEA (the MOV) removed.

    Along straight code after the load, no instruction changes BX and every one that reads it
    reads it as the base of a memory operand; so each such operand addresses d+k from BP
    (BP is never changed by compiled code in a function's body) or s+c+k. After the last of
    them BX is dead or set anew, so its value is not needed."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and len(ln.ops) == 2 and ln.ops[0].text.upper() == "BX"):
            continue
        src = ln.ops[1]
        if ln.op == "LEA" and src.base == "BP" and src.sym is None and not src.seg:
            form = ("bp", src.disp, None)
        elif ln.op == "MOV" and src.kind == "imm" and src.text.upper().startswith("OFFSET "):
            m = re.fullmatch(r"OFFSET\s+(\S+?)\s*(?:\+\s*(-?[0-9]+))?", src.text, re.I)
            if not m or not re.fullmatch(r"[A-Za-z_@?$][A-Za-z0-9_@?$]*", m.group(1)):
                continue
            form = ("sym", int(m.group(2) or 0), m.group(1))
        else:
            continue
        j = i + 1
        index = None
        if form[0] == "sym":
            # MOV BX,OFFSET s / ADD BX,X: BX = X + s, so [BX] is s+c[BX] once BX = X
            a = code_at(f, i + 1)
            if is_ins(f, a, "ADD") and lines[a].ops[0].kind == "reg" and \
                    lines[a].ops[0].reg == "BX" and lines[a].ops[1].kind in ("reg", "mem") and \
                    not lines[a].ops[1].bits() & BX and not lines[a].ops[1].seg and \
                    not (f.live_out[a] & FL):
                if lines[a].ops[1].kind == "reg" and lines[a].ops[1].size != 2:
                    continue
                index = a
                j = a + 1
        uses = []
        ok = False
        for j in straight_after(lines, j):
            m_ln = lines[j]
            reads, writes, _ = effects_of(m_ln)
            if reads & BX:
                good = True
                for o in m_ln.ops:
                    if o.kind == "reg" and o.bits() & BX:
                        good = False
                    elif o.kind == "mem" and o.regs & BX:
                        if o.base != "BX" or o.sym is not None or o.seg:
                            good = False
                        elif form[0] == "sym" and o.ptr is None and operand_size(m_ln) is None:
                            good = False
                if not good or m_ln.op == "LEA" and (form[0] == "sym" or index is not None):
                    break
                uses.append(j)
            if writes & BX:
                ok = True
                break
            if not (f.live_out[j] & BX):
                ok = True
                break
        if not ok or not uses:
            continue
        for u in uses:
            ul = lines[u]
            texts = []
            for o in ul.ops:
                if o.kind == "mem" and o.regs & BX:
                    k = form[1] + o.disp
                    ptr = f"{o.ptr} PTR " if o.ptr else ""
                    if index is not None:
                        size = operand_size(ul) or 2
                        ptr = ptr or ("BYTE PTR " if size == 1 else "WORD PTR ")
                        texts.append(f"{ptr}{form[2]}[BX]" if k == 0 else
                                     f"{ptr}{form[2]}+{k}[BX]" if k > 0 else
                                     f"{ptr}{form[2]}{k}[BX]")
                    elif form[0] == "bp":
                        texts.append(f"{ptr}{k}[BP]" if k else f"{ptr}[BP]")
                    else:
                        size = operand_size(ul) or 2
                        ptr = ptr or ("BYTE PTR " if size == 1 else "WORD PTR ")
                        texts.append(f"{ptr}{form[2]}+{k}" if k >= 0 else f"{ptr}{form[2]}{k}")
                else:
                    texts.append(o.text)
            replace(f, u, f"{ul.op} {','.join(texts)}")
        if index is not None:
            replace(f, index, f"MOV BX,{lines[index].ops[1].text}")
        delete(f, i)
        return True
    return False


def operand_size(ln):
    for o in ln.ops:
        if o.size:
            return o.size
    if ln.op in ("PUSH", "POP"):
        return 2
    return None


# --- fold

FOLD_SECOND = ALU | {"CMP", "TEST", "MOV"}


def folded(j_ln, reg, src):
    """The text of instruction j_ln with register reg (which it reads) replaced by the operand
    src, or None when the 8086 has no such form or reg is read in another way too."""
    op, ops = j_ln.op, j_ln.ops
    bits = reg_bits(reg)
    size = 2 if reg in REG16 else 1
    if len(ops) == 2 and op in FOLD_SECOND and ops[1].kind == "reg" and ops[1].reg == reg \
            and not (ops[0].bits() & bits):
        if op in ("XOR", "SUB") and ops[0].kind == "reg" and src.kind == "reg" \
                and src.reg == ops[0].reg:
            return None  # XOR AX,AX would read as a clearing of AX: the same, but keep it plain
        if ops[0].kind == "mem" and src.kind == "mem":
            return None
        if src.kind == "imm":
            if op == "MOV" and ops[0].kind == "reg":
                return f"MOV {ops[0].text},{src.text}"
            return f"{op} {with_ptr(ops[0], size) if ops[0].kind == 'mem' else ops[0].text}," \
                   f"{src.text}"
        return f"{op} {ops[0].text},{src.text}"
    if len(ops) == 2 and op in ("CMP", "TEST") and ops[0].kind == "reg" and ops[0].reg == reg \
            and not (ops[1].bits() & bits):
        if src.kind == "imm" or (src.kind == "mem" and ops[1].kind == "mem"):
            return None
        first = with_ptr(src, size) if src.kind == "mem" and ops[1].kind == "imm" else src.text
        return f"{op} {first},{ops[1].text}"
    if len(ops) == 1 and ops[0].kind == "reg" and ops[0].reg == reg and size == 2:
        if op == "PUSH" and src.kind in ("reg", "mem"):
            return f"PUSH {src.text}"
        if op in ("MUL", "IMUL", "DIV", "IDIV") and src.kind in ("reg", "mem"):
            return f"{op} {with_ptr(src, 2) if src.kind == 'mem' else src.text}"
    return None


def rule_fold(f, ctx):
    """MOV R,S (or XOR R,R, as S = 0) and, later in straight code, the one instruction that
    reads R, with R dead after it  ->  that instruction reading S itself; the MOV removed.
    Comparisons against constants come out of this: MOV AX,200 / CMP BX,AX -> CMP BX,200,
    then MOV BX,-2[BP] / CMP BX,200 -> CMP WORD PTR -2[BP],200.

    Between the two, no instruction reads or changes R, none changes a register S is or
    addresses through, and when S is memory none writes memory; so S there still has the
    value R was given, and R is needed nowhere else. The instruction's form with S in R's
    place must exist on the 8086 (no two memory operands, no immediate as the first operand of
    a comparison, no PUSH of an immediate); a memory operand without a size gets R's. XOR R,R
    also set the flags: it is folded only when they are dead after it."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if ln.kind != "ins" or len(ln.ops) != 2 or ln.ops[0].kind != "reg" \
                or ln.ops[0].reg not in GENERAL:
            continue
        reg = ln.ops[0].reg
        if ln.op == "MOV":
            src = ln.ops[1]
            if src.kind == "reg" and src.reg not in GENERAL:
                continue
        elif ln.op == "XOR" and ln.ops[1].kind == "reg" and ln.ops[1].reg == reg:
            if f.live_out[i] & FL:
                continue
            src = Operand("imm", "0", value=0)
        else:
            continue
        bits = reg_bits(reg)
        src_bits = src.bits()
        for j in straight_after(lines, i + 1):
            m_ln = lines[j]
            reads, writes, mem_write = effects_of(m_ln)
            if reads & bits:
                text = folded(m_ln, reg, src)
                if text is None and reg in REG16 and src.kind == "imm" and src.value is not None:
                    low = reg[0] + "L"  # a store of the low half of a loaded number
                    if reads & bits == reg_bits(low):
                        text = folded(m_ln, low, Operand("imm", str(src.value & 0xFF),
                                                         value=src.value & 0xFF))
                if text is not None and not (f.live_out[j] & bits):
                    parts = text.split(None, 1)
                    if parts[0] == "MOV" and len(set(parts[1].split(","))) == 1:
                        delete(f, i, j)  # MOV R,S then MOV S,R: the second moves nothing
                    else:
                        replace(f, j, text)
                        delete(f, i)
                    return True
                break
            if writes & bits or writes & src_bits or (src.kind == "mem" and mem_write):
                break
    return False


# --- pushpop

def rule_pushpop(f, ctx):
    """PUSH X, then straight code without stack operations, then POP R  ->  MOV R,X in the
    place of the PUSH, the POP removed (both removed when X is R).

    MOV R,X reads X where the PUSH read it, so R gets the word the POP would have taken.
    Between the two no instruction reads or changes R (when X is R: none changes it), so no
    instruction sees R set earlier. Nothing between uses
    the stack (no PUSH, POP, CALL or change of SP), so the word the POP took is the one the
    PUSH left; the stack below SP is not read by compiled code."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.op == "PUSH"):
            continue
        x = ln.ops[0]
        if x.kind == "reg" and x.reg not in GENERAL or x.kind == "mem" and x.seg:
            continue
        between = []
        found = None
        for j in straight_after(lines, i + 1):
            m_ln = lines[j]
            if m_ln.op == "POP":
                found = j
                break
            if m_ln.op == "PUSH" or any(o.kind == "reg" and o.reg == "SP" for o in m_ln.ops):
                break
            reads, writes, mem_write = effects_of(m_ln)
            between.append((reads, writes))
        if found is None:
            continue
        r = lines[found].ops[0].reg
        if r not in ("AX", "BX", "CX", "DX"):
            continue
        rb = reg_bits(r)
        same = x.kind == "reg" and x.reg == r  # then reading R between is reading X
        if any((wr if same else rd | wr) & rb for rd, wr in between):
            continue
        if x.kind == "reg" and x.reg == r:
            delete(f, i, found)
        else:
            replace(f, i, f"MOV {r},{x.text}")
            delete(f, found)
        return True
    return False


# --- argc

def rule_argc(f, ctx):
    """MOV CL,n (or XOR CL,CL) with CL dead after it  ->  removed, where the scan knows which
    callees do not read CL: a function of this module at whose label CL is dead (its body
    reaches no MIVOARGC and no other reader of CL before setting CL), and the C library's
    functions other than those CONTRACT.md lists as reading it. XOR CL,CL also set the
    flags: removed only when they are dead too."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and len(ln.ops) == 2 and ln.ops[0].text.upper() == "CL"):
            continue
        if ln.op == "MOV" and ln.ops[1].kind == "imm":
            dead = not (f.live_out[i] & CL)
        elif ln.op == "XOR" and ln.ops[1].text.upper() == "CL":
            dead = not (f.live_out[i] & (CL | FL))
        else:
            continue
        if dead:
            delete(f, i)
            return True
    return False


# --- dead

def rule_dead(f, ctx):
    """An instruction whose only effect is to set registers and flags that are all dead after
    it  ->  removed. Not a division (it may stop the program, dividing by 0), not a memory
    write, not a stack operation, and never one that sets BP, SP, SI, DI or a segment
    register (the scan keeps those always live)."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not straight(ln) or ln.op in ("PUSH", "POP", "DIV", "IDIV"):
            continue
        reads, writes, mem_write = effects_of(ln)
        if mem_write or not writes:
            continue
        if not (writes & f.live_out[i]):
            delete(f, i)
            return True
    return False


# --- shortjump

def rule_shortjump(f, ctx):
    """Jcc $+5 / JMP NEAR PTR L  ->  Jopposite L, when L is in the short jump's reach.

    The pair goes to L exactly when the condition does not hold. The reach is checked with an
    upper bound of every line's size between the jump and L (size_bound): the short jump's
    displacement is at most 127 forward, 128 back. Later rewrites of this rule only make code
    shorter, so a jump found in reach stays in reach."""
    lines = f.lines
    sizes = [size_bound(ln) for ln in lines]
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.pair):
            continue
        target = f.label_index.get(lines[i + 1].name)
        if target is None:
            continue
        if target > i:
            span = sizes[i + 2:target]
            limit = 127
        else:
            span = sizes[target:i]
            limit = 126
        if any(s is None for s in span) or sum(span) > limit:
            continue
        replace(f, i, f"{OPPOSITE[ln.op]} {lines[i + 1].name}")
        delete(f, i + 1)
        return True
    return False


# --- xchg

def rule_xchg(f, ctx):
    """MOV AX,S / XCHG AX,BX  ->  MOV AX,BX / MOV BX,S (and the same with AX and BX
    trading places), when S reads neither AX nor BX.

    Both give AX the old BX and BX the value of S; S is read at the same point as before
    with the same registers. The two moves let fold take S (or what BX was loaded from)
    into the instruction that uses it."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.op == "MOV" and ln.ops[0].kind == "reg"
                and ln.ops[0].reg in ("AX", "BX")):
            continue
        j = code_at(f, i + 1)
        if not (is_ins(f, j, "XCHG") and {o.text.upper() for o in lines[j].ops} == {"AX", "BX"}):
            continue
        src = ln.ops[1]
        if src.bits() & (AX | BX):
            continue
        a = ln.ops[0].reg
        b = "BX" if a == "AX" else "AX"
        replace(f, i, f"MOV {a},{b}")
        replace(f, j, f"MOV {b},{src.text}")
        return True
    return False


# --- rmw

def rule_rmw(f, ctx):
    """MOV R,M / INC R, DEC R, NEG R, NOT R or OP R,X / MOV M,R, with R dead after the store
    ->  the one instruction on M itself (INC WORD PTR M ...).

    M is the same operand text at both ends and the instruction between changes no register
    M addresses through, so both name the same memory; X is a register other than R or a
    number. The memory ends with the same value and the flags are those of the same
    operation; R is not needed after."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if not (ln.kind == "ins" and ln.op == "MOV" and ln.ops[0].kind == "reg"
                and ln.ops[0].reg in GENERAL and ln.ops[1].kind == "mem" and not ln.ops[1].seg):
            continue
        r, m = ln.ops[0].reg, ln.ops[1]
        j = code_at(f, i + 1)
        k = code_at(f, j + 1)
        if not (is_ins(f, j) and is_ins(f, k, "MOV") and straight(lines[j])):
            continue
        mid, st = lines[j], lines[k]
        rb = reg_bits(r)
        if mid.op in ("ADD", "AND", "OR", "XOR") and len(mid.ops) == 2 \
                and mid.ops[0].kind == "reg" and mid.ops[0].reg == r and mid.ops[1].kind == "mem" \
                and st.ops[0].kind == "mem" and st.ops[0].text == mid.ops[1].text \
                and st.ops[1].kind == "reg" and st.ops[1].reg == r and not (f.live_out[k] & rb) \
                and not mid.ops[1].seg:
            # MOV R,X / OP R,M / MOV M,R -> MOV R,X / OP M,R: the operation is commutative
            replace(f, j, f"{mid.op} {mid.ops[1].text},{r}")
            delete(f, k)
            return True
        if not (st.ops[0].kind == "mem" and st.ops[0].text == m.text and st.ops[1].kind == "reg"
                and st.ops[1].reg == r):
            continue
        size = 2 if r in REG16 else 1
        if mid.op in ("INC", "DEC", "NEG", "NOT") and mid.ops[0].kind == "reg" \
                and mid.ops[0].reg == r:
            text = f"{mid.op} {with_ptr(m, size)}"
        elif mid.op in ALU and len(mid.ops) == 2 and mid.ops[0].kind == "reg" \
                and mid.ops[0].reg == r and (mid.ops[1].kind == "imm" or mid.ops[1].kind == "reg"
                                             and not mid.ops[1].bits() & rb):
            if mid.ops[1].kind == "reg" and mid.ops[1].size != size:
                continue
            first = with_ptr(m, size) if mid.ops[1].kind == "imm" else m.text
            text = f"{mid.op} {first},{mid.ops[1].text}"
        else:
            continue
        _, writes, _ = effects_of(mid)
        if writes & m.regs or f.live_out[k] & rb:
            continue
        replace(f, i, text)
        delete(f, j, k)
        return True
    return False


# --- test0

def rule_test0(f, ctx):
    """MOV R,S / OR R,R (R dead after)  ->  CMP S,0; and CBW / OR AX,AX (AH dead after)  ->
    OR AL,AL.

    OR R,R and CMP R,0 set the flags that jumps read (zero, sign, carry and overflow clear,
    parity) alike. After CBW, AX is 0 exactly when AL is, and has AL's sign."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if ln.kind != "ins":
            continue
        j = code_at(f, i + 1)
        if not (is_ins(f, j, "OR") and lines[j].ops[0].kind == "reg"
                and lines[j].ops[1].kind == "reg" and lines[j].ops[0].reg == lines[j].ops[1].reg):
            continue
        r = lines[j].ops[0].reg
        if ln.op == "CBW" and r == "AX" and not (f.live_out[j] & reg_bits("AH")):
            replace(f, j, "OR AL,AL")
            delete(f, i)
            return True
        if ln.op == "MOV" and ln.ops[0].kind == "reg" and ln.ops[0].reg == r and r in GENERAL \
                and ln.ops[1].kind in ("mem", "reg") and not (f.live_out[j] & reg_bits(r)):
            size = 2 if r in REG16 else 1
            src = ln.ops[1]
            if src.kind == "reg" and src.reg not in GENERAL:
                continue
            text = f"CMP {with_ptr(src, size)},0" if src.kind == "mem" else \
                f"OR {src.text},{src.text}"
            replace(f, i, text)
            delete(f, j)
            return True
    return False


# --- adjsp

def rule_adjsp(f, ctx):
    """ADD SP,2 with CX and the flags dead after it  ->  POP CX (one byte instead of three).

    Both raise SP by 2; POP CX also sets CX to the word it takes, and leaves the flags as
    they were instead of setting them: neither is read after."""
    lines = f.lines
    for i, ln in enumerate(lines):
        if ln.kind == "ins" and ln.op == "ADD" and [o.text.upper() for o in ln.ops] == ["SP", "2"] \
                and not (f.live_out[i] & (reg_bits("CX") | FL)):
            replace(f, i, "POP CX")
            return True
    return False


RULES = {
    "cmpjump": rule_cmpjump,
    "switch": rule_switch,
    "known": rule_known,
    "jumps": rule_jumps,
    "local": rule_local,
    "xchg": rule_xchg,
    "fold": rule_fold,
    "rmw": rule_rmw,
    "test0": rule_test0,
    "pushpop": rule_pushpop,
    "argc": rule_argc,
    "dead": rule_dead,
    "adjsp": rule_adjsp,
    "shortjump": rule_shortjump,
}
LAST = ("shortjump",)  # run once the others are done: they may lengthen code


def apply_rules(f, ctx):
    """Runs the rules of ctx on the function until none applies, shortjump after the rest."""
    first = [r for r in RULES if r in ctx.rules and r not in LAST]
    for group in (first, [r for r in LAST if r in ctx.rules]):
        f.analyse()
        changed = True
        rounds = 0
        while changed and rounds < 100000:
            changed = False
            for name in group:
                while RULES[name](f, ctx):
                    f.analyse()
                    changed = True
                    rounds += 1
