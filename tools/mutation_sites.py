"""Finds the mutation sites of C++ files by reading them as the compiler does (libclang).

Four classes of site, each a small fault that a translation of single-precision guest code can
carry and that the tests should tell apart from the right form:
  group   the grouping of a chain of three or more single-precision operands of + and - (or of
          * and /): every other grouping of the same operands in the same order, with the signs
          kept (a - b + c regroups as a - (b - c));
  double  a single-precision product or quotient formed in double before its rounding
          (a * b -> (double(a) * b)), where the value goes on into arithmetic, a comparison or a
          conversion; straight into a float (a store, an argument, a return) it rounds the same;
  strict  the strictness of a comparison (< and <=, > and >=), integer or floating;
  bound   the bound of a for loop, one step short and one step over (in place of a strict site
          for the loop's own comparison).
Operand types come from the AST: `float` only, never double or int. A site inside a macro's
expansion is never listed (its text is not the file's). A site's id is its file, line, column,
class, variant and a hash of its line's text, so an edit elsewhere cannot shift it onto another
site.
"""
import bisect
import hashlib
import json
import os
import shlex
import sys
from dataclasses import dataclass

CLASSES = ("group", "double", "strict", "bound")
# Chains longer than this are regrouped by rotations only (each internal node rotated once
# either way): every grouping of n operands is Catalan(n - 1), 429 for nine.
MAX_FULL_CHAIN = 6
COMPARE_FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
ARITH = {"+", "-", "*", "/"}
COMPARISONS = {"<", "<=", ">", ">=", "==", "!="}
# The runtime's single-precision operations on double operands (runtime/cpu.h): family and sign.
SINGLE_HELPERS = {"sgl_add": ("add", 1), "sgl_sub": ("add", -1), "sgl_mul": ("mul", 1),
                  "sgl_div": ("mul", -1)}


class LibclangMissing(RuntimeError):
    pass


def load_cindex():
    """libclang's Python bindings, from Debian's python3-clang-14 when the interpreter on the
    PATH is not the system's (its dist-packages are not on that interpreter's path)."""
    try:
        import clang.cindex as ci
    except ImportError:
        for d in ("/usr/lib/python3/dist-packages",):
            if os.path.isdir(os.path.join(d, "clang")) and d not in sys.path:
                sys.path.append(d)
        try:
            import clang.cindex as ci
        except ImportError as e:
            raise LibclangMissing(
                "libclang's Python bindings are missing (Debian: python3-clang-14 libclang1-14)"
            ) from e
    try:
        ci.Index.create()
    except Exception as e:  # the bindings without the library they load
        raise LibclangMissing(f"libclang cannot be loaded ({e}) (Debian: libclang1-14)") from e
    return ci


@dataclass
class Site:
    path: str  # relative to the tree, with '/'
    line: int
    col: int
    cls: str
    variant: str
    line_hash: str
    edits: tuple  # (start, end, text): byte ranges of the file and what replaces them

    @property
    def start(self):
        return self.edits[0][0]

    @property
    def end(self):
        return self.edits[-1][1]

    @property
    def id(self):
        return f"{self.path}:{self.line}:{self.col}:{self.cls}:{self.variant}:{self.line_hash}"

    @property
    def folder(self):
        return os.path.dirname(self.path)

    def apply(self, data):
        """The file's bytes with the fault in."""
        for start, end, text in reversed(self.edits):
            data = data[:start] + text.encode() + data[end:]
        return data

    def mutant_line(self, data):
        """The site's line as the fault leaves it (whitespace folded to one line)."""
        new = self.apply(data)
        ls = data.rfind(b"\n", 0, self.start) + 1
        le = data.find(b"\n", self.end)
        tail = len(data) - le if le >= 0 else 0
        return " ".join(new[ls : len(new) - tail].decode(errors="replace").split())


def line_hash(text):
    return hashlib.sha1(" ".join(text.split()).encode()).hexdigest()[:8]


# --- compile flags -----------------------------------------------------------------------


def default_args(root):
    return ["-x", "c++", "-std=c++20", f"-I{root}", '-DDM_VERSION="0"', "-ffp-contract=off"]


def is_pch(path):
    return os.path.basename(path) in ("cmake_pch.hxx", "cmake_pch.h")


def load_compile_commands(build_dir):
    """{absolute source path: parser arguments} from a build's compile_commands.json."""
    path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.exists(path):
        return {}
    out = {}
    with open(path) as f:
        for e in json.load(f):
            args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
            # The compiler's precompiled header (the development build's) is GCC's: the parser
            # reads the standard headers the file includes itself.
            keep, skip = [], False
            for i, a in enumerate(args[1:], 1):
                if skip:
                    skip = False
                elif a in ("-o", "-c"):
                    skip = a == "-o"
                elif a == "-include" and args[i + 1 : i + 2] and is_pch(args[i + 1]):
                    skip = True
                elif a == e["file"] or a.startswith("-W") or a.startswith("-fsanitize"):
                    continue
                else:
                    keep.append(a)
            out[os.path.realpath(os.path.join(e["directory"], e["file"]))] = ["-x", "c++"] + keep
    return out


# --- the finder ----------------------------------------------------------------------------


class FileSites:
    """The sites of one file, from one parse."""

    def __init__(self, ci, root, path, args):
        self.ci = ci
        self.K = ci.CursorKind
        self.abspath = os.path.realpath(path)
        self.root = os.path.realpath(root)
        self.rel = os.path.relpath(self.abspath, root).replace(os.sep, "/")
        with open(self.abspath, "rb") as f:
            self.data = f.read()
        opts = ci.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
        self.tu = ci.Index.create().parse(self.abspath, args=args, options=opts)
        self.errors = [str(d) for d in self.tu.diagnostics if d.severity >= ci.Diagnostic.Error]
        self.names = {}  # file name as libclang spells it -> whether it is this file
        self.punct = {}  # offset -> spelling of each punctuation token of the file
        ext = self.tu.get_extent(self.abspath, (0, len(self.data)))
        for t in self.tu.get_tokens(extent=ext):
            if t.kind == ci.TokenKind.PUNCTUATION:
                self.punct[t.extent.start.offset] = t.spelling
        self.line_starts = [0] + [i + 1 for i, b in enumerate(self.data) if b == 0x0A]
        self.macro_ranges = []
        self.sites = []
        self.in_macros = 0  # candidate operators skipped inside macro expansions
        self.bound_ops = set()  # comparisons that a loop's bound site stands for
        self.ops = {}
        self.members = None  # member_kinds(), when a template needs it

    # -- where things are --
    def in_file(self, loc):
        f = loc.file
        if f is None:
            return False
        hit = self.names.get(f.name)
        if hit is None:
            hit = self.names[f.name] = os.path.realpath(f.name) == self.abspath
        return hit

    def in_macro(self, offset):
        return any(s <= offset < e for s, e in self.macro_ranges)

    def usable(self, c):
        """A cursor whose whole text is the file's own, outside any macro's expansion."""
        return (
            self.in_file(c.extent.start)
            and self.in_file(c.extent.end)
            and not self.in_macro(c.extent.start.offset)
            and not self.in_macro(max(c.extent.end.offset - 1, 0))
        )

    def text(self, c):
        return self.data[c.extent.start.offset : c.extent.end.offset].decode()

    def line_col(self, offset):
        i = bisect.bisect_right(self.line_starts, offset) - 1
        return i + 1, offset - self.line_starts[i] + 1

    def line_text(self, line):
        s = self.line_starts[line - 1]
        e = self.data.find(b"\n", s)
        return self.data[s : e if e >= 0 else len(self.data)].decode(errors="replace")

    def add(self, offset, cls, variant, *edits):
        line, col = self.line_col(offset)
        h = line_hash(self.line_text(line))
        self.sites.append(Site(self.rel, line, col, cls, variant, h, tuple(edits)))

    # -- what things are --
    def is_float(self, c):
        return self.value_kind(c) == "float"

    def value_kind(self, c):
        """float, double, int, other or None (not known): from the AST's type, and for an
        expression of a template whose type depends on its parameters, from its operands and
        the return types of the member functions it calls (`M::rf(a) * b` is a float where
        every rf returns one)."""
        T, K = self.ci.TypeKind, self.K
        t = c.type.get_canonical().kind
        if t not in (T.DEPENDENT, T.UNEXPOSED):
            return type_class(self.ci, t)
        c = self.strip(c)
        if c.kind == K.BINARY_OPERATOR:
            if self.op(c)[0] not in ARITH:
                return None
            kinds = {self.value_kind(k) for k in c.get_children()}
            if None in kinds or "other" in kinds:
                return None
            return "double" if "double" in kinds else "float" if "float" in kinds else "int"
        if c.kind == K.UNARY_OPERATOR:
            kids = list(c.get_children())
            return self.value_kind(kids[0]) if len(kids) == 1 else None
        if c.kind == K.CALL_EXPR:
            kids = list(c.get_children())
            toks = [t.spelling for t in kids[0].get_tokens()] if kids else []
            kinds = self.member_kinds().get(toks[-1]) if toks else None
            return next(iter(kinds)) if kinds and len(kinds) == 1 else None
        return None

    def member_kinds(self):
        """{name: the kinds its member functions return} over the classes of the tree's own
        headers (those a template's dependent calls reach)."""
        if self.members is None:
            self.members = {}
            K = self.K
            scopes = (K.NAMESPACE, K.STRUCT_DECL, K.CLASS_DECL, K.CLASS_TEMPLATE)

            def visit(c):
                for k in c.get_children():
                    if k.kind in scopes:
                        visit(k)
                    elif k.kind in (K.CXX_METHOD, K.FUNCTION_TEMPLATE):
                        kind = type_class(self.ci, k.result_type.get_canonical().kind)
                        self.members.setdefault(k.spelling, set()).add(kind)

            for c in self.tu.cursor.get_children():
                f = c.location.file
                if c.kind in scopes and f is not None and os.path.realpath(f.name).startswith(
                        self.root + os.sep):
                    visit(c)
        return self.members

    def op(self, c):
        """A binary operator's spelling and offset (None, None in a macro's expansion)."""
        key = c.hash
        if key not in self.ops:
            self.ops[key] = None, None
            kids = list(c.get_children())
            if len(kids) == 2 and self.in_file(kids[0].extent.end):
                for off in range(kids[0].extent.end.offset, kids[1].extent.start.offset):
                    if off in self.punct:
                        self.ops[key] = self.punct[off], off
                        break
        return self.ops[key]

    def strip(self, c, casts=True):
        """c without the parentheses (and implicit conversions) around it."""
        K = self.K
        while c.kind == K.PAREN_EXPR or (casts and c.kind == K.UNEXPOSED_EXPR):
            kids = list(c.get_children())
            if len(kids) != 1:
                break
            c = kids[0]
        return c

    def arith(self, c):
        """A single-precision operation: (family, sign, operands, offset, helper) for a float
        + - * / operator (helper False) or a call of the runtime's sgl_add, sgl_sub, sgl_mul or
        sgl_div (helper True, whatever its operands' types: it rounds once to single). The sign
        is -1 for - and /, whose right operand counts inverted. None for anything else."""
        K = self.K
        if c.kind == K.BINARY_OPERATOR and self.is_float(c):
            op, off = self.op(c)
            if op in ARITH:
                fam = "add" if op in "+-" else "mul"
                return fam, -1 if op in "-/" else 1, list(c.get_children()), off, False
        elif c.kind == K.CALL_EXPR and c.spelling in SINGLE_HELPERS:
            args = list(c.get_arguments())
            if len(args) == 2 and self.in_file(c.extent.start):
                fam, sign = SINGLE_HELPERS[c.spelling]
                return fam, sign, args, c.extent.start.offset, True
        return None

    def context(self, stack):
        """The nearest enclosing cursor past parentheses, unary signs and no-op conversions,
        and the one below it on the way."""
        K = self.K
        i = len(stack) - 1
        while i >= 0:
            p = stack[i]
            if p.kind == K.PAREN_EXPR or (p.kind == K.UNEXPOSED_EXPR and self.is_float(p)):
                i -= 1
            elif p.kind == K.UNARY_OPERATOR and self.punct.get(p.extent.start.offset) in "-+":
                i -= 1
            else:
                return p, stack[i + 1] if i + 1 < len(stack) else None
        return None, None

    # -- the walk --
    def find(self):
        K = self.K
        tops = []
        for c in self.tu.cursor.get_children():
            if not self.in_file(c.location):
                continue
            if c.kind == K.MACRO_INSTANTIATION:
                self.macro_ranges.append((c.extent.start.offset, c.extent.end.offset))
            elif c.kind not in (K.MACRO_DEFINITION, K.INCLUSION_DIRECTIVE):
                tops.append(c)
        for c in tops:
            self.walk(c, [])
        self.sites.sort(key=lambda s: (s.line, s.col, CLASSES.index(s.cls), s.variant))
        return self.sites

    def walk(self, c, stack):
        K = self.K
        if c.kind == K.STATIC_ASSERT:
            return
        if c.kind == K.FOR_STMT:
            self.for_loop(c)
        elif c.kind == K.BINARY_OPERATOR:
            op, off = self.op(c)
            if op is None or self.in_macro(off):
                if op in COMPARE_FLIP or op in ARITH or (op is None and self.in_macro(
                        c.extent.start.offset)):
                    self.in_macros += 1
                return
            if op in COMPARE_FLIP and off not in self.bound_ops and self.usable(c):
                self.add(off, "strict", COMPARE_FLIP[op], (off, off + len(op), COMPARE_FLIP[op]))
        a = self.arith(c) if c.kind in (K.BINARY_OPERATOR, K.CALL_EXPR) else None
        if a is not None:
            self.chain(c, a, stack)
            if a[0] == "mul":
                self.promoted(c, a, stack)
        stack.append(c)
        for k in c.get_children():
            self.walk(k, stack)
        stack.pop()

    # (a) grouping
    def chain(self, c, a, stack):
        fam = a[0]
        parent = next((p for p in reversed(stack)
                       if p.kind not in (self.K.PAREN_EXPR, self.K.UNEXPOSED_EXPR)), None)
        if parent is not None:
            pa = self.arith(parent)
            if pa is not None and pa[0] == fam:
                return  # inside a longer chain: its top lists the groupings
        leaves, signs, helper = [], [], [a[4]]

        def flatten(node, sign):
            inner = self.strip(node)
            b = self.arith(inner)
            if b is None or b[0] != fam:
                leaves.append(node)
                signs.append(sign)
                return len(leaves) - 1
            helper[0] |= b[4]
            lhs, rhs = b[2]
            return (flatten(lhs, sign), flatten(rhs, sign * b[1]))

        shape = flatten(c, 1)
        if len(leaves) < 3 or not self.usable(c) or not all(self.usable(x) for x in leaves):
            return
        texts = [" ".join(self.text(x).split()) for x in leaves]

        def first(t):
            while not isinstance(t, int):
                t = t[0]
            return t

        def render(t):
            if isinstance(t, int):
                return texts[t]
            l, r = t
            same = signs[first(l)] == signs[first(r)]
            if helper[0]:  # the runtime's helpers throughout: each rounds once, as float ops do
                name = {("add", True): "sgl_add", ("add", False): "sgl_sub",
                        ("mul", True): "sgl_mul", ("mul", False): "sgl_div"}[fam, same]
                return f"{name}({render(l)}, {render(r)})"
            o = {("add", True): "+", ("add", False): "-",
                 ("mul", True): "*", ("mul", False): "/"}[fam, same]
            return f"{wrap(l)} {o} {wrap(r)}"

        def wrap(t):
            return render(t) if isinstance(t, int) else f"({render(t)})"

        n = len(leaves)
        shapes = all_shapes(0, n - 1) if n <= MAX_FULL_CHAIN else rotations(shape)
        for s in shapes:
            if s != shape:
                text = render(s) if helper[0] else f"({render(s)})"
                edit = (c.extent.start.offset, c.extent.end.offset, text)
                self.add(a[3], "group", shape_name(s), edit)

    # (b) a product or quotient formed in double
    def promoted(self, c, a, stack):
        K = self.K
        p, below = self.context(stack)
        if p is None:
            return
        site = False
        if p.kind == K.BINARY_OPERATOR:
            pop, _ = self.op(p)
            site = (pop in ARITH and self.is_float(p)) or pop in COMPARISONS
        elif p.kind == K.COMPOUND_ASSIGNMENT_OPERATOR:
            kids = list(p.get_children())
            site = len(kids) == 2 and kids[1] == (below if below is not None else c)
        elif p.kind in (K.UNEXPOSED_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR,
                        K.CXX_STATIC_CAST_EXPR):
            site = self.value_kind(p) in ("double", "int")
        if not site or not self.usable(c):
            return
        lhs, rhs = a[2]
        sym = "*" if a[1] > 0 else "/"
        start, end = c.extent.start.offset, c.extent.end.offset
        if a[4]:
            edits = [(start, end, f"(double({self.text(lhs)}) {sym} double({self.text(rhs)}))")]
        else:
            mid = lhs.extent.end.offset
            edits = [(start, start, "(double("), (mid, mid, ")"), (end, end, ")")]
        arg = self.float_argument(stack)
        if arg is not None:  # rounded back where the call takes it, as a float parameter does
            a0, a1 = arg.extent.start.offset, arg.extent.end.offset
            edits = [(a0, a0, "float(")] + edits + [(a1, a1, ")")]
        self.add(a[3], "double", "double", *edits)

    def float_argument(self, stack):
        """The single-precision expression around the site that a call takes as it is, when the
        arithmetic around the site reaches an argument of a standard library template that
        deduces its parameter from it (std::min, std::bit_cast): those would not take the
        fault's double. Any other call gets the double itself, as a translation that skipped
        the rounding would pass it (to a double parameter, or to the guest's float registers)."""
        K = self.K
        top = None
        for p in reversed(stack):
            if p.kind == K.CALL_EXPR:
                return top if self.std_template(p) else None
            arith = p.kind == K.BINARY_OPERATOR and self.op(p)[0] in ARITH
            if not self.is_float(p) or not (arith or p.kind in (K.PAREN_EXPR, K.UNEXPOSED_EXPR)):
                return None
            top = p
        return None

    def std_template(self, call):
        """Whether a call's callee is a specialization of a function template of namespace std."""
        f = call.referenced
        t = self.ci.conf.lib.clang_getSpecializedCursorTemplate(f) if f is not None else None
        if t is None:  # a plain function or an overload (std::floor), or no callee known
            return False
        p = t.semantic_parent
        while p is not None and p.kind != self.K.TRANSLATION_UNIT:
            if p.kind == self.K.NAMESPACE and p.spelling == "std":
                return True
            p = p.semantic_parent
        return False

    # (d) a loop's bound
    def for_loop(self, c):
        K = self.K
        depth, semis, close = 0, [], None
        for t in c.get_tokens():
            s = t.spelling
            if s == "(":
                depth += 1
            elif s == ")":
                depth -= 1
                if depth == 0:
                    close = t.extent.start.offset
                    break
            elif s == ";" and depth == 1:
                semis.append(t.extent.start.offset)
        if len(semis) != 2 or close is None:
            return
        kids = list(c.get_children())
        init = next((k for k in kids if k.extent.start.offset < semis[0]), None)
        cond = next((k for k in kids if semis[0] < k.extent.start.offset < semis[1]), None)
        inc = next((k for k in kids if semis[1] < k.extent.start.offset < close), None)
        if cond is None:
            return
        var, step, rising = self.induction(init, inc)
        if var is None:
            return
        cmp = self.strip(cond)
        if cmp.kind != K.BINARY_OPERATOR:
            return
        op, off = self.op(cmp)
        if op not in ("<", "<=", ">", ">=", "!="):
            return
        lhs, rhs = list(cmp.get_children())
        if self.refers(lhs, var):
            bound, up = rhs, (op in ("<", "<=")) if op != "!=" else rising
        elif self.refers(rhs, var):
            bound, up = lhs, (op in (">", ">=")) if op != "!=" else rising
        else:
            return
        if up is None or not self.usable(bound) or not self.usable(cmp):
            return
        self.bound_ops.add(off)
        b = simple(self.text(bound))
        span = (bound.extent.start.offset, bound.extent.end.offset)
        for name, less in (("short", up), ("over", not up)):
            self.add(off, "bound", name, span + (f"{b} {'-' if less else '+'} {step}",))

    def induction(self, init, inc):
        """The loop variable's declaration, its step's text and whether it rises (None when
        the increment does not say)."""
        K = self.K

        def ref(c):
            c = self.strip(c)
            return c.referenced if c.kind == K.DECL_REF_EXPR else None

        def steps(c):
            c = self.strip(c, casts=False)
            if c.kind == K.BINARY_OPERATOR and self.op(c)[0] == ",":
                for k in c.get_children():
                    yield from steps(k)
            elif c.kind == K.UNARY_OPERATOR:
                toks = [t.spelling for t in c.get_tokens()]
                kid = list(c.get_children())[0]
                if "++" in (toks[0], toks[-1]):
                    yield ref(kid), "1", True
                elif "--" in (toks[0], toks[-1]):
                    yield ref(kid), "1", False
            elif c.kind == K.COMPOUND_ASSIGNMENT_OPERATOR:
                lhs, rhs = list(c.get_children())
                o = next((self.punct[x] for x in range(lhs.extent.end.offset,
                                                       rhs.extent.start.offset)
                          if x in self.punct), None)
                if o in ("+=", "-="):
                    yield ref(lhs), simple(self.text(rhs)), o == "+="

        if inc is not None:
            for var, step, rising in steps(inc):
                if var is not None:
                    return var, step, rising
        if init is not None:
            for k in init.walk_preorder():
                if k.kind == K.VAR_DECL:
                    return k, "1", None
        return None, None, None

    def refers(self, c, var):
        c = self.strip(c)
        return c.kind == self.K.DECL_REF_EXPR and c.referenced is not None and c.referenced == var


def simple(text):
    """An operand's text, in parentheses unless it is one name, number or member access."""
    return text if all(ch.isalnum() or ch in "_:." for ch in text) else f"({text})"


def type_class(ci, kind):
    T = ci.TypeKind
    if kind == T.FLOAT:
        return "float"
    if kind in (T.DOUBLE, T.LONGDOUBLE):
        return "double"
    integers = (T.BOOL, T.CHAR_U, T.UCHAR, T.CHAR16, T.CHAR32, T.USHORT, T.UINT, T.ULONG,
                T.ULONGLONG, T.CHAR_S, T.SCHAR, T.WCHAR, T.SHORT, T.INT, T.LONG, T.LONGLONG,
                T.ENUM)
    return "int" if kind in integers else "other"


def all_shapes(i, j):
    if i == j:
        return [i]
    out = []
    for k in range(i, j):
        for l in all_shapes(i, k):
            for r in all_shapes(k + 1, j):
                out.append((l, r))
    return out


def rotations(shape):
    """The groupings one rotation away from `shape`."""
    out = []

    def go(t, rebuild):
        if isinstance(t, int):
            return
        l, r = t
        if not isinstance(l, int):  # ((a b) c) -> (a (b c))
            out.append(rebuild((l[0], (l[1], r))))
        if not isinstance(r, int):  # (a (b c)) -> ((a b) c)
            out.append(rebuild(((l, r[0]), r[1])))
        go(l, lambda x: rebuild((x, r)))
        go(r, lambda x: rebuild((l, x)))

    go(shape, lambda x: x)
    return out


def shape_name(t):
    """A grouping written with letters for the operands: a(bc), (ab)(cd)."""

    def name(t, top):
        if isinstance(t, int):
            return chr(ord("a") + t) if t < 26 else f"[{t}]"
        s = name(t[0], False) + name(t[1], False)
        return s if top else f"({s})"

    return name(t, True)


def source_files(root, paths):
    """The .cpp files under the given files and folders, relative to root, sorted."""
    out = set()
    for p in paths:
        ap = os.path.realpath(os.path.join(root, p))
        if os.path.isdir(ap):
            for d, _, files in os.walk(ap):
                out.update(os.path.join(d, f) for f in files if f.endswith(".cpp"))
        elif os.path.isfile(ap):
            out.add(ap)
        else:
            raise FileNotFoundError(p)
    return sorted(out)


def find_sites(root, path, commands=None, extra_args=(), cache_dir=None):
    """(sites, skipped in macros, parse errors) of one file. With a cache folder, a file whose
    text, flags and included files are as they were is not parsed again."""
    ap = os.path.realpath(path)
    args = list((commands or {}).get(ap) or default_args(root)) + list(extra_args)
    with open(ap, "rb") as f:
        key = hashlib.sha1(FINDER_KEY + json.dumps(args).encode() + f.read()).hexdigest()
    entry = None
    if cache_dir:
        entry = os.path.join(cache_dir, hashlib.sha1(ap.encode()).hexdigest() + ".json")
        try:
            with open(entry) as f:
                c = json.load(f)
            if c["key"] == key and all(stamp(d) == tuple(v) for d, v in c["deps"]):
                sites = [Site(**{**x, "edits": tuple(tuple(e) for e in x["edits"])})
                         for x in c["sites"]]
                return sites, c["macros"], []
        except (OSError, ValueError, KeyError, TypeError):
            pass
    fs = FileSites(load_cindex(), root, ap, args)
    sites = fs.find()
    if entry and not fs.errors:
        deps = sorted({os.path.realpath(i.include.name) for i in fs.tu.get_includes()})
        c = {"key": key, "deps": [(d, stamp(d)) for d in deps], "macros": fs.in_macros,
             "sites": [vars(x) for x in sites]}
        os.makedirs(cache_dir, exist_ok=True)
        tmp = f"{entry}.{os.getpid()}"
        with open(tmp, "w") as f:
            json.dump(c, f)
        os.replace(tmp, entry)
    return sites, fs.in_macros, fs.errors


def stamp(path):
    try:
        st = os.stat(path)
        return (st.st_mtime_ns, st.st_size)
    except OSError:
        return (0, -1)


with open(__file__, "rb") as _f:
    FINDER_KEY = hashlib.sha1(_f.read()).digest()  # a changed finder parses everything again
