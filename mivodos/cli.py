"""The command line of mivo-dos: the subcommands build, run and library."""

import argparse
import difflib
import math
import os
import re
import select
import sys
import time

from . import VERSION, lifetime, optimize, terminal
from .build import build, is_asm
from .dosbox import TIMEOUT_STATUS, command_tail, run_program
from .errors import BuildError
from .library import write_library
from .listingjson import build_with_listing
from .serve import serve
from .lifetime import Stopped
from .paths import Layout

PROG = "mivo-dos"
SUBCOMMANDS = ("build", "run", "library", "serve")
DESCRIPTION = """\
Builds DOS programs from C with mivo and Debian's tools, and runs them under DOSBox.

  mivo-dos [build] [options] FILE.c... [FILE.asm...] [FILE.o...] [-o NAME.COM|NAME.EXE]
  mivo-dos [build] -c [options] FILE.c... [FILE.asm...]
  mivo-dos run [options] FILE.c... [FILE.asm...] [FILE.o...]|PROG.COM|PROG.EXE [--] [ARGS...]
  mivo-dos library DIR
  mivo-dos serve [--port N] [--open]

Exit status: 0 done (run: the program's own status), 1 a failed build or run, 2 a usage
error, 124 (run) the program was stopped at its time limit, 128+N stopped by signal N."""


class Parser(argparse.ArgumentParser):
    def error(self, message):
        if "FILE.c|PROG.COM|PROG.EXE" in message:  # argparse counts the arguments in too
            message = "name a C file or a .COM or .EXE program to run"
        self.print_usage(sys.stderr)
        sys.stderr.write(f"{PROG}: {message}\n")
        sys.exit(2)


def listing_digit(text):
    if not re.fullmatch(r"[0-9]", text):
        raise argparse.ArgumentTypeError("-l takes one digit (-l1: the listing into the output)")
    return int(text)


def add_build_options(p):
    p.add_argument("-o", dest="output", metavar="NAME",
                   help="the program to write: NAME.COM, or NAME.EXE for an MZ executable "
                        "(default: the first source's name in upper case, .COM; with -c, the "
                        "object)")
    p.add_argument("-no", dest="no_optimize", action="store_true",
                   help="compile without mivo's peephole optimizer")
    p.add_argument("-O", dest="opt_all", action="store_true",
                   help="optimize the assembly after mivo with every rule of the optimizing "
                        "pass; -O=RULE,RULE... with only those (-O=-RULE: all but RULE)")
    p.add_argument("--opt-rules", dest="opt_rules", metavar="RULES", help=argparse.SUPPRESS)
    p.add_argument("--no-opt", dest="no_opt", metavar="RULES",
                   help="the optimizing pass without these rules (RULE,RULE...; implies -O)")
    p.add_argument("-l", dest="listing", type=listing_digit, metavar="#",
                   help="-l1: the source lines as comments in the program's assembly "
                        "(see --keep); -l2: show the lines as mivo reads them")
    p.add_argument("--map", action="store_true",
                   help="write the link map, NAME.MAP beside the program (run: in the "
                        "current directory)")
    p.add_argument("--keep", metavar="DIR", help="keep the .ASM, .nasm and .o files in DIR")
    p.add_argument("--nolib", action="store_true", help="do not link the C library")
    p.add_argument("--mivo", metavar="PATH", help="the compiler to use")
    p.add_argument("-v", "--verbose", action="store_true",
                   help="show each step and the mivo banner")


def add_separate_options(p):
    """build's options of separate compilation and for make."""
    p.add_argument("-c", dest="compile_only", action="store_true",
                   help="compile each C and .asm file into an object file (prog.c gives "
                        "prog.o, -o names it) and link nothing")
    p.add_argument("-MD", dest="deps", action="store_const", const="all",
                   help="also write a make rule of the files each output is made from (the "
                        "headers it read too) beside it: prog.o gives prog.d")
    p.add_argument("-MMD", dest="deps", action="store_const", const="user",
                   help="as -MD, without the C library's headers")
    p.add_argument("-MF", dest="dep_file", metavar="FILE",
                   help="write the make rule to FILE (one output only; implies -MD)")
    p.add_argument("-MP", dest="phony", action="store_true",
                   help="an empty rule for each header too, so that a header removed "
                        "breaks no make run")
    p.add_argument("--keep-case", action="store_true",
                   help="the default program name keeps the source's case: prog.c gives "
                        "prog.com")


def check_separate_options(opts, error):
    """Calls error(message) for a combination of build's options that means nothing."""
    if opts.dep_file is not None and opts.deps is None:
        opts.deps = "all"
    if opts.compile_only:
        given = [s for s in opts.sources if s.lower().endswith(".o")]
        if given:
            error(f"-c compiles C and .asm files; {given[0]} is an object already")
        if opts.output is not None and len(opts.sources) > 1:
            error("-o with -c names the object of one source: give one file, or leave "
                  "-o out (prog.c gives prog.o)")
        if opts.dep_file is not None and len(opts.sources) > 1:
            error("-MF with -c names the rule of one source: give one file, or leave -MF "
                  "out (prog.c gives prog.d)")
        if opts.map:
            error("-c links nothing: --map needs a program")


def make_parser():
    guide = f"\n\nThe language, its differences from standard C and its messages: {Layout().guide}"
    parser = Parser(prog=PROG, description=DESCRIPTION + guide, allow_abbrev=False,
                    formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version=f"{PROG} {VERSION}")
    sub = parser.add_subparsers(dest="command", metavar="COMMAND")
    # The files are checked by main: after -- they may start with '-' (which argparse's
    # parse_intermixed_args does not take as a positional).
    b = sub.add_parser("build", help="build a .COM or .EXE program", allow_abbrev=False,
                       usage=f"{PROG} build [options] FILE.c... [FILE.asm...] [FILE.o...] "
                             "[-o NAME.COM|NAME.EXE] [-- FILE...]",
                       description="Builds a DOS program: each C file compiled by a mivo run "
                                   "of its own into a module, each .asm file a module of its "
                                   "own, the objects of earlier builds with -c, the C library "
                                   "and the run-time library. With -c, only the objects are "
                                   "written. After -- every word is a file.")
    add_build_options(b)
    add_separate_options(b)
    b.add_argument("--listing-json", metavar="FILE",
                   help="also write FILE: each C file's assembly, every line with the source "
                        "line it came from, and the messages (JSON)")
    b.add_argument("sources", nargs="*", metavar="FILE",
                   help="C, .asm and object (.o) files, in any order")
    r = sub.add_parser("run", help="build when given C, then run under DOSBox",
                       allow_abbrev=False,
                       description="Runs a DOS program under DOSBox, headless: our "
                                   "standard input goes to the program, its standard output "
                                   "and standard error come to ours as it writes them, its "
                                   "exit status is ours. C files are built first. The "
                                   "current directory is the program's drive C:. At a "
                                   "terminal the keys typed are the program's keyboard.")
    add_build_options(r)
    r.add_argument("--timeout", type=float, metavar="S",
                   help="stop the program after S seconds, counted from the reading of its "
                        "standard input, with status 124 (default 60; none with --window "
                        "or at a terminal)")
    r.add_argument("--window", action="store_true",
                   help="open a DOSBox window: keyboard and screen for the program")
    r.add_argument("--screen", action="store_const", const="text",
                   help="after the program's output, print the text screen it ended with "
                        "(--screen=attr: each line followed by its attributes)")
    # --screen=attr, as spelled_out rewrites it (a --screen with an optional value would
    # take the program's name for its value).
    r.add_argument("--screen-attr", dest="screen", action="store_const", const="attr",
                   help=argparse.SUPPRESS)
    r.add_argument("--screenshot", metavar="FILE.png",
                   help="draw the screen the program ended with (text or mode 13h) into a "
                        "PNG file")
    r.add_argument("program", metavar="FILE.c|PROG.COM|PROG.EXE")
    r.add_argument("args", nargs=argparse.REMAINDER, metavar="ARGS",
                   help="further C or .asm files, then (after --) the program's arguments")
    lib = sub.add_parser("library", help="compile the C library and the run-time library",
                         allow_abbrev=False,
                         description="Compiles the C library (libmivo.a, libmivo-no.a) and "
                                     "the run-time library (mivort.o, mivort-exe.o) into DIR.")
    lib.add_argument("--mivo", metavar="PATH", help="the compiler to use")
    lib.add_argument("-v", "--verbose", action="store_true", help="show each step")
    lib.add_argument("dir", metavar="DIR")
    s = sub.add_parser("serve", help="the playground: C, its assembly and the program "
                                     "running, in a page of the browser",
                       allow_abbrev=False,
                       description="Serves the playground on 127.0.0.1: a page that builds C "
                                   "as mivo-dos build does and runs the program in the "
                                   "browser's DOSBox (npm's emulators package). The first "
                                   "line printed is the page's address, with the key that "
                                   "this start of the server made; Ctrl-C ends it.")
    s.add_argument("--port", type=int, default=0, metavar="N",
                   help="the port to listen on (default 0: a free one)")
    s.add_argument("--open", action="store_true", help="open the page in the browser")
    s.add_argument("--emulators", metavar="DIR",
                   help="the emulators package (default: build/node_modules/emulators in "
                        "the source tree)")
    s.add_argument("--mivo", metavar="PATH", help="the compiler to use")
    return parser, b


def normalize(words):
    """mivo's own spellings of its options: -NO and -L# in any case; -O=RULES."""
    out = []
    for w in words:
        if w.startswith("-O="):
            w = "--opt-rules=" + w[3:]
        elif w.lower() == "-no":
            w = "-no"
        elif re.fullmatch(r"-[lL][0-9]", w):
            w = w.lower()
        out.append(w)
    return out


SCREEN_FORMS = {"--screen=text": "--screen", "--screen=attr": "--screen-attr"}


VALUE_OPTIONS = ("-o", "-l", "--keep", "--mivo", "--timeout", "--no-opt", "--opt-rules",
                 "--screenshot")


def program_index(argv):
    """run: the index of the program (the first word that is neither an option nor an
    option's value)."""
    i = 1
    while i < len(argv):
        w = argv[i]
        if w == "--" or not w.startswith("-"):
            return i
        i += 2 if w in VALUE_OPTIONS else 1
    return i


def spelled_out(words):
    """run: --screen=text and --screen=attr as the parser takes them."""
    return [SCREEN_FORMS.get(w, w) for w in words]


def chosen_rules(opts):
    """The rules of the optimizing pass the options ask for, or None: -O all of them,
    -O=LIST those, --no-opt=LIST all but those (with -O=LIST: that list less those)."""
    if not (opts.opt_all or opts.opt_rules is not None or opts.no_opt is not None):
        return None
    rules = set(optimize.rule_names())
    if opts.opt_rules is not None:
        rules = optimize.parse_rules(opts.opt_rules)
    if opts.no_opt is not None:
        rules -= optimize.parse_rules(opts.no_opt)
    return rules


def make_log(verbose):
    if not verbose:
        return None

    def log(message, raw=False):
        sys.stderr.write(message + "\n" if raw else f"{PROG}: {message}\n")
        sys.stderr.flush()
    return log


def split_run_words(opts):
    """run: the sources (leading C and .asm words) and the program's arguments: the words
    after them, and all words after a -- (opts.after_dashes, taken out before parsing)."""
    words = list(opts.args)
    sources = [opts.program]
    if not opts.program.lower().endswith((".com", ".exe")):
        while words and words[0] != "--" and (is_asm(words[0]) or
                                              words[0].lower().endswith((".c", ".o"))):
            sources.append(words.pop(0))
    if words and words[0] == "--":
        words.pop(0)
    elif words and is_own_option(words[0]):
        raise UsageError(f"{words[0]} after the program would be the program's argument: "
                         "put the options of mivo-dos before the program, and -- before "
                         "the program's arguments when it takes this word")
    return sources, words + opts.after_dashes


def take_dashes(argv):
    """run: the words before the first -- that follows the program, and those after it."""
    if "--" in argv:
        k = argv.index("--")
        if any(not w.startswith("-") for w in argv[1:k]):
            return argv[:k], argv[k + 1:]
    return argv, []


# The options of mivo-dos run, which a program's argument without -- must not look like.
OWN_OPTIONS = ("-o", "-no", "-O", "-v", "--verbose", "--map", "--keep", "--nolib", "--mivo",
               "--timeout", "--window", "--screen", "--screenshot", "-h", "--help")


def is_own_option(word):
    return word.lower() in OWN_OPTIONS or re.fullmatch(r"-[lL][0-9]", word) is not None \
        or word.startswith(("--timeout=", "--keep=", "--mivo=", "-O=", "--no-opt", "--screen=",
                            "--screenshot="))


class UsageError(Exception):
    """A command line that parses but means something the user surely did not."""


INPUT_LIMIT = 16 * 1024 * 1024  # bytes of standard input, read into the program's input file


class InputTimeout(Exception):
    """The standard input did not end within the time limit."""


def read_stdin(deadline):
    """The command's standard input for the program, read to its end unless it is a terminal
    (a headless DOSBox has no keyboard: the program then reads an empty input); at most
    INPUT_LIMIT bytes, and only until deadline (time.monotonic(); None: no limit)."""
    fd = 0
    try:
        if os.isatty(fd):
            return None
    except OSError:
        return None
    chunks, size = [], 0
    poller = select.poll()
    poller.register(fd, select.POLLIN)
    while True:
        wait = None if deadline is None else deadline - time.monotonic()
        if wait is not None and wait <= 0:
            raise InputTimeout()
        # At most a second at a time: a far deadline is more than poll takes.
        if not poller.poll(1000 if wait is None else min(1000, max(1, math.ceil(wait * 1000)))):
            continue
        try:
            data = os.read(fd, 1 << 16)
        except BlockingIOError:  # a descriptor in non-blocking mode, shared with others
            time.sleep(0.01)
            continue
        except OSError:
            break
        if not data:
            break
        size += len(data)
        if size > INPUT_LIMIT:
            raise BuildError(f"the standard input is longer than {INPUT_LIMIT >> 20} MiB, the "
                             "most that mivo-dos run takes for the program's input file")
        chunks.append(data)
    return b"".join(chunks)


DEFAULT_TIMEOUT = 60  # seconds, headless
BROKEN_PIPE_STATUS = 141  # 128 + SIGPIPE


def command_run(opts, layout, log):
    """mivo-dos run: builds when given C (into a temporary folder unless -o names the
    program), then runs the program; its exit status."""
    sources, args = split_run_words(opts)
    command_tail(args)  # arguments DOS cannot take are refused before anything is built
    # At a terminal the keys typed are the program's keyboard (terminal.py); a person there
    # has no time limit, as with --window.
    interactive = not opts.window and terminal.is_terminal(0)
    if opts.window and (opts.screen or opts.screenshot):
        raise UsageError("--screen and --screenshot read the screen of a run without "
                         "--window")
    timeout = opts.timeout if opts.window or interactive else (opts.timeout or DEFAULT_TIMEOUT)
    if sources[0].lower().endswith((".com", ".exe")):
        program = sources[0]
        if not os.path.isfile(program):
            raise BuildError(f"{program}: no such file")
    else:
        opts.sources = sources
        if opts.output is None:
            name = os.path.splitext(os.path.basename(sources[0]))[0].upper()
            opts.output = os.path.join(lifetime.scratch("build"), name + ".COM")
            if opts.map:  # in the current directory, not beside the program in the scratch
                opts.map = name + ".MAP"
        program = build(opts, layout, log)
    # The time limit counts from here: the reading of the input is part of the run.
    started = time.monotonic()
    try:
        stdin_data = None if opts.window else \
            read_stdin(None if timeout is None else started + timeout)
    except InputTimeout:
        say(f"the standard input did not end within {timeout:g} seconds; "
            f"{os.path.basename(program)} was not started")
        return TIMEOUT_STATUS
    return run_program(program, args, stdin_data, timeout, window=opts.window, log=log,
                       started=started, interactive=interactive, screen=opts.screen,
                       screenshot=opts.screenshot)


def main(argv=None):
    """mivo-dos with the words argv (default: the command line's); its exit status. A stop
    signal at any point ends it with 128 + the signal's number, DOSBox stopped and the
    temporary folders removed on the way out."""
    try:
        lifetime.install_signal_handlers()  # first of all: no moment without them
        try:
            lifetime.mend_standard_descriptors()
            status = command(argv)
        finally:
            came = lifetime.finish()
    except Stopped as stopped:
        lifetime.finish()  # again, when the signal came as the first began
        return 128 + stopped.signum
    return status if came is None else 128 + came


def say(message):
    """A message of mivo-dos on standard error, which may itself fail to take it."""
    try:
        sys.stderr.write(f"{PROG}: {message}\n")
        sys.stderr.flush()
    except (OSError, ValueError):
        pass


def command(argv):
    """mivo-dos's command, with its failures in one line each."""
    try:
        return dispatch(argv)
    except BuildError as err:
        if str(err):  # empty: the errors are written already (FILE:LINE messages)
            say(err)
        return getattr(err, "status", 1)
    except BrokenPipeError:
        # The reader of our output has gone (mivo-dos run prog.c | head): DOSBox is stopped
        # already; end quietly, with the status of a program that SIGPIPE ended.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.close(devnull)
        return BROKEN_PIPE_STATUS
    except OSError as err:  # a file mivo-dos itself could not read or write
        say((f"{err.filename}: " if err.filename else "") + lifetime.describe(err))
        return 1


def unknown_command(word):
    """Whether the first word, in the bare form, is a mistyped command rather than a file:
    no option, no file, no '.' in its name, and no C file of that name with .c."""
    return not word.startswith("-") and "." not in os.path.basename(word) and \
        not os.path.exists(word) and not any(os.path.isfile(word + e) for e in (".c", ".C"))


def dispatch(argv):
    argv = list(sys.argv[1:] if argv is None else argv)
    if argv and argv[0] not in SUBCOMMANDS and argv[0] not in ("-h", "--help", "--version"):
        if unknown_command(argv[0]):
            close = difflib.get_close_matches(argv[0], SUBCOMMANDS, 1, 0.6)
            close = f"; did you mean {close[0]}?" if close else ""
            sys.stderr.write(f"{PROG}: unknown command {argv[0]} (the commands are "
                             f"{', '.join(SUBCOMMANDS)}{close}), and there is no file "
                             f"{argv[0]}.c\n")
            return 2
        argv.insert(0, "build")  # the bare form: mivo-dos FILE.c...
    if argv and argv[0] in ("build", "library"):
        k = argv.index("--") if "--" in argv else len(argv)  # after --: file names
        argv = normalize(argv[:k]) + argv[k:]
    elif argv and argv[0] == "run":
        # mivo's options only before the program: what follows it is the program's.
        n = next((i for i, w in enumerate(argv[1:], 1) if not w.startswith("-")), len(argv))
        # -O=RULES anywhere before the program (an option's value may come first)
        k = program_index(argv)
        argv = [w if i >= k or not w.startswith("-O=") else "--opt-rules=" + w[3:]
                for i, w in enumerate(argv)]
        argv = normalize(argv[:n]) + argv[n:]
        n = program_index(argv)
        argv = spelled_out(argv[:n]) + argv[n:]
    parser, build_parser = make_parser()
    if not argv:
        parser.print_usage(sys.stderr)
        sys.stderr.write(f"{PROG}: name a C file to build (mivo-dos --help tells more)\n")
        return 2
    if argv[0] == "build":
        # Options and files in any order: mivo-dos build a.c -o A.EXE b.c; after -- only
        # files: mivo-dos build -- -dash.c
        words, files = argv[1:], []
        if "--" in words:
            k = words.index("--")
            words, files = words[:k], words[k + 1:]
        opts = build_parser.parse_intermixed_args(words)
        opts.sources += files
        if not opts.sources:
            build_parser.error("name a C file to build")
        check_separate_options(opts, build_parser.error)
        opts.command = "build"
    else:
        after_dashes = []
        if argv[0] == "run":
            argv, after_dashes = take_dashes(argv)
        opts = parser.parse_args(argv)
        opts.after_dashes = after_dashes
    if opts.command in ("build", "run"):
        try:
            opts.rules = chosen_rules(opts)
        except ValueError as err:
            (build_parser if opts.command == "build" else parser).error(str(err))
    log = make_log(getattr(opts, "verbose", False))
    layout = Layout()
    if opts.command == "build":
        if opts.listing_json is not None:
            build_with_listing(opts, layout, log, build)
        else:
            build(opts, layout, log)
        return 0
    if opts.command == "serve":
        return serve(opts, layout)
    if opts.command == "run":
        if opts.timeout is not None and not (math.isfinite(opts.timeout) and opts.timeout > 0):
            parser.error(f"--timeout takes a number of seconds above 0, not {opts.timeout:g}")
        try:
            return command_run(opts, layout, log)
        except UsageError as err:
            parser.error(str(err))
    write_library(layout, layout.find_mivo(opts.mivo), opts.dir, log)
    return 0
