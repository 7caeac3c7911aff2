#!/usr/bin/env python3
"""Prints the headers of the tree that the most objects of a build depend on.

    tools/header_reach.py [BUILD_DIR] [--top N] [--under FOLDER] [--header PATH...]

Reads the build's own dependency records (`ninja -t deps`, so the build must have run) and
counts, for each header of the tree, the objects that an edit of it rebuilds, directly or
through other headers. Each line gives that count, its share of all objects, the files of the
tree that include the header themselves, and the header. `--under game/` keeps headers in one
folder; `--header` prints only the headers named.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIRS = ("runtime", "sdk", "game", "formats", "program", "tools", "tests", "fuzz", "bench")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_deps(build_dir):
    """Maps each object of the build to the set of tree headers it depends on."""
    out = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
    objects = {}
    current = None
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = objects.setdefault(line.split(":", 1)[0], set())
            continue
        path = os.path.normpath(os.path.join(build_dir, line.strip()))
        rel = os.path.relpath(path, TREE)
        if rel.startswith("..") or not rel.endswith(".h"):
            continue
        current.add(rel)
    return objects


def direct_includers():
    """Maps each tree header to the number of tree files that include it themselves."""
    counts = collections.Counter()
    for top in SOURCE_DIRS:
        for root, _, files in os.walk(os.path.join(TREE, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for inc in set(INCLUDE.findall(text)):
                    # As the compiler resolves a quoted name: beside the includer, else from
                    # the top of the tree.
                    beside = os.path.normpath(os.path.join(root, inc))
                    target = beside if os.path.exists(beside) else os.path.join(TREE, inc)
                    counts[os.path.relpath(os.path.normpath(target), TREE)] += 1
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", nargs="?", default=os.path.join(TREE, "build"))
    parser.add_argument("--top", type=int, default=20, help="how many headers (default 20)")
    parser.add_argument("--under", default="", help="only headers below this folder")
    parser.add_argument("--header", nargs="+", default=[], help="only these headers")
    args = parser.parse_args()

    objects = read_deps(os.path.abspath(args.build_dir))
    if not objects:
        sys.exit(f"{args.build_dir}: no dependency records (build it first)")
    reach = collections.Counter()
    for headers in objects.values():
        reach.update(headers)
    includers = direct_includers()

    if args.header:
        rows = [(reach[os.path.normpath(h)], os.path.normpath(h)) for h in args.header]
    else:
        under = os.path.normpath(args.under) + os.sep if args.under else ""
        rows = sorted(((n, h) for h, n in reach.items() if h.startswith(under)),
                      key=lambda row: (-row[0], row[1]))[:args.top]
    total = len(objects)
    print(f"{total} objects; a quarter is {total // 4}")
    print(f"{'objects':>7} {'share':>6} {'includers':>9}  header")
    for n, h in rows:
        print(f"{n:7d} {100.0 * n / total:5.1f}% {includers[h]:9d}  {h}")


if __name__ == "__main__":
    main()
