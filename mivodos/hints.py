"""Notes on C that is not in mivo's language, and warnings where mivo accepts text silently
that surely means something else.

The program is looked at line by line as mivo read it (include files where they were read):
each line gets a code view (comments and the insides of strings and character constants
blanked), the brace depth at its start, and whether mivo compiles it at all (not inside an
#asm block, not excluded by #ifdef/#ifndef). NOTES holds, in order of preference, a pattern of
the code view and the note shown after a diagnostic on a line that matches it.
"""

import re

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
# A name that is no statement keyword, where a function's name is looked for.
FUNCTION = r"(?!(?:for|while|if|switch|return|sizeof)\b)[A-Za-z_][A-Za-z0-9_]*"
TYPE = r"(?:unsigned\s+(?:int|char)|int|char|unsigned)"


def old_style(m):
    """The fields of the note on a typed parameter list: the definition written old-style,
    pointers to pointers and arrays of pointers as int pointers."""
    params, decls = [], []
    for part in m.group("params").split(","):
        words = re.findall(rf"{NAME}|\*|\[\s*\]", part)
        names = [w for w in words if re.fullmatch(NAME, w) and w not in TYPE_WORDS]
        if not names:
            continue
        name = names[-1]
        kind = " ".join(w for w in words if w in TYPE_WORDS and w != "void") or "int"
        stars = words.count("*") + sum(1 for w in words if w.startswith("["))
        params.append(name)
        decls.append(f"int *{name};" if stars > 1 else f"{kind} {'*' * stars}{name};")
    return {"definition": f"{m.group('name')}({', '.join(params)}) {' '.join(decls)}".strip()}


TYPE_WORDS = {"unsigned", "int", "char", "void"}


def pointer_name(m):
    """The name in the note on pointers to pointers: the one declared, else argv."""
    return {"name": m.group("name") or m.group("array") or "argv"}


def note(pattern, text, inside=False, after=None, fields=None):
    """A row of NOTES: the pattern on the line's code view; the note, where {0}, {1}... are
    the pattern's groups and named fields come from fields(match, line, before) (which may
    return None: the row does not apply); inside: only inside a function body; after: only
    after this message of mivo."""
    return re.compile(pattern), inside, after, text, fields


def undeclared(m, line, before):
    """The fields of the note on an assignment to a name that nothing declares: the name,
    and the declaration to write (a FILE * line declares nothing)."""
    known = known_names(line, before)
    for name in re.findall(ASSIGNED, line.code):
        if name[:8] in known:
            continue
        stream = next((b for b in reversed(before) if b.active and
                       re.match(rf"^\s*FILE\s*\*\s*{name}\b", b.code)), None)
        if stream is not None:
            return {"name": name, "why": f" (FILE *{name}; at line {stream.number} declares "
                                          "nothing: mivo's C has no FILE type, a stream is an "
                                          f"int): write int {name};"}
        return {"name": name, "why": f": declare it first, among the function's locals or "
                                     f"as a global (int {name};)"}
    return None


ASSIGNED = rf"(?:^|[;{{(,]|\belse\b)\s*({NAME})\s*(?:[-+*/%&|^]|<<|>>)?=(?!=)"


def undeclared_parameters(m, line, before):
    """The fields of the note on an old-style definition whose parameters are not declared:
    the definition with a declaration (int) for each parameter the line does not declare."""
    params = [p.strip() for p in m.group("params").split(",") if p.strip()]
    rest = m.group("rest")
    missing = [p for p in params if not re.search(rf"\b{p}\b", rest)]
    if not missing or not all(re.fullmatch(NAME, p) for p in params):
        return None
    decls = " ".join(f"int {p};" for p in missing)
    head = f"{m.group('name')}({', '.join(params)}) {rest.strip()}".strip()
    return {"names": ", ".join(missing), "definition": f"{head} {decls}".replace("  ", " ")}


def too_big(m, line, before):
    """The fields of the note on an array too large: its size as written."""
    for size in re.findall(r"\[\s*(\w+)\s*\]", line.code):
        value = number_value(size)
        if value is not None and 32767 < value < 65536:
            return {"size": size}
    return None


def number_value(text):
    """The value of an integer constant as written (decimal, 0x hexadecimal, 0 octal), or
    None when the text is none."""
    try:
        if re.fullmatch(r"0[xX][0-9A-Fa-f]+", text):
            return int(text, 16)
        if re.fullmatch(r"0[0-7]*", text):
            return int(text, 8)
        if re.fullmatch(r"[1-9][0-9]*", text):
            return int(text)
    except ValueError:
        pass
    return None


KEYWORDS = {"int", "char", "unsigned", "extern", "if", "else", "while", "for", "do",
            "switch", "case", "default", "break", "continue", "return", "goto", "sizeof"}


def known_names(line, before):
    """The names (their first 8 characters) that mean something where the line stands: the
    macros and globals read before it, the functions defined or called, and, inside a
    function body, its parameters and the locals declared before the line."""
    known = set()
    head = None  # the index in before of the current function's head
    for i, b in enumerate(before):
        if not b.active:
            continue
        m = re.match(rf"\s*#\s*define\s+({NAME})", b.code)
        if m:
            known.add(m.group(1)[:8])
            continue
        if b.depth == 0:
            for d in declarations(b.code):
                known.add(d.name[:8])
            if re.match(rf"^\s*(?:{TYPE}\s*\**\s*)?{FUNCTION}\s*\(", b.code):
                head = i
    known.update(n[:8] for n in re.findall(rf"({NAME})\s*\(", line.code))
    if line.depth > 0 and head is not None:
        for b in before[head:]:
            if not b.active:
                continue
            if b.depth == 0:  # the head and the parameter declarations
                known.update(w[:8] for w in re.findall(NAME, b.code) if w not in KEYWORDS)
            elif re.match(rf"^\s*[{{]?\s*(?:extern\s+)?{TYPE}\b", b.code):
                known.update(w[:8] for w in re.findall(NAME, b.code) if w not in KEYWORDS)
    return known


def array_of_arrays(m, line, before):
    return {"name": m.group(1), "rows": m.group(2).strip(), "cols": m.group(3).strip()}


def without_comma(m, line, before):
    return {"list": re.sub(r",\s*\}", "}", m.group(0))}


# The notes shown after a diagnostic on a line whose code view matches, in order of
# preference: the first row that applies gives the note.
NOTES = (
    note(r"^\s*#\s*$",
         "a line holding only # is no directive in mivo's C: leave it out"),
    note(r"^\s*#\s+(include|define|ifdef|ifndef|else|endif|asm|endasm)\b",
         "mivo takes a directive with the # right before its name: write #{0}"),
    note(r"^\s*#\s*(include|define)\b",
         "#{0} is a directive only between functions in mivo's C: move the line out of the "
         "function body", inside=True),
    note(r"^\s*#\s*(if|elif|undef|pragma|error|line)\b",
         "mivo's preprocessor has no #{0}: it knows #include, #define (without parameters), "
         "#ifdef, #ifndef, #else and #endif"),
    note(rf"\bfor\s*\(\s*{TYPE}\s+({NAME})",
         "a for statement declares nothing in mivo's C: declare {0} among the block's locals "
         "and write for ({0} = ...", inside=True),
    note(r"^\s*FILE\b\s*\**\s*(\w*)",
         "mivo's C has no FILE type: a stream is an int (the DOS handle that fopen gives, 0 "
         "when it fails): write int {0};"),
    note(rf"^\s*extern\b", "extern declarations stand between functions in mivo's C: move the "
         "line before the function (the name is then known in every function after it)",
         inside=True),
    note(r"\[", "mivo's C has no arrays of more than 32767 elements (a size is a 16-bit "
         "number, and {size} is negative in it): make the array smaller",
         after="negative size illegal", fields=too_big),
    note(rf"({NAME})\s*\[([^\]]*)\]\s*\[([^\]]*)\]",
         "mivo's C has no arrays of arrays: declare one array of {rows} * {cols} elements "
         "({name}[{rows} * {cols}]) and index it {name}[row * {cols} + column]",
         fields=array_of_arrays),
    note(r"\{[^{}]*,\s*\}", "an initializer list takes no comma after its last value in "
         "mivo's C: write {list}", after="invalid expression", fields=without_comma),
    note(rf"^\s*(?:{TYPE})\s+({NAME})\s*\[[^\]]*\]\s*=\s*\{{", "an int array's initializer "
         "takes numbers only in mivo's C: declare the array without it and assign the "
         "strings in a function ({0}[0] = \"ab\";), or see the guide's tables of strings",
         after="must assign to char pointer or char array"),
    note(rf"\bchar\s*\*\s*({NAME})\s*\[[^\]]*\]\s*=", "mivo's C has no arrays of pointers: "
         "for a table of strings declare int {0}[N]; (its elements hold addresses) and assign "
         "the strings in a function ({0}[0] = \"a\";), or keep them in one char array "
         "(see the guide's tables of strings)"),
    note(rf"^\s*(?:extern\s+)?(?:{TYPE}\s*\**\s*)?({FUNCTION})\s*\([^)]*\b(?:{TYPE}|void)\b[^)]*\)\s*;",
         "mivo's C has no prototypes: a function is called without any declaration "
         "before its definition; leave this line out"),
    note(rf"^\s*(?:void\s+)?({FUNCTION})\s*\(\s*void\s*\)",
         "an empty parameter list is written () in mivo's C: write {0}()"),
    note(rf"^\s*({TYPE}(?:\s*\*)*)\s*(main)\s*\(",
         "a function has no return type in mivo's C (every function returns int): "
         "write main() without {0}"),
    note(rf"^\s*({TYPE}(?:\s*\*)*)\s*({FUNCTION})\s*\([^)]*\)\s*(?!;)",
         "a function has no return type in mivo's C (every function returns int): "
         "write {1}(...) without {0}"),
    note(rf"^\s*(?P<name>{FUNCTION})\s*\((?P<params>\s*(?:{TYPE}|void)\b[^)]*)",
         "mivo's C takes old-style parameter lists: write {definition} {{ ... }}",
         fields=lambda m, line, before: old_style(m)),
    note(rf"^\s*(?P<name>{FUNCTION})\s*\((?P<params>[^)]*)\)(?P<rest>[^{{]*)",
         "a parameter is declared after the ) in mivo's C, or it is not known: declare "
         "{names} there: {definition} {{ ... }}", after="wrong number of arguments",
         fields=undeclared_parameters),
    note(rf"\*\s*\*\s*(?P<name>{NAME})?|\bchar\s*\*\s*(?P<array>{NAME})\s*\[\s*\]",
         "mivo's C has no pointers to pointers or arrays of pointers: declare int *{name}, "
         "whose elements are ints that hold addresses, and assign one to a char * to use it "
         "(char *s; s = {name}[i];)", fields=lambda m, line, before: pointer_name(m)),
    note(rf"^\s*{TYPE}\b[^;(]*=",
         "block locals take no initializer in mivo's C: declare them first (int i;), then "
         "assign (i = 0;)", inside=True),
    note(r"\bstruct\b",
         "mivo's C has no struct: keep each field in an array of its own "
         "(int px[10], py[10];) or in a char array with offsets"),
    note(r"\bunion\b",
         "mivo's C has no union: use separate variables, or one char array read through a "
         "pointer of the other type (int *p; p = buf;)"),
    note(r"\b(float|double)\b",
         "mivo's C has no {0} (no floating point): compute with int in fixed units, "
         "such as hundredths"),
    note(r"\blong\b",
         "mivo's C has no long: int and unsigned are 16 bits (unsigned holds 0 to 65535)"),
    note(r"\bshort\b", "mivo's C has no short: int is 16 bits, write int"),
    note(r"\bbool\b", "mivo's C has no bool: use int, with 0 and 1"),
    note(r"\benum\b", "mivo's C has no enum: name the values with #define (#define RED 0)"),
    note(r"\btypedef\b", "mivo's C has no typedef: write the type itself, or a #define for it"),
    note(r"\bstatic\b",
         "mivo's C has no static: leave it out; for a local that keeps its value between "
         "calls, declare a global"),
    note(rf"^\s*(register|auto)\s+({NAME})\s*[;,]",
         "mivo's C has no {0}, and a declaration begins with its type: write int {1};"),
    note(r"\b(const|volatile|register|auto)\b", "mivo's C has no {0}: leave the word out"),
    note(r"//", "mivo's C has only /* ... */ comments: write /* ... */ for //"),
    note(rf"\(\s*{TYPE}\s*\**\s*\)\s*[\w(]",
         "mivo's C has no casts: assign the value to a variable of the type wanted "
         "(assignment converts), or leave the cast out", inside=True),
    note(ASSIGNED, "{name} is not declared{why}", inside=True, after="must be lvalue",
         fields=undeclared),
)

def extern_of_other_type(line, before):
    """A definition whose type is not that of the extern declaration before it (of the
    name as mivo sees it, its first 8 characters): the declaration, with what the
    definition must be."""
    if line.depth != 0:
        return None
    names = {d.name[:8]: d for d in declarations(line.code) if not d.extern}
    if not names:
        return None
    declared = {}  # name -> the Line and Declarator of its extern declaration, or None
    for earlier in before:
        if not earlier.active or earlier.depth != 0 or earlier.directive:
            continue
        for d in declarations(earlier.code):
            if d.name[:8] in names:
                declared[d.name[:8]] = (earlier, d) if d.extern else None
    for key, d in names.items():
        found = declared.get(key)
        if found is not None and found[1].type != d.type:
            earlier, e = found
            name = e.name
            if e.type == "function":
                return earlier, (f"{name} is declared here as a function ({e.spelled()}); "
                                 f"its definition must be one: {e.definition()}")
            return earlier, (f"{name} is declared here as {e.spelled()}; its definition "
                             f"must be of that type: {e.definition()}")
    return None


# Notes at an earlier line that the line of a diagnostic conflicts with: (mivo's message,
# the function that finds the earlier line). The function takes the line and the lines read
# before it, and returns (the earlier Line, the note) or None.
EARLIER_NOTES = (
    ("already defined", extern_of_other_type),
)


class Declarator:
    """One name a line at the top level declares or defines: its type in words ("int",
    "char *", "char []", "function"), whether it is only declared (extern, or a function
    declared with "();"), and the base type written."""

    def __init__(self, name, base, stars, suffix, extern, written=""):
        self.name, self.base, self.stars, self.extern = name, base, stars, extern
        self.suffix = suffix
        self.written = written  # the words before the name: "extern", "int", "extern char"
        if suffix == "()":
            self.type = "function"
        else:
            self.type = base + (" " + "*" * stars if stars else "") + \
                (" []" if suffix == "[]" else "")

    def spelled(self):
        """The declaration as written, in one spelling: extern int n, char buf[], f()."""
        if self.type == "function":
            return (f"{self.written} " if self.written else "") + f"{self.name}()"
        return ("extern " if self.extern else "") + \
            f"{self.base} {'*' * self.stars}{self.name}{'[]' if self.suffix == '[]' else ''}"

    def definition(self):
        """A definition of the name of this type, as a note shows it."""
        if self.type == "function":
            return f"{self.name}(...) {{ ... }}"
        size = "[...]" if self.suffix == "[]" else ""
        return f"{self.base} {'*' * self.stars}{self.name}{size};"


DECLARATION = re.compile(rf"^\s*(?P<extern>extern\b)?\s*(?P<type>{TYPE}\b)?(?P<rest>.*)$")
DECLARATOR = re.compile(rf"^\s*(?P<stars>(?:\*\s*)*)(?P<name>{NAME})\s*"
                        r"(?P<suffix>\[[^\]]*\]|\([^)]*\))?\s*(?:=.*)?$", re.S)


def declarations(code):
    """The Declarators of a line of code at the top level: a declaration (extern or not,
    ending with ';'), or the head of a function definition (NAME(...) without ';')."""
    m = DECLARATION.match(code)
    if not m:
        return []
    extern, base, rest = bool(m.group("extern")), m.group("type"), m.group("rest").strip()
    if not extern and base is None:
        head = re.match(rf"^({FUNCTION})\s*\([^)]*\)\s*(?!;)", rest)
        if head and not rest.endswith(";"):
            return [function_definition(head.group(1), None)]
        return []
    if not rest.endswith(";"):
        head = re.match(rf"^\**\s*({FUNCTION})\s*\([^)]*\)", rest)
        return [function_definition(head.group(1), base)] if head and not extern else []
    rest = re.sub(r"\{[^{}]*\}", "0", rest[:-1])  # initializer lists: no commas inside
    found = []
    for part in split_top(rest):
        d = DECLARATOR.match(part)
        if not d:
            return []
        suffix = d.group("suffix") or ""
        suffix = "()" if suffix.startswith("(") else ("[]" if suffix else "")
        kind = " ".join((base or "int").split())
        kind = "unsigned" if kind == "unsigned int" else kind
        written = " ".join(w for w in ("extern" if extern else "", base or "") if w)
        found.append(Declarator(d.group("name"), kind, d.group("stars").count("*"), suffix,
                                extern or suffix == "()", " ".join(written.split())))
    return found


def function_definition(name, base):
    """The Declarator of a function definition's head (base: the type written before it)."""
    return Declarator(name, base or "int", 0, "()", False, base or "")


def split_top(text):
    """The parts of text between commas outside parentheses and brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def earlier_note(text, line, before):
    """(earlier Line, note) for a diagnostic (mivo's text) on line whose cause is a line read
    before it, or None."""
    if line is None or not line.active:
        return None
    for message, finder in EARLIER_NOTES:
        if message == text:
            found = finder(line, before)
            if found is not None:
                return found
    return None


def warning(pattern, text, inside=False, fields=None):
    """A row of WARNINGS: the pattern on the line's view (comments and the insides of
    constants blank, each character in its place); the warning, with the pattern's groups
    as {0}, {1}... (taken from the line with its constants) and named fields from
    fields(match, line, context), which may return None (no warning). inside: only inside a
    function body. The warning's column is that of the first group, else of the match."""
    return re.compile(pattern), inside, text, fields


def in_main_return(m, line, context):
    """A return of a value other than 0 from main."""
    value = m.group(1).strip()
    while value.startswith("(") and value.endswith(")"):
        value = value[1:-1].strip()
    if context["function"] != "main" or not re.fullmatch(r"-?\s*[0-9]\w*", value) or \
            number_value(value.lstrip("-").strip()) == 0:
        return None  # (a value computed may be meant as one that nobody reads)
    return {"value": value, "status": "".join(value.split())}


def big_constant(m, line, context):
    """An integer constant above 65535, with the 16 bits mivo keeps of it."""
    value = number_value(m.group(1))
    if value is None or value <= 0xFFFF or line.directive and re.match(r"\s*#\s*include",
                                                                      line.code):
        return None
    kept = value & 0xFFFF
    signed = f" (as an int, {kept - 0x10000})" if kept > 0x7FFF else ""
    return {"kept": f"{kept}{signed}"}


# The argument that is the format, of each function of the printf and scanf families.
FORMAT_ARGUMENT = {"printf": 0, "fprintf": 1, "sprintf": 1, "snprintf": 2,
                   "scanf": 0, "fscanf": 1, "sscanf": 1}
# Conversions of the C library (doslib/libc/format.c and scan.c): flags, width, precision
# and the length letters h and l (read and ignored), then the conversion letter.
PRINTF_SPEC = re.compile(r"%([-+ #0]*)(\*|[0-9]+)?(?:\.(\*|[0-9]*))?([hl]*)(.?)", re.S)
SCANF_SPEC = re.compile(r"%(\*)?([0-9]*)([hl]*)(\[\^?\]?[^\]]*\]?|.?)", re.S)
PRINTF_CONVERSIONS = "diuxXopcs%"
SCANF_CONVERSIONS = "diuxXocsn[%"
STRING_LITERAL = re.compile(r'"(?:[^"\\]|\\.)*"')
NUMBER_LITERAL = re.compile(r"-?(?:[0-9]\w*|'(?:[^'\\]|\\.)*')")


def call_arguments(view, raw, start):
    """The arguments of a call whose "(" ends at start, as written (from raw), or None when
    the call goes on past the line. view: the line with its constants blank."""
    depth, args, begin = 0, [], start
    for i in range(start, len(view)):
        c = view[i]
        if c in "([":
            depth += 1
        elif c in ")]":
            if depth == 0:
                args.append(raw[begin:i].strip())
                return [] if args == [""] else args
            depth -= 1
        elif c == "," and depth == 0:
            args.append(raw[begin:i].strip())
            begin = i + 1
    return None


def format_check(m, line, kinds=None):
    """The warning on a printf-family or scanf-family call of the line whose format is a
    string: an unknown conversion, arguments that the format does not take or that it
    lacks, and an argument plainly of the wrong kind (an address for a number, a number
    for an address). kinds: {name: "number" or "address"} of the names declared."""
    name = m.group(1)
    view = blanked(line.text, line.in_comment)
    args = call_arguments(view, blanked(line.text, line.in_comment, constants=True), m.end())
    at = FORMAT_ARGUMENT[name]
    if args is None or len(args) <= at or not STRING_LITERAL.fullmatch(args[at]):
        return None
    scan = name.endswith("scanf")
    wanted = []  # for each argument the format takes: (conversion as written, kind)
    for spec in (SCANF_SPEC if scan else PRINTF_SPEC).finditer(args[at][1:-1]):
        written, conv = spec.group(0), spec.groups()[-1]
        if conv == "":
            continue
        known = SCANF_CONVERSIONS if scan else PRINTF_CONVERSIONS
        if conv[0] not in known:
            why = " (mivo's C has no floating point)" if conv in "feEgGaA" else ""
            return {"text": f"{written} is no conversion of mivo's library{why}: {name} "
                            f"takes it as text and no argument for it; it knows "
                            f"{' '.join('%' + c for c in known if c != '%')} and %%"}
        length = spec.group(3 if scan else 4)
        if length:
            return {"text": f"mivo's library reads the {length} of {written} and ignores it "
                            f"(every argument is one 16-bit word, there is no long): write "
                            f"{written.replace(length, '', 1)}"}
        if conv == "%":
            continue
        if scan:
            if not spec.group(1):
                wanted.append((written, "address"))
            continue
        wanted.extend((written, "number") for g in spec.groups()[1:3] if g == "*")
        wanted.append((written, "address" if conv == "s" else
                       "any" if conv == "p" else "number"))
    given = args[at + 1:]
    verb = "stores" if scan else "writes"
    if len(given) < len(wanted):
        return {"text": f"{wanted[len(given)][0]} in the format of {name} has no argument: "
                        f"the format takes {len(wanted)} after it, {len(given)} "
                        f"{'is' if len(given) == 1 else 'are'} given"}
    if len(given) > len(wanted):
        return {"text": f"{name} is given {len(given)} arguments after its format, which "
                        f"takes {len(wanted)}: it {verb} nothing for the rest"}
    for (written, kind), arg in zip(wanted, given):
        plain = arg.strip()
        if STRING_LITERAL.fullmatch(plain) or re.fullmatch(rf"&\s*{NAME}(\s*\[[^\]]*\])?", plain):
            seen = "address"
        elif NUMBER_LITERAL.fullmatch(plain):
            seen = "number"
        else:
            seen = (kinds or {}).get(plain[:8]) if scan else None
        if kind == "address" and seen == "number":
            fix = f": write &{plain}" if re.fullmatch(NAME, plain) else ""
            what = "stores through" if scan else "takes"
            return {"text": f"{written} of {name} {what} an address, but {plain} is a "
                            f"number{fix}"}
        if kind == "number" and seen == "address":
            return {"text": f"{written} of {name} takes a number, but {plain} is an "
                            f"address{': write %s' if STRING_LITERAL.fullmatch(plain) else ''}"}
    return None


def declared_kinds(code):
    """{name: "number" or "address"} of the names the code declares with a type (int n;
    char *p, buf[10];)."""
    found = {}
    for m in re.finditer(rf"\b{TYPE}\b([^;{{}}()]*);", code):
        for part in split_top(m.group(1)):
            d = re.match(rf"\s*(\**)\s*({NAME})\s*(\[)?", part)
            if d:
                found[d.group(2)[:8]] = "address" if d.group(1) or d.group(3) else "number"
    return found


WARNINGS = (
    warning(rf"^\s*#define\s+({NAME})\((.*)$",
            "macros take no parameters in mivo's C: {0} stands for the text \"({1}\" wherever "
            "it appears"),
    warning(rf"^\s*FILE\s*\*\s*({NAME})",
            "mivo's C has no FILE type: this line is an expression (FILE times {0}) and "
            "declares nothing; a stream is an int (the DOS handle that fopen gives): write "
            "int {0};", inside=True),
    warning(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|[0-9]+)(?![\w.])",
            "the constant {0} is cut to 16 bits by mivo: it is {kept}", fields=big_constant),
    warning(r"\breturn\b([^;]*);",
            "main's value is not the program's exit status in mivo's C: a program whose main "
            "returns ends with status 0; call exit({status}) to end with status {status}",
            inside=True, fields=in_main_return),
    warning(r"\b(printf|fprintf|sprintf|snprintf|scanf|fscanf|sscanf)\s*\(",
            "{text}", inside=True,
            fields=lambda m, line, context: format_check(m, line, context["kinds"])),
)
LONG_LINE = ("this line is {length} characters long: mivo reads 126 characters a line, and "
             "the rest, from column 127, is read as the next line; break the line in two")
LONG_LINE_NOTE = ("mivo reads 126 characters a line: the rest of this line, from column 127, "
                  "is read as the next line")
SAME_NAME = ("{0} and {1} are one name to mivo, which tells names apart by their first "
             "8 characters only")
# Escapes that standard C gives a meaning and mivo's C does not (its escapes are \n \t \b
# \f and octal ones; any other escaped character stands for itself): the letter, what C
# means by it, and its code.
ODD_ESCAPES = {"r": ("a carriage return", 13), "a": ("the bell", 7),
               "v": ("a vertical tab", 11), "e": ("the escape character", 27)}


class Line:
    """One physical line as read: file, number, text, code view, brace depth at its start,
    whether mivo compiles it (active), and whether it is a directive line."""

    __slots__ = ("file", "number", "text", "code", "depth", "active", "directive",
                 "constants", "in_comment")


def read_lines(places):
    """The physical lines in the order mivo read them, from the places of the pieces read."""
    lines, last = [], None
    for f, index in places:
        key = (f, f.piece_line[index])
        if key == last:
            continue
        last = key
        line = Line()
        line.file, line.number = f, f.piece_line[index]
        line.text = f.line_text(line.number)
        lines.append(line)
    scan(lines)
    return lines


def scan(lines):
    """Fills in the code view, depth, active and directive of each line."""
    comment = asm = False
    depth = 0
    conditions = []  # per open #ifdef: whether its lines are compiled
    defined = set()
    for line in lines:
        line.in_comment = comment  # the line starts inside a comment
        code, comment, line.constants = code_view(line.text, comment)
        stripped = code.strip()
        line.depth = depth
        line.directive = stripped.startswith("#")
        word = re.match(r"#(\w+)\s*(\w*)", stripped)
        compiled = all(conditions)
        if asm:
            line.active, line.code = False, ""
            if stripped.startswith("#endasm"):
                asm = False
            continue
        if word and word.group(1) in ("ifdef", "ifndef", "else", "endif"):
            kind, name = word.group(1), word.group(2)[:8]
            if kind in ("ifdef", "ifndef"):
                conditions.append(compiled and ((name in defined) == (kind == "ifdef")))
            elif conditions and kind == "else":
                outer = all(conditions[:-1])
                conditions[-1] = outer and not conditions[-1]
            elif conditions:
                conditions.pop()
            line.active, line.code = False, ""
            continue
        line.active, line.code = compiled, code if compiled else ""
        if not compiled:
            continue
        if word and word.group(1) == "define" and word.group(2):
            defined.add(word.group(2)[:8])
        if stripped.startswith("#asm"):
            asm = True
            continue
        depth = max(0, depth + code.count("{") - code.count("}"))


def code_view(text, comment):
    """The line with comments removed and the insides of strings and character constants
    blanked; comment says whether the line starts inside a comment. Returns the view,
    whether the next line starts inside a comment, and the insides of the constants (as
    written, escapes included)."""
    out, insides, i, n = [], [], 0, len(text)
    while i < n:
        if comment:
            end = text.find("*/", i)
            if end < 0:
                return "".join(out), True, insides
            i, comment = end + 2, False
            out.append(" ")
            continue
        c = text[i]
        if c == "/" and text.startswith("/*", i):
            comment, i = True, i + 2
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            insides.append(text[i + 1:j])
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), comment, insides


# Words that name no variable: what a refused declaration names besides its variables.
NOT_NAMES = KEYWORDS | TYPE_WORDS | {"struct", "union", "float", "double", "long", "short",
                                     "static", "const", "volatile", "register", "auto", "FILE",
                                     "enum", "typedef", "bool"}


class Span:
    """The reach of a construct that mivo refused, at lines[index]: its own lines (through
    the braces it opens, or the body of a function whose head it is), and the names it
    meant to declare, to the end of the function body it stands in or of the program."""

    def __init__(self, lines, index, note, column=None):
        line = lines[index]
        self.line, self.note, self.first, self.column = line, note, index, column
        opens = line.code.count("{") - line.code.count("}")
        after = next((k for k in range(index + 1, len(lines))
                      if lines[k].active and lines[k].code.strip()), None)
        self.last = index
        start = None
        if opens > 0:
            start = index
        elif line.depth == 0 and after is not None and \
                lines[after].code.lstrip().startswith("{"):
            start = after  # a function head: its body
        if start is not None:
            self.last = start
            while self.last + 1 < len(lines) and lines[self.last + 1].depth > line.depth:
                self.last += 1
        flat = re.sub(r"\([^()]*\)", "", line.code)
        self.names = set() if line.directive else \
            {w[:8] for w in re.findall(NAME, flat) if w not in NOT_NAMES}
        self.scope = len(lines) - 1
        if line.depth > 0:
            self.scope = next((k - 1 for k in range(index + 1, len(lines))
                               if lines[k].depth == 0), len(lines) - 1)
        self.lines = lines

    def holds(self, index, note):
        """Whether an error at lines[index] (note: its own note, or None) follows from the
        construct."""
        if index is None or index < self.first:
            return False
        if index <= self.last:
            return note is None or note == self.note
        if index > self.scope or not self.names:
            return False
        words = {w[:8] for w in re.findall(NAME, self.lines[index].code)}
        return bool(words & self.names)


def note_for(line, text=None, before=()):
    """The note for a diagnostic (mivo's text) on the line, or None. before: the lines read
    before it."""
    if line is None or not line.active:
        return None
    code = line.code
    plain = code.split("//", 1)[0]
    for pattern, inside, after, note_text, fields in NOTES:
        if inside and line.depth == 0 or after is not None and after != text:
            continue
        m = pattern.search(code if pattern.pattern == "//" else plain)
        if not m:
            continue
        named = fields(m, line, before) if fields else {}
        if named is None:
            continue
        return note_text.format(*m.groups(), **named)
    return None


def warnings(lines, long_noted=()):
    """[(Line, message, column)] for the text mivo takes silently in another sense than meant.
    long_noted: the lines whose errors carry the note on long lines (no warning then)."""
    found = []
    function = None  # the function whose body the line is in
    outer, inner = {}, {}  # the kinds of the global names, and of the function's own
    params = False  # between a function's head and its body: the parameters' declarations
    for line in lines:
        if not line.active:
            continue
        if line.depth == 0:
            head = re.match(rf"^\s*(?:{TYPE}\s*\**\s*)?({FUNCTION})\s*\([^)]*\)(?!\s*;)",
                            line.code)
            if head:
                function, inner, params = head.group(1), {}, True
                inner.update(declared_kinds(line.code[head.end():]))
            else:
                (inner if params else outer).update(declared_kinds(line.code))
            params = params and "{" not in line.code
        else:
            params = False
            inner.update(declared_kinds(line.code))
        view = blanked(line.text, line.in_comment)
        raw = blanked(line.text, line.in_comment, constants=True)
        context = {"function": function, "kinds": {**outer, **inner}}
        for pattern, inside, text, fields in WARNINGS:
            if inside and line.depth == 0:
                continue
            for m in pattern.finditer(view):
                named = fields(m, line, context) if fields else {}
                if named is None:
                    continue
                groups = [raw[m.start(g):m.end(g)].strip() for g in range(1, len(m.groups()) + 1)]
                at = m.start(1) if m.groups() else m.start()
                found.append((line, text.format(*groups, **named), at + 1))
                if not fields or pattern.groups == 0:
                    break
        if len(line.text) > 126 and line not in long_noted and any(
                char_kinds(line.text, line.in_comment)[cut - 1:cut + 1] != "cc"
                for cut in range(126, len(line.text), 126)):
            found.append((line, LONG_LINE.format(length=len(line.text)), 127))
    found.extend(escapes(lines))
    found.extend(same_names(lines))
    found.extend(open_comments(lines))
    order = {id(line): i for i, line in enumerate(lines)}
    found.sort(key=lambda w: (order[id(w[0])], w[2]))
    return found


def open_comments(lines):
    """[(Line, message, column)] at the opening of a comment that is never closed, and of
    one that runs over a later "/*" (comments do not nest: the first "*/" closes both, and
    whatever stands between them, functions too, is no code)."""
    found = []
    opened = inner = None  # (Line, index) of the comment open, of a "/*" inside it
    for k, line in enumerate(lines):
        if not line.active and not line.in_comment:
            continue
        text, i = line.text, 0
        kinds = char_kinds(text, line.in_comment)
        while i < len(text):
            if opened is not None:
                end, again = text.find("*/", i), text.find("/*", i)
                if inner is None and again >= 0 and (end < 0 or again < end) and \
                        line is not opened[0]:
                    inner = (line, again)
                if end < 0:
                    break
                if inner is not None:
                    found.append((opened[0], f"this comment is not closed before the /* at "
                                             f"line {inner[0].number}: comments do not nest, so "
                                             f"it ends at the */ at line {line.number} and the "
                                             "lines between are no code; close it with */",
                                  opened[1] + 1))
                opened = inner = None
                i = end + 2
                continue
            if text.startswith("/*", i) and kinds[i] == "c":
                opened, i = (line, i), i + 2
                continue
            i += 1
        following = lines[k + 1] if k + 1 < len(lines) else None
        if opened is not None and line.number == len(line.file.lines) and \
                (following is None or following.file is not line.file):
            found.append((opened[0], "this comment is not closed: it runs to the end of "
                                     f"{line.file.name}; close it with */", opened[1] + 1))
            opened = inner = None
    return found


def escapes(lines):
    """[(Line, message)] for the first escape of a line that standard C reads in another
    sense than mivo: \\r \\a \\v \\e (the letter to mivo) and \\x (no hexadecimal)."""
    found = []
    for line in lines:
        if not line.active or not line.code or re.match(r"\s*#\s*include", line.code):
            continue  # (an include name is a file name: a \ there separates folders)
        for inside in line.constants:
            m = re.search(r"\\(?:([rave])|x([0-9A-Fa-f]{0,2}))", inside.replace("\\\\", "  "))
            if m and m.group(1) in ODD_ESCAPES:
                what, code = ODD_ESCAPES[m.group(1)]
                found.append((line, f"\\{m.group(1)} is the letter {m.group(1)} in mivo's C, "
                                    f"not {what}: write \\{code:o} (an octal escape)",
                              escape_column(line, "\\" + m.group(1))))
                break
            if m and m.group(1) is None:
                hexa = m.group(2)
                octal = f"\\{int(hexa, 16):o}" if hexa else "the code in octal"
                found.append((line, f"mivo's C has no hexadecimal escapes: \\x{hexa} is the "
                                    f"letter x{' and the text ' + hexa if hexa else ''}; "
                                    f"write {octal} (an octal escape)",
                              escape_column(line, "\\x")))
                break
    return found


def escape_column(line, escape):
    """The column of the first escape written so in a constant of the line."""
    kinds = char_kinds(line.text, line.in_comment)
    at = 0
    while True:
        at = line.text.find(escape, at)
        if at < 0:
            return None
        if kinds[at] == "q" and backslashes(line.text, at) % 2 == 0:
            return at + 1
        at += 1


def name_column(line, name):
    """The column of the first use of the name in the line's code."""
    m = re.search(rf"(?<![A-Za-z0-9_]){re.escape(name)}(?![A-Za-z0-9_])",
                  blanked(line.text, line.in_comment))
    return m.start() + 1 if m else None


def same_names(lines):
    """Two spellings of one name in one scope that differ only after the 8th character. A
    function body is a scope of its own for the names declared in it (its parameters and
    block locals); every other name is global."""
    scopes = {}   # scope -> {first 8 characters -> {spelling: first Line}}
    body = 0      # the number of the function body being read, 0 outside
    params, local = set(), set()
    for line in lines:
        if not line.active or line.directive and not line.code.lstrip().startswith("#define"):
            continue
        depth = line.depth
        for m in re.finditer(rf"{NAME}|[{{}};]", line.code):
            tok = m.group(0)
            if tok == "{":
                if depth == 0:
                    body += 1
                    local = set(params)
                    params = set()
                depth += 1
                continue
            if tok == "}":
                depth = max(0, depth - 1)
                continue
            if tok == ";":
                continue
            before = line.code[:m.start()]
            if depth == 0 and re.search(r"\(\s*(?:" + NAME + r"\s*,\s*)*$", before):
                params.add(tok)
            elif depth > 0 and re.search(rf"(?:^|[{{;}}])\s*{TYPE}[^;=\[]*$", before) \
                    and not re.search(r"\[[^\]]*$", before):
                local.add(tok)
            if len(tok) < 9:  # no keyword is that long
                continue
            if depth == 0:
                scope = body + 1 if tok in params else 0
            else:
                scope = body if tok[:8] in {n[:8] for n in local} else 0
            names = scopes.setdefault(scope, {}).setdefault(tok[:8], {})
            names.setdefault(tok, line)
    found = []
    for scope, groups in scopes.items():
        for spellings in groups.values():
            if len(spellings) > 1:
                ordered = sorted(spellings.items(), key=lambda kv: lines.index(kv[1]))
                first = ordered[0][0]
                for spelling, line in ordered[1:]:
                    found.append((line, SAME_NAME.format(spelling, first),
                                  name_column(line, spelling)))
    return found


def char_kinds(text, in_comment=False):
    """A letter for each character of the line: "c" in a comment (its delimiters too), "q"
    inside a string or character constant (not its quotes), "." code. in_comment: the line
    starts inside a comment. Constants are read as code_view reads them."""
    kinds, i, n, comment = [], 0, len(text), in_comment
    while i < n:
        if comment:
            end = text.find("*/", i)
            stop = n if end < 0 else end + 2
            kinds.append("c" * (stop - i))
            i, comment = stop, end < 0
            continue
        c = text[i]
        if text.startswith("/*", i):
            kinds.append("cc")
            i, comment = i + 2, True
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j, n)
            kinds.append("." + "q" * (j - i - 1) + ("." if j < n else ""))
            i = j + 1
            continue
        kinds.append(".")
        i += 1
    return "".join(kinds)[:n]


def blanked(text, in_comment=False, constants=False):
    """The text with comments and (unless constants) the insides of constants made blanks,
    each character in its place."""
    kinds = char_kinds(text, in_comment)
    return "".join(c if k == "." or k == "q" and constants else " "
                   for c, k in zip(text, kinds))


def clean_view(raw, in_comment=False):
    """The line as mivo's preprocessor makes it from a raw piece, without macros replaced:
    leading blanks dropped, comments dropped, each run of blanks one blank, constants as they
    stand. Returns the text and, for each of its characters, its index in raw. in_comment:
    the piece starts inside a comment."""
    out, where, i, n = [], [], 0, len(raw)
    if in_comment:
        end = raw.find("*/")
        i = n if end < 0 else end + 2
    while i < n and is_white(raw[i]):
        i += 1
    while i < n:
        c = raw[i]
        if c in "\n\0":
            break
        if is_white(c):
            out.append(" ")
            where.append(i)
            while i < n and is_white(raw[i]):
                i += 1
        elif c == "/" and raw.startswith("/*", i):
            end = raw.find("*/", i + 2)
            if end < 0:
                break
            i = end + 2
        elif c in "\"'":
            j = i + 1
            while j < n and raw[j] not in "\n" and not (raw[j] == c and backslashes(raw, j) % 2 == 0):
                j += 1
            stop = min(j + 1, n)
            for k in range(i, stop):
                if raw[k] != "\n":
                    out.append(raw[k])
                    where.append(k)
            i = stop
        else:
            out.append(c)
            where.append(i)
            i += 1
    return "".join(out), where


def is_white(c):
    """mivo's white space between words: the bytes 1 to 32 and those from 128 up."""
    return c != "\0" and (ord(c) <= 32 or ord(c) >= 128)


def backslashes(text, at):
    """The number of backslashes right before text[at]."""
    k = at
    while k > 0 and text[k - 1] == "\\":
        k -= 1
    return at - k
