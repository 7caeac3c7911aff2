#!/usr/bin/env python3
"""Checks that every guest function and global is declared once and named everywhere else.

Derived from the sources, not from a list:
  - declarations are GUEST_DECL / GUEST_DECL_PURE / GUEST_DECL_HLE lines and address constants
    (`constexpr uint32_t kName = 0x8.......`) in the headers of runtime/, sdk/ and game/;
  - no address is declared twice;
  - the code (runtime/, sdk/, game/, program/) writes no guest address outside a declaration,
    except as the case label of a jump-table switch;
  - tests and benchmarks write no address that a declaration names, declare no f_ function by
    hand and call no f_ function directly;
  - registrations name their declaration, not a string;
  - no address constant is named after the last digits of its own address (kImgC588 for
    0x8038B588): a constant is named by what it holds.
  - the one-line helpers (the image float reader K(), fctiwz(), play::player(), video::aim(),
    math::vec3_copy()) are defined only in their homes: no copy under any name elsewhere.

Usage: check_decls.py [ROOT] [--stats]
"""
import os
import re
import sys
from collections import defaultdict

CODE_DIRS = ("runtime", "sdk", "game", "program")
TEST_DIRS = ("tests", "bench", "fuzz", "tools")
HEX = re.compile(r"\b0[xX]([0-9A-Fa-f]{8})(?:[uU]?[lL]{0,2})\b")
DECL_FN = re.compile(r"\bGUEST_DECL(?:_PURE|_HLE)?\(\s*(\w+)\s*,\s*([0-9A-Fa-f]{8})\b")
CONST = re.compile(r"\b(k\w+)(?:\[[^\]]*\])?\s*=\s*0[xX]([0-9A-Fa-f]{8})[uU]?\b")
CONST_LINE = re.compile(r"\bconstexpr\b")
CASE = re.compile(r"\bcase\s+0[xX][0-9A-Fa-f]{8}[uU]?\s*:")
STRING_REG = re.compile(r"\b(?:GUEST_FN|HLE_FN)\(\s*[0-9A-Fa-f]{8}\s*,[^,]+,\s*\"")
HAND_F = re.compile(r"\bvoid\s+f_[0-9A-Fa-f]{8}\s*\(\s*Ctx\s*\*")
CALL_F = re.compile(r"(?<![\w&])f_[0-9A-Fa-f]{8}\s*\(")


def is_guest_address(v):
    return 0x80000000 <= v < 0x81800000 or 0x90000000 <= v < 0x94000000


def strip_comments_and_strings(text):
    """Blanks comments and string literals, keeping line structure."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not (i and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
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


# The shared one-line helpers, each with its home and the shapes of a copy of its body (on code
# with comments and strings blanked, over any line breaks): a copy under another name counts. A
# K() copy is a free function (at the start of a line): a fixture's member reader is not one.
ONE_ARG = r"\(\s*uint32_t\s+(\w+)\s*\)\s*\{\s*return\s+"
TIMES_ARG = r"\s*\+\s*(?:\1\s*\*\s*[\w:]*kSize|[\w:]*kSize\s*\*\s*\1)\s*;"
HELPERS = (
    ("K()", "runtime/memory.h",
     re.compile(r"\bfloat\s+K\s*\(\s*uint32_t\b"
                r"|^(?:inline\s+)?float\s+\w+\s*" + ONE_ARG + r"RF32\(\s*\1\s*\)\s*;\s*\}", re.M)),
    ("fctiwz()", "runtime/cpu.h",
     re.compile(r"\bfctiwz\s*\([^()]*\)\s*\{"
                r"|\(\s*(?:const\s+)?Ctx\s*\*\s*(\w+)\s*,\s*(?:float|double)\s+(\w+)\s*\)\s*\{\s*"
                r"return\s+fctiw\(\s*\1\s*,\s*(?:double\(\s*)?\2\s*\)?\s*,\s*true\s*\)\s*;\s*\}")),
    ("play::player()", "game/play/players.h",
     re.compile(ONE_ARG + r"(?:play::)?kPlayerTable" + TIMES_ARG)),
    ("video::aim()", "game/video/aim_input.h",
     re.compile(ONE_ARG + r"(?:video::)?kPlayerAimRecords" + TIMES_ARG)),
    ("math::vec3_copy()", "game/math/vector.h",
     re.compile(r"\bvoid\s+vec3_copy\s*\("
                r"|\bvoid\s+\w+\s*\(\s*uint32_t\s+(\w+)\s*,\s*uint32_t\s+(\w+)\s*\)\s*\{\s*"
                r"for\s*\(\s*\w+\s+(\w+)\s*=\s*0\s*;\s*\3\s*<\s*(?:12|kVec|[\w:]*vec3::kSize)\s*;"
                r"\s*\3\s*\+=\s*4\s*\)"
                r"\s*W32\(\s*\1\s*\+\s*\3\s*,\s*R32\(\s*\2\s*\+\s*\3\s*\)\s*\)\s*;\s*\}")),
)


def helper_copies(files):
    """Definitions of a shared helper, or of a copy of its body, outside its home: one problem line
    each."""
    problems = []
    for path, text, raw in files:
        for what, home, shape in HELPERS:
            if path == home:
                continue
            for m in shape.finditer(text):
                ln = text.count("\n", 0, m.start()) + 1
                problems.append(f"{path}:{ln}: a copy of {what}: use the one in {home}")
    return problems


def sources(root, dirs):
    for d in dirs:
        for base, _, files in os.walk(os.path.join(root, d)):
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

    decls = defaultdict(list)  # address -> [(path, line, name)]
    for path, text, raw in code:
        for ln, line in enumerate(text.split("\n"), 1):
            for name, a in DECL_FN.findall(line):
                decls[int(a, 16)].append((path, ln, name))
            if path.endswith(".h") and CONST_LINE.search(line):
                for name, a in CONST.findall(line):
                    if is_guest_address(int(a, 16)):
                        decls[int(a, 16)].append((path, ln, name))
    declared_at = {(p, ln) for sites in decls.values() for p, ln, _ in sites}

    problems += address_digit_names(code, decls)
    copies = helper_copies(code + [t for t in tests if not t[0].startswith("tests/tools/")])
    problems += copies

    for a, sites in sorted(decls.items()):
        if len(sites) > 1:
            where = ", ".join(f"{p}:{ln} {n}" for p, ln, n in sites)
            problems.append(f"{a:08X} is declared {len(sites)} times: {where}")

    literal_uses = 0
    for path, text, raw in code:
        for ln, line in enumerate(text.split("\n"), 1):
            if STRING_REG.search(line):
                problems.append(f"{path}:{ln}: registration by name string: use the declaration")
            if (path, ln) in declared_at:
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
            if HAND_F.search(line):
                problems.append(f"{path}:{ln}: f_ function declared by hand: use the declaration")
            elif CALL_F.search(line):
                problems.append(f"{path}:{ln}: f_ function called directly: call the declaration")
            if DECL_FN.search(line):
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
        print(f"helpers: {len(copies)} copies of a shared helper outside its home")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
