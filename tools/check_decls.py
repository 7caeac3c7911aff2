#!/usr/bin/env python3
"""Checks that every guest function and global is declared once and named everywhere else.

Derived from the sources, not from a list:
  - declarations are GUEST_DECL / GUEST_DECL_HLE lines and address constants
    (`constexpr uint32_t kName = 0x8.......`) in the headers of runtime/, sdk/ and game/;
  - no address is declared twice;
  - the code (runtime/, sdk/, game/, program/) writes no guest address outside a declaration,
    except as the case label of a jump-table switch;
  - tests, benchmarks, fuzz targets, tools and the format writers (formats/) write no address
    that a declaration names, declare no f_ function by hand and call no f_ function directly;
  - registrations name their declaration, not a string;
  - no address constant is named after the last digits of its own address (kImgC588 for
    0x8038B588): a constant is named by what it holds;
  - no record field is named after its own offset (kFloat24 = 0x24, kText128 = 128), except the
    few whose name the documents give (OFFSET_NAMES_DOCUMENTED);
  - every record is described once. A record namespace is a namespace inside another whose
    body holds only integer constants (its fields, at least one, none a guest address), using
    declarations and namespace aliases. Its full name is opened in one header only; no record
    pulls another in (`using namespace sys::scene_node;`) to describe it again; two records of
    the same last name in different headers share no field (same name and offset, kSize aside),
    nor are the offsets of one all among the other's unless their kSizes differ; and no record
    repeats under another name four or more fields of another record (same name and offset,
    kSize aside) that make at least four fifths of its own: that is one layout written twice.
    A field defined from another record's (kStickX = pad::status::kStickX) is a reference,
    not a copy. Records that only happen to have the same offsets under other field names are
    not reported;
  - tests, benchmarks and fuzz targets write inside a string literal ("9,801AAB60,C") no guest
    address that is declared or lies in the STRING_SPAN (0x400) bytes above a declared address
    constant (a field of what it names): they format the declaration into the text;
  - the one-line helpers (the image float reader K(), fctiwz(), play::player(), video::aim(),
    math::vec3_copy()) are defined only in their homes: no copy under any name elsewhere;
  - every declared function starts at an instruction (a word address) of the image's code, above
    the low-memory globals and below its static data (IMAGE_CODE); every address constant of
    game/ lies in the image, below the arena that the heaps take (IMAGE_END).
  - every record field whose comment gives its type (see "Record layouts" below) lies within its
    record's kSize and overlaps no other field but one it belongs to; a kSize is the size the
    record's heading gives (the documents' size) or, without one, where its fields end;
  - every include of the tree's own headers keeps to the layers (LAYER_INCLUDES): runtime/
    includes only runtime/, sdk/ runtime/ and sdk/, game/ not formats/, tools/ or tests/, a
    format writer the layer whose files it writes and the writers below it.

Usage: check_decls.py [ROOT] [--stats]
"""
import bisect
import os
import re
import sys
from collections import defaultdict

CODE_DIRS = ("runtime", "sdk", "game", "program")
TEST_DIRS = ("tests", "bench", "fuzz", "tools", "formats")
HEX = re.compile(r"\b0[xX]([0-9A-Fa-f]{8})(?:[uU]?[lL]{0,2})\b")
DECL_FN = re.compile(r"\bGUEST_DECL(?:_HLE)?\(\s*(\w+)\s*,\s*([0-9A-Fa-f]{8})\b")
CONST = re.compile(r"\b(k\w+)(?:\[[^\]]*\])?\s*=\s*0[xX]([0-9A-Fa-f]{8})[uU]?\b")
CONST_LINE = re.compile(r"\bconstexpr\b")
CASE = re.compile(r"\bcase\s+0[xX][0-9A-Fa-f]{8}[uU]?\s*:")
STRING_REG = re.compile(r"\b(?:GUEST_FN|HLE_FN)\(\s*[0-9A-Fa-f]{8}\s*,[^,]+,\s*\"")
HAND_F = re.compile(r"\bvoid\s+f_[0-9A-Fa-f]{8}\s*\(\s*Ctx\s*\*")
CALL_F = re.compile(r"(?<![\w&])f_[0-9A-Fa-f]{8}\s*\(")


def is_guest_address(v):
    return 0x80000000 <= v < 0x81800000 or 0x90000000 <= v < 0x94000000


# A comment, or a string or character literal up to its closing quote, the end of its line or of
# the text (a quote after a letter or digit is a digit separator, 1'000, not a literal).
LEXEME = re.compile(r"//[^\n]*|/\*.*?(?:\*/|\Z)"
                    r"|\"(?:[^\"\\\n]|\\.)*(?P<dq>[\"\n])?"
                    r"|(?<![^\W_])'(?:[^'\\\n]|\\.)*(?P<sq>['\n])?", re.S)
NOT_NEWLINE = re.compile(r"[^\n]")
NEWLINE = re.compile(r"\n")


def strip_comments_and_strings(text):
    """Blanks comments and string literals, keeping line structure (a literal left open at the end
    of its line takes the line break as its closing quote)."""
    out, pos = [], 0
    for m in LEXEME.finditer(text):
        start, end = m.span()
        out.append(text[pos:start])
        tok = m.group(0)
        if tok[0] == "/":
            out.append(NOT_NEWLINE.sub(" ", tok) if tok[1] == "*" else " " * (end - start))
        elif m.group("dq") or m.group("sq"):
            out.append(tok[0] + " " * (end - start - 2) + tok[0])
        else:
            out.append(tok[0] + " " * (end - start - 1))
        pos = end
    out.append(text[pos:])
    return "".join(out)


HEX_RUN = re.compile(r"[0-9A-F]{3,}")
ALIAS = re.compile(r"\b(k\w+)\s*=\s*(?:\w+::)*(k\w+)\s*[;,]")


def address_digit_names(code, decls):
    """Address constants in headers, and aliases of them, whose name holds the last three hex
    digits of their own address (kImgC588 = 0x8038B588, or kImgF350 = play::kImgTimerFloor where
    that is 0x8038B350): one problem line per constant."""
    addresses = defaultdict(set)  # declared name -> addresses it names
    for a, sites in decls.items():
        for _, _, name in sites:
            addresses[name].add(a)
    problems = []
    for path, text, raw in code:
        if not path.endswith(".h"):
            continue
        for ln, line in enumerate(text.split("\n"), 1):
            if not CONST_LINE.search(line):
                continue
            named = [(name, int(a, 16)) for name, a in CONST.findall(line)]
            named += [(name, min(addresses[target])) for name, target in ALIAS.findall(line)
                      if len(addresses[target]) == 1]
            for name, a in named:
                digits = f"{a:08X}"
                if is_guest_address(a) and any(digits[-3:] in run for run in HEX_RUN.findall(name)):
                    problems.append(f"{path}:{ln}: {name} is named after its address 0x{digits}: "
                                    f"name it by what it holds")
    return problems


NS_TOKEN = re.compile(r"\bnamespace\s+([\w:]+)\s*\{|\{|\}")
FIELD_STMT = re.compile(r"^(?:(?:inline|static)\s+)*constexpr\s+(?:std::)?(?:u?int(?:8|16|32|64)_t|"
                        r"unsigned|int|size_t)\s+(.+)$", re.S)
FIELD_DECL = re.compile(r"^(k\w+)\s*=\s*(.+)$", re.S)
NS_ALIAS = re.compile(r"^namespace\s+\w+\s*=\s*[\w:]+$")
USING_NS = re.compile(r"^using\s+namespace\s+([\w:]+)$")
INT = re.compile(r"^(0[xX][0-9A-Fa-f]+|\d+)[uU]?$")


def split_top_level(text):
    """Splits a declarator list at the commas outside brackets."""
    parts, depth, cur = [], 0, []
    for ch in text:
        depth += ch in "([{"
        depth -= ch in ")]}"
        if ch == "," and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    return parts + ["".join(cur)]


def record_fields(body):
    """The fields of a record namespace body ({name: offset or None when not a plain number or a
    sum of the record's own fields}) and the namespaces it pulls in, or None for another body."""
    fields, pulled = {}, []
    statements = [st.strip() for st in body.split(";")]
    if statements[-1]:
        return None
    for st in statements[:-1]:
        m = USING_NS.match(st)
        if m:
            pulled.append(m.group(1))
            continue
        if st.startswith("using ") or NS_ALIAS.match(st):
            continue
        m = FIELD_STMT.match(st)
        if not m:
            return None
        for decl in split_top_level(m.group(1)):
            d = FIELD_DECL.match(decl.strip())
            if not d:
                return None
            fields[d.group(1)] = field_value(d.group(2).strip(), fields)
    if not fields or any(v is not None and is_guest_address(v) for v in fields.values()):
        return None
    return fields, pulled


def field_value(expr, fields):
    total = 0
    for term in expr.split("+"):
        term = term.strip()
        if INT.match(term):
            total += int(INT.match(term).group(1), 0)
        elif fields.get(term) is not None:
            total += fields[term]
        else:
            return None
    return total


NESTED = re.compile(r"\{[^{}]*\}")
SIZE_DECL = re.compile(r"\bconstexpr\b[^;{}]*\bkSize\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)[uU]?\s*[;,]")


def records(code, sized=None):
    """Record namespaces of the headers: [(full name, path, line, fields, pulled-in names, body
    span)]. A namespace that holds more than constants (mtx44 with its index helper) and declares
    a kSize goes into `sized` ({full name: kSize}) for the field types that name it."""
    found = []
    for path, text, raw in code:
        if not path.endswith(".h"):
            continue
        stack = []  # [name or None, body start, holds braces, line]
        for m in NS_TOKEN.finditer(text):
            if m.group(1):
                stack.append([m.group(1), m.end(), False, text.count("\n", 0, m.start()) + 1])
            elif m.group(0) == "{":
                stack.append([None, m.end(), False, 0])
            elif stack:
                name, start, braces, line = stack.pop()
                if stack:
                    stack[-1][2] = True
                if name is None or not any(s[0] for s in stack):
                    continue
                full = "::".join([s[0] for s in stack if s[0]] + [name])
                body = text[start:m.start()]
                parsed = None if braces else record_fields(body)
                if parsed:
                    found.append((full, path, line, parsed[0], parsed[1], (start, m.start())))
                elif sized is not None and "namespace" not in body:
                    while NESTED.search(body):
                        body = NESTED.sub(" ", body)
                    size = SIZE_DECL.search(body)
                    if size:
                        sized[full] = int(size.group(1), 0)
    return found


# Record fields that keep a name made of their offset because the documents name them so
# (flag_31, timer_70, count_80, timer_8C, count_20 .. count_32, init_216, def_word_20).
OFFSET_NAMES_DOCUMENTED = {
    ("play::player_record", "kFlag31"), ("play::player_record", "kTimer70"),
    ("play::player_record", "kCount80"), ("play::player_record", "kTimer8C"),
    ("play::player_result", "kCount20"), ("play::player_result", "kCount22"),
    ("play::player_result", "kCount24"), ("play::player_result", "kCount2C"),
    ("play::player_result", "kCount32"), ("math::camera_record", "kInit216"),
    ("frontend::menu_screen_def", "kDefWord20"),
}
DEC_TAIL = re.compile(r"(\d+)$")
HEX_TAIL = re.compile(r"([0-9A-Fa-f]+)$")


def offset_named(name, offset):
    """Whether a field's name ends in its own offset, in decimal (kText128 = 128, kWord08 = 8) or
    in hex of two digits or more (kFlag2B = 0x2B). A lone 0 at offset 0 is the first of a
    numbered series (kCorner0, kCorner1), not an offset."""
    dec = DEC_TAIL.search(name)
    if dec and int(dec.group(1)) == offset and dec.group(1) != "0":
        return True
    tail = HEX_TAIL.search(name)
    digits = f"{offset:02X}"
    return bool(tail) and tail.group(1).upper().endswith(digits) and any(
        ch.isdigit() for ch in tail.group(1)[-len(digits):])


def offset_digit_fields(code, recs):
    """Record fields named after their own offset: one problem line per field, at its line."""
    lines = {path: text.split("\n") for path, text, _ in code}
    problems = []
    for full, path, line, fields, *_ in recs:
        for name, offset in fields.items():
            if offset is None or (full, name) in OFFSET_NAMES_DOCUMENTED:
                continue
            if offset_named(name, offset):
                at = re.compile(rf"\b{name}\s*=")
                ln = next((i for i in range(line, len(lines[path]) + 1)
                           if at.search(lines[path][i - 1])), line)
                problems.append(f"{path}:{ln}: {full}::{name} is named after its offset "
                                f"0x{offset:02X}: name it by what it holds")
    return problems


REPEATED_FIELDS = 4  # fewer shared fields (x, y, z) are what unrelated records have in common


def offsets(fields):
    return {(k, v) for k, v in fields.items() if v is not None and k != "kSize"}


def record_problems(recs):
    """Records opened in two headers, pulled into another, or one layout written twice."""
    twice, layouts = [], []
    by_name = defaultdict(list)
    for rec in recs:
        by_name[rec[0]].append(rec)
    for full, sites in sorted(by_name.items()):
        if len({site[1] for site in sites}) > 1:
            where = ", ".join(f"{site[1]}:{site[2]}" for site in sites)
            twice.append(f"record {full} is opened in {len(sites)} headers: {where}: one home, "
                         f"the owner's header")
    for full, path, line, fields, pulled, *_ in recs:
        for other in pulled:
            if any(o[0] == other or o[0].endswith("::" + other) for o in recs):
                twice.append(f"{path}:{line}: record {full} describes {other} again: add its "
                             f"fields to {other}")
    own = [offsets(rec[3]) for rec in recs]
    leaves = [rec[0].split("::")[-1] for rec in recs]
    for i, a in enumerate(recs):
        fa = own[i]
        for j in range(i + 1, len(recs)):
            b, fb = recs[j], own[j]
            if a[0] == b[0]:
                continue
            if leaves[i] == leaves[j] and a[1] != b[1]:
                sa, sb = a[3].get("kSize"), b[3].get("kSize")
                va, vb = {v for _, v in fa}, {v for _, v in fb}
                if fa & fb or ((va <= vb or vb <= va) and (sa is None or sb is None or sa == sb)):
                    twice.append(f"record {leaves[i]} is opened in two headers: {a[0]} "
                                 f"({a[1]}:{a[2]}) and {b[0]} ({b[1]}:{b[2]})")
                    continue
            (small, fs), (large, fl) = (((a, fa), (b, fb)) if len(fa) <= len(fb)
                                        else ((b, fb), (a, fa)))
            if len(fs) < REPEATED_FIELDS:
                continue
            shared = fs & fl
            if len(shared) >= REPEATED_FIELDS and 5 * len(shared) >= 4 * len(fs):
                layouts.append(f"{small[1]}:{small[2]}: record {small[0]} repeats {len(shared)} "
                               f"of its {len(fs)} fields from {large[0]} ({large[1]}:{large[2]}): "
                               f"one layout, one name")
    return twice, layouts


# Record layouts. A record field's width is the type its comment begins with: the comment of its
# line, else the one that ends its declaration, else the comment just above the declaration.
#   - u8, s8, byte, char, u16, s16, u32, s32, f32, u64, s64, f64;
#   - T[N] and T[N][M], N x T and N x M x T (N a number, or a constant of the record, which is
#     then a count and not a field); "T x N" is refused: the count goes first;
#   - N bytes or N-byte: a block of bytes, whose members may overlap (views of one area);
#   - a record's name (vec3, sys::media_record, `stopwatch`), for its kSize; a lone word without
#     an underscore or a digit names a record only in backticks or after a count.
# "T in kOther" is a view of part of field kOther (of this record, or rec::kOther of another),
# which it may overlap. A comment whose parts, split at its commas, are one type per declaration
# ("u8, s8") types them in turn; a kSize among them is then a field of that name, not the
# record's size. A constant whose comment begins with no type is not a field (a count, a stride,
# a bit). Fields may share an offset and width (one word, two names), and lie inside a wider
# field that is not a scalar (the elements of an array, the members of a record); any other
# overlap is a fault. The heading of a record (the comment just above its namespace, or on its
# line) gives the record's size where the documents give one: its first "N bytes" or "N-byte";
# "from +N" in it says that the record's offsets count from its container, the record at +N.
SCALARS = {"u8": 1, "s8": 1, "byte": 1, "char": 1, "u16": 2, "s16": 2, "u32": 4, "s32": 4, "f32": 4,
           "u64": 8, "s64": 8, "f64": 8}
NUMBER = r"(?:0[xX][0-9A-Fa-f]+|\d+|k\w+)"
BYTES = re.compile(rf"({NUMBER})(?:\s+bytes\b|-byte\b)")
COUNT = re.compile(rf"({NUMBER})\s+x\s+")
COUNT_AFTER = re.compile(rf"\s+x\s+{NUMBER}\b")
ELEMENT = re.compile(rf"(`?)([A-Za-z_]\w*(?:::\w+)*)\1((?:\[{NUMBER}\])*)(?![\w`])")
DIM = re.compile(rf"\[({NUMBER})\]")
VIEW = re.compile(r"\s*in\s+((?:\w+::)*k\w+)\b")
DECLARED = re.compile(r"\b(k\w+)\s*=(?!=)")
HEADING_BASE = re.compile(r"\bfrom \+(0[xX][0-9A-Fa-f]+|\d+)\b")
DOCUMENTED_SIZE = re.compile(r"(?<![\w.,])(\d{1,3}(?:,\d{3})+|0[xX][0-9A-Fa-f]+|\d+)"
                             r"(?:\s+bytes\b|-byte\b)")


def integer(text):
    """A decimal or 0x-prefixed hex number as written in a comment (a leading 0 is decimal)."""
    return int(text, 16) if text[:2] in ("0x", "0X") else int(text, 10)


class FieldType:
    """A parsed field type: width in bytes, kind (scalar, array, bytes or record), alignment, the
    field it is a view in (or None) and the record's constants it names (its counts)."""

    def __init__(self, width, kind, align, names):
        self.width, self.kind, self.align, self.names = width, kind, align, names
        self.view = None


class Layouts:
    """The typed fields of the records, and the sizes of what the types name."""

    def __init__(self, code, recs, sized):
        self.files = {path: (text, raw) for path, text, raw in code}
        self.lines = {}
        self.recs = {rec[0]: rec for rec in recs}
        self.sizes = dict(sized)
        self.sizes.update({rec[0]: rec[3].get("kSize") for rec in recs})
        self.by_leaf = defaultdict(list)
        for full in self.sizes:
            self.by_leaf[full.split("::")[-1]].append(full)
        self.done, self.busy = {}, set()
        self.unknown = []  # (path, line, record, field, type text)

    def file_lines(self, path):
        if path not in self.lines:
            text, raw = self.files[path]
            self.lines[path] = (text.split("\n"), raw.split("\n"),
                                [m.start() for m in NEWLINE.finditer(text)])
        return self.lines[path]

    def resolve(self, word, within):
        """The record a name means, seen from the record `within` (the nearest of several of that
        name): its full name, or None."""
        cands = [f for f in self.by_leaf.get(word.split("::")[-1], ())
                 if f == word or f.endswith("::" + word)]
        if len(cands) > 1:
            scope = within.split("::")

            def shared(f):
                n = 0
                for a, b in zip(f.split("::"), scope):
                    if a != b:
                        break
                    n += 1
                return n
            best = max(shared(f) for f in cands)
            cands = [f for f in cands if shared(f) == best]
        return cands[0] if len(cands) == 1 else None

    def parse_type(self, part, rec):
        """The FieldType a comment part begins with; None when it begins with no type; its text
        when it reads as a type that names nothing."""
        values, t = rec[3], part.strip()
        names = []

        def number(text):
            if text.startswith("k"):
                names.append(text)
                return values.get(text)
            return integer(text)

        count, counted = 1, False
        m = COUNT.match(t)
        while m:
            n = number(m.group(1))
            if n is None:
                return part.strip()
            count, counted, t = count * n, True, t[m.end():]
            m = COUNT.match(t)
        m = BYTES.match(t)
        if m:
            width = number(m.group(1))
            if width is None:
                return part.strip()
            tp = FieldType(count * width, "array" if counted else "bytes", 1, names)
        else:
            m = ELEMENT.match(t)
            word = m and m.group(2)
            if not m or (word not in SCALARS and not (m.group(1) or counted or m.group(3)) and
                         "::" not in word and not re.search(r"[_\d]", word)):
                return part.strip() if counted else None
            for d in DIM.findall(m.group(3)):
                n = number(d)
                if n is None:
                    return part.strip()
                count *= n
            kind = "array" if counted or m.group(3) else None
            if word in SCALARS:
                tp = FieldType(SCALARS[word] * count, kind or "scalar", SCALARS[word], names)
            else:
                full = self.resolve(word, rec[0])
                if full is None or self.sizes.get(full) is None:
                    return part.strip() if counted or m.group(1) or m.group(3) else None
                tp = FieldType(self.sizes[full] * count, kind or "record", self.alignment(full),
                               names)
        rest = t[m.end():]
        if COUNT_AFTER.match(rest):
            return part.strip()  # "u8 x 4": the count goes first
        view = VIEW.match(rest)
        if view:
            tp.view = view.group(1)
        return tp

    def alignment(self, full):
        if full not in self.recs or full in self.busy:
            return 4
        return max((f.align for f in self.fields(full)), default=1)

    def fields(self, full):
        """The record's typed fields, by offset: [Field]."""
        if full in self.done:
            return self.done[full]
        self.busy.add(full)
        rec = self.recs[full]
        path, ns_line, values, (start, end) = rec[1], rec[2], rec[3], rec[5]
        text_lines, raw_lines, newlines = self.file_lines(path)
        text = self.files[path][0]
        typed = {}
        for st in re.finditer(r"[^;]*;", text[start:end]):
            body = st.group(0)
            at = start + st.start()
            first = bisect.bisect_left(newlines, at + len(body) - len(body.lstrip())) + 1
            last = bisect.bisect_left(newlines, at + len(body) - 1) + 1
            groups = defaultdict(list)  # (comment, its line or 0 above) -> declarations
            for m in DECLARED.finditer(body):
                ln = bisect.bisect_left(newlines, at + m.start()) + 1
                comment = trailing_comment(text_lines[ln - 1], raw_lines[ln - 1])
                key = (comment, ln)
                if comment is None and last != ln:  # the comment that ends its statement
                    comment = trailing_comment(text_lines[last - 1], raw_lines[last - 1])
                    key = (comment, last)
                if comment is None:
                    key = (comment_above(text_lines, raw_lines, first, ns_line), 0)
                if key[0]:
                    groups[key].append((m.group(1), ln))
            for (comment, _), decls in groups.items():
                parts = split_top_level(comment)
                types = [self.parse_type(p, rec) for p in parts]
                counts = {n for tp in types if isinstance(tp, FieldType) for n in tp.names}
                fields = [d for d in decls if d[0] not in counts]
                sized = [d for d in fields if d[0] != "kSize"]
                if len(fields) > 1 and len(parts) == len(fields) and all(types):
                    pairs = list(zip(fields, types))  # a kSize typed too is a field of that name
                elif len(sized) > 1 and len(parts) == len(sized) and all(types):
                    pairs = list(zip(sized, types))
                else:
                    pairs = [(d, types[0]) for d in sized]
                for (name, ln), tp in pairs:
                    if isinstance(tp, str):
                        self.unknown.append((path, ln, full, name, tp))
                    elif tp and values.get(name) is not None:
                        typed[name] = Field(name, values[name], tp, ln)
        self.busy.discard(full)
        self.done[full] = sorted(typed.values(), key=lambda f: (f.offset, -f.width))
        return self.done[full]

    def field(self, ref, within):
        """The typed field a view names (kX of the record `within`, or rec::kX), or None."""
        rec, _, name = ref.rpartition("::")
        full = self.resolve(rec, within) if rec else within
        if full not in self.recs:
            return None
        return next((f for f in self.fields(full) if f.name == name), None)

    def heading(self, full):
        """The record's documented size (None when its heading gives none) and the offset in its
        container its fields count from (0 unless the heading says "from +N")."""
        rec = self.recs[full]
        text_lines, raw_lines, _ = self.file_lines(rec[1])
        ln = rec[2]
        text = (comment_above(text_lines, raw_lines, ln, 0) or "") + " " + (
            trailing_comment(text_lines[ln - 1], raw_lines[ln - 1]) or "")
        m = DOCUMENTED_SIZE.search(text)
        base = HEADING_BASE.search(text)
        return (integer(m.group(1).replace(",", "")) if m else None,
                integer(base.group(1)) if base else 0)


class Field:
    def __init__(self, name, offset, tp, line):
        self.name, self.offset, self.width, self.kind = name, offset, tp.width, tp.kind
        self.align, self.view, self.line = tp.align, tp.view, line
        self.end = offset + tp.width

    def span(self):
        return f"+{self.offset}, {self.width} byte{'s' if self.width != 1 else ''}"


def trailing_comment(text_line, raw_line):
    """The // comment that ends a line of code, or None."""
    code = text_line.rstrip()
    if not code.strip():
        return None
    at = raw_line.find("//", len(code))
    return raw_line[at + 2:].strip() if at >= 0 else None


def comment_above(text_lines, raw_lines, ln, floor):
    """The comment lines just above line ln (1-based) and below line floor, joined, or None."""
    block, i = [], ln - 1
    while i > floor and raw_lines[i - 1].strip().startswith("//") and not text_lines[i - 1].strip():
        block.append(raw_lines[i - 1].strip()[2:].strip())
        i -= 1
    return " ".join(reversed(block)) if block else None


def layout_problems(layouts, recs):
    """Fields that overlap, lie past their record's kSize or outside the field they view, and a
    kSize other than the record's heading gives or, without one, than where its fields end (or
    that rounded up to their alignment): one problem line each."""
    problems = []
    for full, path, line, values, *_ in recs:
        fields = layouts.fields(full)
        size = None if any(f.name == "kSize" for f in fields) else values.get("kSize")
        areas = {}  # field name -> the spans (offset, end) its members may overlap in
        for f in fields:
            areas[f.name] = {(b.offset, b.end) for b in fields
                             if b.kind == "bytes" and b is not f and b.offset <= f.offset and
                             f.end <= b.end}
            if f.view:
                whole = layouts.field(f.view, full)
                if whole is None:
                    problems.append(f"{path}:{f.line}: {full}::{f.name} is a view in {f.view}, "
                                    f"which is no field with a type")
                elif not (whole.offset <= f.offset and f.end <= whole.end):
                    problems.append(f"{path}:{f.line}: {full}::{f.name} ({f.span()}) does not "
                                    f"lie in {f.view} ({whole.span()})")
                else:
                    areas[f.name].add((whole.offset, whole.end))
        for i, a in enumerate(fields):
            for b in fields[i + 1:]:
                if b.offset >= a.end:
                    break
                if ((b.offset, b.end) == (a.offset, a.end) or
                        (b.end <= a.end and a.kind != "scalar") or
                        (a.offset, a.end) in areas[b.name] or areas[a.name] & areas[b.name]):
                    continue
                problems.append(f"{path}:{b.line}: {full}::{b.name} ({b.span()}) overlaps "
                                f"{a.name} ({a.span()})")
        if size is None:
            continue
        documented, base = layouts.heading(full)
        for f in fields:
            if f.end > base + size or f.offset < base:
                problems.append(f"{path}:{f.line}: {full}::{f.name} ({f.span()}) lies outside "
                                f"the record's kSize {size}" + (f" from +{base}" if base else ""))
        text_lines = layouts.file_lines(path)[0]
        at = next((ln for ln in range(line, len(text_lines) + 1)
                   if re.search(r"\bkSize\s*=", text_lines[ln - 1])), line)
        end = max((f.end for f in fields), default=base) - base
        align = max((f.align for f in fields), default=1)
        if documented is not None:
            if documented != size:
                problems.append(f"{path}:{at}: {full}::kSize is {size}; its heading gives "
                                f"{documented} bytes")
        elif not fields:
            problems.append(f"{path}:{at}: {full} has a kSize ({size}) and no field with a "
                            f"type: give its fields' types, or its size in its heading")
        elif size > -(-end // align) * align:
            problems.append(f"{path}:{at}: {full}::kSize is {size}; its fields end at {end}: "
                            f"give the rest's fields, or the size in its heading")
    for path, ln, full, name, tp in layouts.unknown:
        problems.append(f"{path}:{ln}: {full}::{name}: the type '{tp}' names no type or record")
    return problems


STRING_SPAN = 0x400
STRING_LIT = re.compile(r'"(?:[^"\\\n]|\\.)*"')
STRING_HEX = re.compile(r"(?<![0-9A-Za-z_])(?:0[xX])?([0-9A-Fa-f]{8})(?![0-9A-Za-z_])")


def string_addresses(tests, decls):
    """Guest addresses written inside string literals of the tests that are declared or lie in
    the first kStringSpan bytes above a declared address constant (a field of what it names)."""
    data = sorted(a for a, sites in decls.items() if sites[0][2].startswith("k"))
    problems = []
    for path, text, raw in tests:
        for ln, line in enumerate(raw.split("\n"), 1):
            if line.lstrip().startswith("//"):
                continue
            for lit in STRING_LIT.findall(line):
                for a in STRING_HEX.findall(lit):
                    v = int(a, 16)
                    if not is_guest_address(v):
                        continue
                    below = data[bisect.bisect_right(data, v) - 1] if data and v >= data[0] else 0
                    base = v if v in decls else below if v - below < STRING_SPAN else None
                    if base is None:
                        continue
                    what = decls[base][0][2] + (f" + 0x{v - base:X}" if v != base else "")
                    problems.append(f"{path}:{ln}: guest address 0x{v:08X} written in a string: "
                                    f"format it from {what} ({decls[base][0][0]})")
    return problems


# The shared one-line helpers, each with its home and the shapes of a copy of its body (on code
# with comments and strings blanked, over any line breaks): a copy under another name counts. A
# K() copy is a free function (at the start of a line): a fixture's member reader is not one.
# Each shape starts with a word (a search for it is fast); (?<!\wvoid) after `void` is a word
# boundary before it, (?<![^\n]float) a line start. A shape may ask for the text before it too.
ONE_ARG = r"\(\s*uint32_t\s+(\w+)\s*\)\s*\{\s*return\s+"
TIMES_ARG = r"\s*\+\s*(?:\1\s*\*\s*[\w:]*kSize|[\w:]*kSize\s*\*\s*\1)\s*;"
K_BODY = r"float\s+\w+\s*" + ONE_ARG + r"RF32\(\s*\1\s*\)\s*;\s*\}"
HELPERS = (
    ("K()", "runtime/memory.h",
     ((re.compile(r"float(?<!\wfloat)\s+K\s*\(\s*uint32_t\b"), None),
      (re.compile(r"float(?<![^\n]float)" + K_BODY[len("float"):]), None),
      (re.compile(r"inline(?<![^\n]inline)\s+" + K_BODY), None))),
    ("fctiwz()", "runtime/cpu.h",
     ((re.compile(r"fctiwz(?<!\wfctiwz)\s*\([^()]*\)\s*\{"), None),
      (re.compile(r"Ctx\s*\*\s*(\w+)\s*,\s*(?:float|double)\s+(\w+)\s*\)\s*\{\s*"
                  r"return\s+fctiw\(\s*\1\s*,\s*(?:double\(\s*)?\2\s*\)?\s*,\s*true\s*\)\s*;\s*\}"),
       re.compile(r"\(\s*(?:const\s+)?\Z")))),
    ("play::player()", "game/play/players.h",
     ((re.compile(ONE_ARG + r"(?:play::)?kPlayerTable" + TIMES_ARG), None),)),
    ("video::aim()", "game/video/aim_input.h",
     ((re.compile(ONE_ARG + r"(?:video::)?kPlayerAimRecords" + TIMES_ARG), None),)),
    ("math::vec3_copy()", "game/math/vector.h",
     ((re.compile(r"void(?<!\wvoid)\s+vec3_copy\s*\("), None),
      (re.compile(r"void(?<!\wvoid)\s+\w+\s*\(\s*uint32_t\s+(\w+)\s*,"
                  r"\s*uint32_t\s+(\w+)\s*\)\s*\{\s*"
                  r"for\s*\(\s*\w+\s+(\w+)\s*=\s*0\s*;"
                  r"\s*\3\s*<\s*(?:12|kVec|[\w:]*vec3::kSize)\s*;"
                  r"\s*\3\s*\+=\s*4\s*\)"
                  r"\s*W32\(\s*\1\s*\+\s*\3\s*,\s*R32\(\s*\2\s*\+\s*\3\s*\)\s*\)\s*;\s*\}"),
       None))),
)


def helper_copies(files):
    """Definitions of a shared helper, or of a copy of its body, outside its home: one problem line
    each."""
    problems = []
    for path, text, raw in files:
        for what, home, shapes in HELPERS:
            if path == home:
                continue
            spans = []
            for shape, before in shapes:
                for m in shape.finditer(text):
                    start = m.start()
                    if before:
                        b = before.search(text, max(0, start - 64), start)
                        if not b:
                            continue
                        start = b.start()
                    spans.append((start, m.end()))
            end = -1
            for start, stop in sorted(spans):  # one report per copy, as one search would find
                if start < end:
                    continue
                end = stop
                ln = text.count("\n", 0, start) + 1
                problems.append(f"{path}:{ln}: a copy of {what}: use the one in {home}")
    return problems


# The executable image as the game is linked: low-memory globals below 0x80004000, then the code,
# the static data from 0x80180000, and the arena that the heaps take from 0x80400000.
IMAGE_CODE = (0x80004000, 0x80180000)
IMAGE_END = 0x80400000


def placement_problems(decls):
    """Declarations that lie where no such thing can: a function outside the image's code or not
    at a word address, a game global or constant outside the image."""
    problems = []
    for a, sites in sorted(decls.items()):
        for path, ln, name, kind in sites:
            if kind == "function" and not (IMAGE_CODE[0] <= a < IMAGE_CODE[1] and a % 4 == 0):
                problems.append(f"{path}:{ln}: function {name} at 0x{a:08X} does not start at an "
                                f"instruction of the image's code (0x{IMAGE_CODE[0]:08X}-"
                                f"0x{IMAGE_CODE[1]:08X})")
            elif kind == "constant" and path.startswith("game/") and a >= IMAGE_END:
                problems.append(f"{path}:{ln}: {name} = 0x{a:08X} lies past the image's static "
                                f"data (0x{IMAGE_END:08X} on is the heaps' arena)")
    return problems


# The layers: the folders whose headers the files of a folder may include. A format writer
# includes the declarations of the layer whose files it writes and the writers of the layers
# below (a writer outside the three layers' folders counts as the game's).
LAYER_INCLUDES = {
    "runtime": ("runtime",),
    "sdk": ("runtime", "sdk"),
    "game": ("runtime", "sdk", "game"),
    "formats/runtime": ("runtime", "formats/runtime"),
    "formats/sdk": ("runtime", "sdk", "formats/runtime", "formats/sdk"),
    "formats/game": ("runtime", "sdk", "game", "formats"),
    "formats": ("runtime", "sdk", "game", "formats"),
    "program": ("runtime", "game", "program"),
    "tools": ("runtime", "sdk", "game", "formats", "tools"),
    "bench": ("runtime", "sdk", "game", "formats", "tools", "bench"),
    "fuzz": ("runtime", "sdk", "game", "formats", "fuzz"),
    "tests": ("runtime", "sdk", "game", "formats", "tools", "program", "fuzz", "tests"),
}
TREE_FOLDERS = {area.split("/")[0] for area in LAYER_INCLUDES}
INCLUDE = re.compile(r"^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"\n]+)[>\"]", re.M)


def layer_of(path):
    """The key of LAYER_INCLUDES whose folder holds the path (the longest), or None."""
    best = None
    for area in LAYER_INCLUDES:
        if path.startswith(area + "/") and (best is None or len(area) > len(best)):
            best = area
    return best


def layer_problems(root, files):
    """Includes of the tree's headers against the layers, each resolved as the compiler does (a
    quoted name beside its includer first, then from the top of the tree): one problem line each,
    and the number of the tree's own headers included."""
    problems, checked = [], 0
    present = {p for p, _, _ in files}  # the tree's sources: most names beside need no stat
    for path, text, raw in files:
        area = layer_of(path)
        if area is None or (path.startswith("tests/tools/") and path.count("/") > 2):
            continue  # the source check's fixture trees are its input, not part of the tree
        allowed = LAYER_INCLUDES[area]
        for m in INCLUDE.finditer(raw):
            if not text[m.start():m.end()].lstrip().startswith("#"):
                continue  # inside a block comment
            name = m.group(2).strip()
            target = None
            if m.group(1) == '"':
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                if beside in present or os.path.isfile(os.path.join(root, beside)):
                    target = beside
            target = target or os.path.normpath(name)
            if target.split("/")[0] not in TREE_FOLDERS or "/" not in target:
                continue
            checked += 1
            if not any(target.startswith(a + "/") for a in allowed):
                ln = raw.count("\n", 0, m.start()) + 1
                problems.append(f"{path}:{ln}: includes {target}: {area}/ includes only "
                                f"{', '.join(a + '/' for a in allowed)}")
    return problems, checked


def sources(root, dirs):
    for d in dirs:
        for base, folders, files in os.walk(os.path.join(root, d)):
            folders.sort()
            for f in sorted(files):
                if f.endswith((".cpp", ".h", ".inc")):
                    path = os.path.join(base, f)
                    yield os.path.relpath(path, root), open(path, encoding="utf-8").read()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    stats = "--stats" in sys.argv
    code = [(p, strip_comments_and_strings(t), t) for p, t in sources(root, CODE_DIRS)]
    tests = [(p, strip_comments_and_strings(t), t) for p, t in sources(root, TEST_DIRS)]
    problems = []

    kinds = defaultdict(list)  # address -> [(path, line, name, "function" or "constant")]
    for path, text, raw in code:
        for ln, line in enumerate(text.split("\n"), 1):
            if "GUEST_DECL" in line:
                for name, a in DECL_FN.findall(line):
                    kinds[int(a, 16)].append((path, ln, name, "function"))
            if path.endswith(".h") and CONST_LINE.search(line):
                for name, a in CONST.findall(line):
                    if is_guest_address(int(a, 16)):
                        kinds[int(a, 16)].append((path, ln, name, "constant"))
    decls = {a: [site[:3] for site in sites] for a, sites in kinds.items()}
    declared_at = {(p, ln) for sites in decls.values() for p, ln, _ in sites}
    problems += placement_problems(kinds)

    address_named = address_digit_names(code, decls)
    problems += address_named
    sized = {}
    recs = records(code, sized)
    field_named = offset_digit_fields(code, recs)
    problems += field_named
    records_twice, layouts_twice = record_problems(recs)
    problems += records_twice + layouts_twice
    layouts = Layouts(code, recs, sized)
    misfits = layout_problems(layouts, recs)
    problems += misfits
    in_strings = string_addresses(tests, decls)
    problems += in_strings
    copies = helper_copies(code + [t for t in tests if not t[0].startswith("tests/tools/")])
    problems += copies
    against_layers, includes = layer_problems(root, code + tests)
    problems += against_layers

    for a, sites in sorted(decls.items()):
        if len(sites) > 1:
            where = ", ".join(f"{p}:{ln} {n}" for p, ln, n in sites)
            problems.append(f"{a:08X} is declared {len(sites)} times: {where}")

    literal_uses = 0
    for path, text, raw in code:
        for ln, line in enumerate(text.split("\n"), 1):
            if "_FN" in line and STRING_REG.search(line):
                problems.append(f"{path}:{ln}: registration by name string: use the declaration")
            if (path, ln) in declared_at or ("0x" not in line and "0X" not in line):
                continue
            line_wo_case = CASE.sub("", line)
            for m in HEX.finditer(line_wo_case):
                v = int(m.group(1), 16)
                if is_guest_address(v):
                    literal_uses += 1
                    what = f" ({decls[v][0][2]})" if v in decls else ""
                    problems.append(f"{path}:{ln}: guest address 0x{v:08X} written out{what}")

    test_retyped = 0
    for path, text, raw in tests:
        for ln, line in enumerate(text.split("\n"), 1):
            if "f_" in line:
                if HAND_F.search(line):
                    problems.append(f"{path}:{ln}: f_ function declared by hand: use the "
                                    f"declaration")
                elif CALL_F.search(line):
                    problems.append(f"{path}:{ln}: f_ function called directly: call the "
                                    f"declaration")
            if ("0x" not in line and "0X" not in line) or DECL_FN.search(line):
                continue
            for m in HEX.finditer(line):
                v = int(m.group(1), 16)
                if v in decls:
                    test_retyped += 1
                    problems.append(f"{path}:{ln}: 0x{v:08X} retyped: it is {decls[v][0][2]} "
                                    f"({decls[v][0][0]})")

    if stats:
        ndecl = sum(len(s) for s in decls.values())
        print(f"declarations: {ndecl} for {len(decls)} addresses; "
              f"{sum(1 for s in decls.values() if len(s) > 1)} addresses declared twice or more; "
              f"{literal_uses} addresses written out in code; {test_retyped} retyped in tests")
        print(f"records: {len(recs)} record namespaces; {len(records_twice)} opened in "
              f"two headers or described again; {len(layouts_twice)} duplicate layouts; "
              f"{len(in_strings)} addresses in test strings")
        typed = sum(len(layouts.fields(rec[0])) for rec in recs)
        print(f"layouts: {typed} fields with a type in "
              f"{sum(1 for rec in recs if layouts.fields(rec[0]))} records; {len(misfits)} "
              f"that overlap, lie past their record or size it wrong")
        print(f"helpers: {len(copies)} copies of a shared helper outside its home")
        print(f"layers: {includes} includes of the tree's headers; {len(against_layers)} against "
              f"the layers")
        print(f"names: {len(address_named)} address constants named after their address; "
              f"{len(field_named)} record fields named after their offset")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
