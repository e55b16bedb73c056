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


# (pattern on the line's code view, only inside a function body, note, fields): {0}, {1}...
# in the note are the pattern's groups, named ones are given by fields(match). The first
# pattern that matches gives the note.
NOTES = (
    (r"^\s*#\s*(include|define)\b", True,
     "#{0} is a directive only between functions in mivo's C: move the line out of the "
     "function body", None),
    (r"^\s*#\s*(if|elif|undef|pragma|error|line)\b", False,
     "mivo's preprocessor has no #{0}: it knows #include, #define (without parameters), "
     "#ifdef, #ifndef, #else and #endif", None),
    (rf"\bfor\s*\(\s*{TYPE}\s+({NAME})", True,
     "a for statement declares nothing in mivo's C: declare {0} among the block's locals "
     "and write for ({0} = ...", None),
    (rf"^\s*(?:extern\s+)?(?:{TYPE}\s*\**\s*)?({FUNCTION})\s*\([^)]*\b(?:{TYPE}|void)\b[^)]*\)\s*;",
     False, "mivo's C has no prototypes: a function is called without any declaration "
            "before its definition; leave this line out", None),
    (rf"^\s*(?:void\s+)?({FUNCTION})\s*\(\s*void\s*\)", False,
     "an empty parameter list is written () in mivo's C: write {0}()", None),
    (rf"^\s*({TYPE}(?:\s*\*)*)\s*(main)\s*\(", False,
     "a function has no return type in mivo's C (every function returns int): "
     "write main() without {0}", None),
    (rf"^\s*({TYPE}(?:\s*\*)*)\s*({FUNCTION})\s*\([^)]*\)\s*(?!;)", False,
     "a function has no return type in mivo's C (every function returns int): "
     "write {1}(...) without {0}", None),
    (rf"^\s*(?P<name>{FUNCTION})\s*\((?P<params>\s*(?:{TYPE}|void)\b[^)]*)", False,
     "mivo's C takes old-style parameter lists: write {definition} {{ ... }}", old_style),
    (rf"\*\s*\*\s*(?P<name>{NAME})?|\bchar\s*\*\s*(?P<array>{NAME})\s*\[\s*\]", False,
     "mivo's C has no pointers to pointers or arrays of pointers: declare int *{name}, "
     "whose elements are ints that hold addresses, and assign one to a char * to use it "
     "(char *s; s = {name}[i];)", pointer_name),
    (rf"^\s*{TYPE}\b[^;(]*=", True,
     "block locals take no initializer in mivo's C: declare them first (int i;), then "
     "assign (i = 0;)", None),
    (r"\bstruct\b", False,
     "mivo's C has no struct: keep each field in an array of its own "
     "(int px[10], py[10];) or in a char array with offsets", None),
    (r"\bunion\b", False,
     "mivo's C has no union: use separate variables, or one char array read through a "
     "pointer of the other type (int *p; p = buf;)", None),
    (r"\b(float|double)\b", False,
     "mivo's C has no {0} (no floating point): compute with int in fixed units, "
     "such as hundredths", None),
    (r"\blong\b", False,
     "mivo's C has no long: int and unsigned are 16 bits (unsigned holds 0 to 65535)", None),
    (r"\bshort\b", False, "mivo's C has no short: int is 16 bits, write int", None),
    (r"\bbool\b", False, "mivo's C has no bool: use int, with 0 and 1", None),
    (r"\benum\b", False,
     "mivo's C has no enum: name the values with #define (#define RED 0)", None),
    (r"\btypedef\b", False,
     "mivo's C has no typedef: write the type itself, or a #define for it", None),
    (r"\bstatic\b", False,
     "mivo's C has no static: leave it out; for a local that keeps its value between "
     "calls, declare a global", None),
    (r"\b(const|volatile|register|auto)\b", False,
     "mivo's C has no {0}: leave the word out", None),
    (r"//", False, "mivo's C has only /* ... */ comments: write /* ... */ for //", None),
    (rf"\(\s*{TYPE}\s*\**\s*\)\s*[\w(]", True,
     "mivo's C has no casts: assign the value to a variable of the type wanted "
     "(assignment converts), or leave the cast out", None),
)
COMPILED_NOTES = tuple((re.compile(p), block, text, fields) for p, block, text, fields in NOTES)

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


# Warnings on lines mivo compiles without a word: (pattern, warning with the groups).
WARNINGS = (
    (re.compile(rf"^\s*#define\s+({NAME})\((.*)$"),
     "macros take no parameters in mivo's C: {0} stands for the text \"({1}\" wherever "
     "it appears"),
)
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
                 "constants")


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


def note_for(line):
    """The note for a diagnostic on the line, or None."""
    if line is None or not line.active:
        return None
    code = line.code
    plain = code.split("//", 1)[0]
    for pattern, block, text, fields in COMPILED_NOTES:
        if block and line.depth == 0:
            continue
        m = pattern.search(code if pattern.pattern == "//" else plain)
        if m:
            return text.format(*m.groups(), **(fields(m) if fields else {}))
    return None


def warnings(lines):
    """[(Line, message)] for the text mivo takes silently in another sense than meant."""
    found = []
    for line in lines:
        if not line.active:
            continue
        for pattern, text in WARNINGS:
            m = pattern.match(line.code)
            if m:
                found.append((line, text.format(*(g.strip() for g in m.groups()))))
    found.extend(escapes(lines))
    found.extend(same_names(lines))
    found.sort(key=lambda w: lines.index(w[0]))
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
                                    f"not {what}: write \\{code:o} (an octal escape)"))
                break
            if m and m.group(1) is None:
                hexa = m.group(2)
                octal = f"\\{int(hexa, 16):o}" if hexa else "the code in octal"
                found.append((line, f"mivo's C has no hexadecimal escapes: \\x{hexa} is the "
                                    f"letter x{' and the text ' + hexa if hexa else ''}; "
                                    f"write {octal} (an octal escape)"))
                break
    return found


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
                    found.append((line, SAME_NAME.format(spelling, first)))
    return found
