#!/usr/bin/env python3
"""The mutation runner: lists the fault sites of the given files and folders, applies one fault
at a time in copies of the tree, rebuilds the test binary and the program, runs the tests and
records for each fault whether a test caught it.

  mutate.py list PATH... [--build DIR] [--class C] [--jobs N] [--stats]
  mutate.py run PATH... [--jobs N] [--shard-jobs K] [--work DIR] [--class C] [--timeout S]
                [--equivalents FILE] [--rerun-survivors] [--limit N] [-- CMAKE_OPTIONS...]
  mutate.py summary [PATH...] [--work DIR] [--equivalents FILE]

docs/testing.md says how to run it, resume it and read its results.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutation_sites as ms  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _find_one(job):
    root, path, commands, extra, cache = job
    return path, ms.find_sites(root, path, commands, extra, cache)


def find_all(root, paths, build_dir=None, classes=None, jobs=1, extra_args=(), cache=None):
    """(sites, skipped in macros, {file: parse errors}) of every .cpp under paths."""
    files = ms.source_files(root, paths)
    commands = ms.load_compile_commands(build_dir) if build_dir else {}
    mine = {f: commands.get(os.path.realpath(f)) for f in files}
    work = [(root, f, {f: mine[f]} if mine[f] else None, tuple(extra_args), cache)
            for f in files]
    sites, macros, errors = [], 0, {}
    if jobs > 1 and len(work) > 1:
        with concurrent.futures.ProcessPoolExecutor(jobs) as ex:
            results = list(ex.map(_find_one, work))
    else:
        results = [_find_one(w) for w in work]
    for path, (s, m, e) in results:
        sites += [x for x in s if not classes or x.cls in classes]
        macros += m
        if e:
            errors[path] = e
    return sites, macros, errors


def cmd_list(args):
    root = os.path.realpath(args.root)
    build = args.build or os.path.join(root, "build")
    try:
        sites, macros, errors = find_all(root, args.paths, build, args.cls, args.jobs,
                                         args.clang_arg)
    except ms.LibclangMissing as e:
        print(f"mutate: {e}", file=sys.stderr)
        return 2
    for path, errs in errors.items():
        for e in errs[:5]:
            print(f"mutate: {os.path.relpath(path, root)}: parse error: {e}", file=sys.stderr)
    cache = {}
    for s in sites:
        if s.path not in cache:
            with open(os.path.join(root, s.path), "rb") as f:
                cache[s.path] = f.read()
        print(f"{s.id}\t{s.mutant_line(cache[s.path])}")
    if args.stats:
        counts = {c: sum(1 for s in sites if s.cls == c) for c in ms.CLASSES}
        files = len({s.path for s in sites})
        each = ", ".join(f"{counts[c]} {c}" for c in ms.CLASSES)
        print(f"sites: {len(sites)} ({each}) in {files} files, {macros} operators inside macro "
              f"expansions skipped")
        folders = sorted({s.folder for s in sites})
        for d in folders:
            n = {c: sum(1 for s in sites if s.folder == d and s.cls == c) for c in ms.CLASSES}
            print(f"  {d or '.'}: " + ", ".join(f"{n[c]} {c}" for c in ms.CLASSES))
    return 1 if errors else 0



# --- the tree's copies -----------------------------------------------------------------------

FAST_OPTIONS = [
    # The default build's optimisation (and its NDEBUG), without its debug information: the
    # floating-point code is the same, the objects and the links much smaller.
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
]
SHARD_COUNT = 24


def tree_files(root):
    """The tree's files as git sees them (tracked and new, not ignored), else every file outside
    build folders."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "-co", "--exclude-standard"],
                             check=True, capture_output=True).stdout
        files = [f for f in out.decode().split("\0") if f]
        return sorted(f for f in files if os.path.isfile(os.path.join(root, f)))
    except (OSError, subprocess.CalledProcessError):
        files = []
        for d, dirs, names in os.walk(root):
            dirs[:] = [x for x in dirs if not x.startswith(("build", ".git"))]
            files += [os.path.relpath(os.path.join(d, n), root) for n in names]
        return sorted(files)


def touch(path):
    """A modification time past every object built so far, so the build compiles the file."""
    now = time.time_ns()
    os.utime(path, ns=(now, now))


def write_file(path, data):
    tmp = path + ".mutate-tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    touch(path)


class Copy:
    """One copy of the tree with its own build folder; one fault at a time."""

    def __init__(self, work, index, root, cmake_options, log):
        self.index = index
        self.root = root
        self.dir = os.path.join(work, "copies", str(index))
        self.src = os.path.join(self.dir, "src")
        self.build = os.path.join(self.dir, "build")
        self.tmp = os.path.join(self.dir, "tmp")
        self.cmake_options = cmake_options
        self.log = log
        self.env = dict(os.environ, CCACHE_BASEDIR=self.src, CCACHE_NOHASHDIR="1")

    def sync(self, files):
        """Makes the copy's sources the tree's: files that differ are written (with a new
        time), files the tree no longer has removed. A copy left with a fault by a run that was
        stopped gets its file back here."""
        want = set(files)
        for f in files:
            s, d = os.path.join(self.root, f), os.path.join(self.src, f)
            with open(s, "rb") as fh:
                data = fh.read()
            try:
                with open(d, "rb") as fh:
                    same = fh.read() == data
            except FileNotFoundError:
                same = False
            if not same:
                os.makedirs(os.path.dirname(d), exist_ok=True)
                write_file(d, data)
                shutil.copymode(s, d)
        for d, dirs, names in os.walk(self.src):
            for n in names:
                rel = os.path.relpath(os.path.join(d, n), self.src)
                if rel not in want:
                    os.remove(os.path.join(d, n))

    def configure(self):
        opts = ["-G", "Ninja", "-DDM_REQUIRE_TESTS=ON", "-DDM_BENCH=OFF",
                "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"]
        if shutil.which("ccache"):
            opts.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        run = subprocess.run(["cmake", "-S", self.src, "-B", self.build] + opts +
                             self.cmake_options, env=self.env, capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"copy {self.index}: cmake failed:\n{run.stdout}{run.stderr}")

    def make(self, jobs, readonly=False, timeout=None):
        """Builds the test binary (and the program it runs): (ok, seconds, output)."""
        env = dict(self.env, CCACHE_READONLY="1") if readonly else self.env
        t = time.monotonic()
        try:
            run = subprocess.run(["ninja", "-C", self.build, "-j", str(jobs), "dunmarrow_tests"],
                                 env=env, capture_output=True, text=True, timeout=timeout)
            ok, out = run.returncode == 0, run.stdout + run.stderr
        except subprocess.TimeoutExpired as e:
            ok, out = False, f"build timed out after {timeout} s\n{e.stdout or ''}"
        return ok, time.monotonic() - t, out

    def binary(self):
        return os.path.join(self.build, "dunmarrow_tests")


# --- running the tests -------------------------------------------------------------------------

RUN_LINE = re.compile(r"^\[ RUN      \] (\S+)", re.M)
DONE_LINE = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+)", re.M)
FAILED_LINE = re.compile(r"^\[  FAILED  \] ([^\s,]+)(?: \(| ?$|,)", re.M)


@dataclass
class TestRun:
    ok: bool
    how: str  # passed, failed, timeout, crash, cancelled
    tests: list
    seconds: float


def run_tests(copy, env_extra, gtest_filter, timeout, json_out=None, cancel=None):
    """One process of the test binary; a hang past `timeout` is killed with its children, and so
    is the process once `cancel` is set (how: cancelled)."""
    tmp = tempfile.mkdtemp(prefix="run_", dir=copy.tmp)
    env = dict(os.environ, TMPDIR=tmp, **env_extra)
    args = [copy.binary(), "--gtest_color=no"]
    if gtest_filter:
        args.append(f"--gtest_filter={gtest_filter}")
    if json_out:
        args.append(f"--gtest_output=json:{json_out}")
    t = time.monotonic()
    with open(os.path.join(tmp, "output.txt"), "w+b") as out:
        proc = subprocess.Popen(args, cwd=copy.build, env=env, stdout=out,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                start_new_session=True)
        how, rc = None, None
        try:
            while rc is None:
                try:
                    rc = proc.wait(timeout=0.2)
                except subprocess.TimeoutExpired:
                    if time.monotonic() - t > timeout:
                        how = "timeout"
                    elif cancel is not None and cancel.is_set():
                        how = "cancelled"
                    if how:
                        break
        finally:
            kill_group(proc)
        secs = time.monotonic() - t
        out.seek(0)
        text = out.read().decode(errors="replace")
    clean_tmp(tmp)
    if how == "cancelled":
        return TestRun(False, how, [], secs)
    if how is None:
        if rc == 0:
            return TestRun(True, "passed", [], secs)
        how = "crash" if rc < 0 or rc > 128 else "failed"
    failed = list(dict.fromkeys(FAILED_LINE.findall(text)))
    if how != "failed" or not failed:
        done = set(DONE_LINE.findall(text))
        running = [n for n in RUN_LINE.findall(text) if n not in done]
        failed = failed + running[-1:] if running else failed
    if not failed:
        failed = [f"(exit {rc}: {text.strip().splitlines()[-1][:200] if text.strip() else ''})"]
    return TestRun(False, how, failed, secs)


def kill_group(proc):
    """Ends the process this runner started and what it started (its own process group)."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass


def clean_tmp(tmp):
    """Removes a test run's temporary folder, with any file system a killed test left mounted
    inside it (the full-disk tests mount one)."""
    try:
        with open("/proc/self/mounts") as f:
            mounts = [line.split()[1] for line in f]
    except OSError:
        mounts = []
    for m in sorted((m for m in mounts if m.startswith(tmp + os.sep)), reverse=True):
        subprocess.run(["umount", "-l", m], capture_output=True)
    shutil.rmtree(tmp, ignore_errors=True)


def shard_env(index, total):
    # GoogleTest's own sharding, for the unmutated run that times each test.
    return {"GTEST_TOTAL_SHARDS": str(total), "GTEST_SHARD_INDEX": str(index)}


class Suite:
    """The unmutated build's tests: each one's file and time (from one run of the whole suite,
    which must pass), and the shards a mutated file's faults run in."""

    def __init__(self, copy, shards, jobs, shard_seconds):
        os.makedirs(copy.tmp, exist_ok=True)
        listing = os.path.join(copy.tmp, "tests.json")
        run = subprocess.run([copy.binary(), "--gtest_list_tests", f"--gtest_output=json:{listing}"],
                             cwd=copy.build, capture_output=True)
        if run.returncode != 0:
            raise RuntimeError("the test binary does not list its tests")
        with open(listing) as f:
            data = json.load(f)
        self.src = copy.src
        self.shard_seconds = shard_seconds
        self.by_file = {}  # test file relative to the tree -> full test names
        self.file_of = {}  # full test name -> its file
        self.suites = {}  # suite name -> its tests' full names
        for suite in data["testsuites"]:
            for t in suite["testsuite"]:
                rel = os.path.relpath(os.path.realpath(os.path.join(copy.build, t.get("file", ""))),
                                      copy.src).replace(os.sep, "/")
                name = f"{suite['name']}.{t['name']}"
                self.by_file.setdefault(rel, []).append(name)
                self.file_of[name] = rel
                self.suites.setdefault(suite["name"], []).append(name)
        self.times = {}
        failures = []

        def one(i):
            j = os.path.join(copy.tmp, f"baseline_{i}.json")
            r = run_tests(copy, shard_env(i, shards), None, 1800, j)
            return r, j

        t = time.monotonic()
        self.cpu_seconds = 0.0
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            for r, j in ex.map(one, range(shards)):
                self.cpu_seconds += r.seconds
                if not r.ok:
                    failures += r.tests
                    continue
                with open(j) as f:
                    for suite in json.load(f)["testsuites"]:
                        for x in suite["testsuite"]:
                            self.times[f"{suite['name']}.{x['name']}"] = float(x["time"].rstrip("s"))
        self.wall_seconds = time.monotonic() - t
        if failures:
            raise RuntimeError("the unmutated tree fails its tests: " + ", ".join(failures[:10]))
        self.plans = {}

    def own_tests(self, path):
        """The tests of a source file's own test files: tests/ mirrors the tree, and
        tests/D/S_test.cpp or tests/D/S_more_test.cpp belong to D/S.cpp unless D/S_more.cpp
        is a source of its own."""
        d, stem = os.path.split(os.path.splitext(path)[0])
        tdir = "tests/" + d
        names = []
        for f, tests in sorted(self.by_file.items()):
            fd, fn = os.path.split(f)
            if fd != tdir or not fn.endswith("_test.cpp"):
                continue
            x = fn[: -len("_test.cpp")]
            if x == stem or (x.startswith(stem + "_") and not self.owned_elsewhere(d, stem, x)):
                names += tests
        return names

    def owned_elsewhere(self, d, stem, x):
        parts = x.split("_")
        for k in range(len(parts), len(stem.split("_")), -1):
            if os.path.exists(os.path.join(self.src, d, "_".join(parts[:k]) + ".cpp")):
                return True
        return False

    def plan(self, path):
        """(own tests, long shards, the other shards): each shard a gtest filter and its
        unmutated time. The rest of the suite is cut into shards of about shard_seconds, whole
        suites where they fit, the tests nearest the file first (its test folder, then its part
        of the tree), so that a fault another file's tests catch is known soon; a test longer
        than a few shards is a long shard of its own, which sets how long a survivor takes."""
        if path in self.plans:
            return self.plans[path]
        own = self.own_tests(path)
        mine = set(own)
        tdir = "tests/" + os.path.dirname(path)
        top = "tests/" + path.split("/")[0]

        def near(name):
            f = self.file_of.get(name, "")
            return 0 if os.path.dirname(f) == tdir else 1 if f.startswith(top + "/") else 2

        units = []  # (nearness, seconds, filter part, tests)
        for suite, names in self.suites.items():
            names = [n for n in names if n not in mine]
            if not names:
                continue
            secs = sum(self.times.get(n, 0.0) for n in names)
            whole = len(names) == len(self.suites[suite])
            if secs <= self.shard_seconds or len(names) == 1:
                part = f"{suite}.*" if whole else ":".join(names)
                units.append((min(near(n) for n in names), secs, part, len(names)))
            else:  # a long suite: its tests one by one
                for n in names:
                    units.append((near(n), self.times.get(n, 0.0), n, 1))
        long_ = sorted((u for u in units if u[1] > 3 * self.shard_seconds), key=lambda u: -u[1])
        rest = sorted((u for u in units if u[1] <= 3 * self.shard_seconds),
                      key=lambda u: (u[0], u[2]))
        shards = []
        cur, cur_s = [], 0.0
        for u in rest:
            if cur and (cur_s + u[1] > self.shard_seconds or len(cur) >= 200):
                shards.append((":".join(cur), cur_s))
                cur, cur_s = [], 0.0
            cur.append(u[2])
            cur_s += u[1]
        if cur:
            shards.append((":".join(cur), cur_s))
        neg = ("-" + ":".join(own)) if own else ""
        self.plans[path] = (own, [(u[2] + neg, u[1]) for u in long_],
                            [(f + neg, secs) for f, secs in shards])
        return self.plans[path]


# --- results -------------------------------------------------------------------------------------


def read_results(path):
    """{site id: its last record} of a results file (JSON lines; a torn last line is ignored)."""
    last = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                try:
                    r = json.loads(line)
                except json.JSONDecodeError:
                    continue
                last[r["id"]] = r
    return last


def read_equivalents(path):
    """{site id: reason} of the equivalents file: `site-id  reason` a line, # comments."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            if len(parts) < 2:
                raise ValueError(f"{path}:{n}: {parts[0]} has no reason: say why no input tells "
                                 "the two forms apart")
            out[parts[0]] = parts[1]
    return out


def stale_equivalents(equivalents, ids, files, classes=None):
    """The equivalents of the given files that name no site of this run; a run of some classes
    does not report the other classes' lines."""
    def cls(i):
        parts = i.split(":")
        return parts[3] if len(parts) > 3 else None
    return [i for i in equivalents if i.split(":")[0] in files and i not in ids and
            (not classes or cls(i) in classes)]


def follow_moved(equivalents, ids):
    """The equivalents with each id whose line moved (an edit above it in its file) renamed to
    the site of the same file, column, class, variant and line text, the nearest such line; and
    the ids so followed. An id with no such site is kept as it is (and reported stale)."""
    def split(i):  # (file, everything but the line), the line; (None, 0) for a malformed id
        parts = i.split(":", 2)
        if len(parts) < 3 or not parts[1].isdigit():
            return None, 0
        return (parts[0], parts[2]), int(parts[1])

    lines_of = {}
    for i in ids:
        key, line = split(i)
        if key:
            lines_of.setdefault(key, []).append(line)
    out, moved = {}, []
    for i, reason in equivalents.items():
        key, line = split(i)
        if i in ids or key not in lines_of:
            out[i] = reason
            continue
        n = min(lines_of[key], key=lambda x: abs(x - line))
        new = f"{key[0]}:{n}:{key[1]}"
        out.setdefault(new, reason)
        moved.append((i, new))
    return out, moved


# --- the run -------------------------------------------------------------------------------------


class Runner:
    def __init__(self, args, copies, suite, results_path, sources):
        self.args = args
        self.copies = copies
        self.suite = suite
        self.results_path = results_path
        self.sources = sources  # relative path -> the unmutated bytes
        self.lock = threading.Lock()
        self.done = 0
        self.started = 0
        self.counts = {}
        self.stop = threading.Event()

    def record(self, r):
        with self.lock:
            with open(self.results_path, "a") as f:
                f.write(json.dumps(r) + "\n")
            self.done += 1
            self.counts[r["status"]] = self.counts.get(r["status"], 0) + 1
            tests = ", ".join(r.get("tests", [])[:2])
            print(f"[{self.done}/{self.total}] {r['status']:<10} {r['id']}  {r['seconds']:.1f}s"
                  + (f"  ({tests})" if tests else ""), flush=True)

    def mutant(self, copy, site):
        orig = self.sources[site.path]
        path = os.path.join(copy.src, site.path)
        mutated = site.apply(orig)
        t0 = time.monotonic()
        r = {"id": site.id, "path": site.path, "line": site.line, "col": site.col,
             "class": site.cls, "variant": site.variant, "mutant": site.mutant_line(orig)}
        try:
            write_file(path, mutated)
            ok, build_s, out = copy.make(2, readonly=True, timeout=self.args.build_timeout)
            r["build_s"] = round(build_s, 2)
            if not ok:
                err = next((l for l in out.splitlines() if ": error: " in l), out.strip()[-300:])
                r.update(status="uncompiled", error=err.strip()[:400])
                return r
            r.update(self.test(copy, site))
        finally:
            # The unmutated file back, with a new time: the next build compiles it again.
            write_file(path, orig)
            r["seconds"] = round(time.monotonic() - t0, 2)
        return r

    def test(self, copy, site):
        own, long_shards, shards = self.suite.plan(site.path)
        times = self.suite.times
        t = time.monotonic()
        if own:
            budget = sum(times.get(n, 0.1) for n in own)
            res = run_tests(copy, {}, ":".join(own), self.timeout(budget))
            if not res.ok:
                return {"status": "caught", "how": res.how, "stage": "own", "tests": res.tests,
                        "test_s": round(time.monotonic() - t, 2)}
        failed = None
        cancel = threading.Event()  # set at the first failing shard: the others are ended
        jobs = self.args.shard_jobs
        longs, others = list(long_shards), list(shards)
        with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
            futs = {}  # future -> whether it runs a long shard
            while ((longs or others) and failed is None) or futs:
                while (longs or others) and failed is None and len(futs) < jobs:
                    # Long shards take all slots but one while the others go through the rest
                    # in order (with one slot, they wait until the end).
                    running_long = sum(futs.values())
                    take_long = longs and (not others or running_long < jobs - 1)
                    flt, secs = (longs if take_long else others).pop(0)
                    fu = ex.submit(run_tests, copy, {}, flt, self.timeout(secs), None, cancel)
                    futs[fu] = bool(take_long)
                done_, _ = concurrent.futures.wait(futs, return_when="FIRST_COMPLETED")
                for fu in done_:
                    futs.pop(fu)
                    res = fu.result()
                    if not res.ok and res.how != "cancelled" and failed is None:
                        failed = res
                        cancel.set()
        secs = round(time.monotonic() - t, 2)
        if failed is not None:
            return {"status": "caught", "how": failed.how, "stage": "suite",
                    "tests": failed.tests, "test_s": secs}
        return {"status": "survived", "test_s": secs}

    def timeout(self, baseline):
        return max(self.args.timeout, 5 * baseline)

    def work(self, copy, queue):
        while not self.stop.is_set():
            with self.lock:
                if not queue or (self.args.limit and self.started >= self.args.limit):
                    return
                site = queue.pop(0)
                self.started += 1
            try:
                r = self.mutant(copy, site)
            except Exception as e:  # the copy is unusable: say so and stop its worker
                print(f"mutate: copy {copy.index}: {site.id}: {e}", file=sys.stderr, flush=True)
                with self.lock:
                    queue.insert(0, site)
                    self.started -= 1
                return
            self.record(r)

    def run(self, queue):
        self.total = len(queue) if not self.args.limit else min(self.args.limit, len(queue))
        ex = concurrent.futures.ThreadPoolExecutor(len(self.copies))
        futs = [ex.submit(self.work, c, queue) for c in self.copies]
        try:
            while not all(f.done() for f in futs):
                concurrent.futures.wait(futs, timeout=1)
        except KeyboardInterrupt:
            self.stop.set()
            print("mutate: stopping: the faults under way finish, their files go back",
                  file=sys.stderr, flush=True)
            concurrent.futures.wait(futs)
            raise
        finally:
            ex.shutdown()
        for f in futs:
            f.result()


def interrupt(*_):
    raise KeyboardInterrupt


def default_jobs():
    """DM_JOBS when set, else one per core, no more than the memory holds at 1.5 GiB each."""
    n = os.cpu_count() or 1
    if os.environ.get("DM_JOBS", "").isdigit() and int(os.environ["DM_JOBS"]) > 0:
        n = min(n, int(os.environ["DM_JOBS"]))
    try:
        with open("/proc/meminfo") as f:
            avail = next(int(l.split()[1]) for l in f if l.startswith("MemAvailable"))
        n = max(1, min(n, avail // (1536 * 1024)))
    except (OSError, StopIteration):
        pass
    return n


def cmd_run(args):
    root = os.path.realpath(args.root)
    work = os.path.realpath(args.work or os.path.join(root, "build", "mutation"))
    results_path = args.results or os.path.join(work, "results.jsonl")
    eq_path = args.equivalents or os.path.join(root, "tools", "mutation_equivalents.txt")
    equivalents = read_equivalents(eq_path)
    try:
        ms.load_cindex()
    except ms.LibclangMissing as e:
        print(f"mutate: {e}", file=sys.stderr)
        return 2
    os.makedirs(work, exist_ok=True)
    options = list(FAST_OPTIONS)
    # The build links with mold or lld itself when one is installed.
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        if "DM_SHARED_LAYERS" in f.read() and not args.no_shared_layers:
            options.append("-DDM_SHARED_LAYERS=ON")
    options += args.cmake_options
    files = tree_files(root)
    copies = [Copy(work, i, root, options, None) for i in range(args.jobs)]
    build_jobs = args.build_jobs or default_jobs()
    # The first copy builds everything (filling the compiler cache), the others then take
    # their objects from the cache.
    t = time.monotonic()
    for c in copies:
        os.makedirs(c.tmp, exist_ok=True)
        c.sync(files)
        c.configure()
    ok, secs, out = copies[0].make(build_jobs)
    if not ok:
        print(f"mutate: the unmutated tree does not build:\n{out[-3000:]}", file=sys.stderr)
        return 1
    with concurrent.futures.ThreadPoolExecutor(len(copies)) as ex:
        for c, (ok, _, out) in zip(copies[1:], ex.map(lambda c: c.make(build_jobs), copies[1:])):
            if not ok:
                print(f"mutate: copy {c.index} does not build:\n{out[-3000:]}", file=sys.stderr)
                return 1
    print(f"mutate: {len(copies)} copies built in {time.monotonic() - t:.0f} s", flush=True)
    t = time.monotonic()
    suite = Suite(copies[0], SHARD_COUNT, build_jobs, args.shard_seconds)
    print(f"mutate: the unmutated suite passes ({len(suite.times)} tests, "
          f"{suite.cpu_seconds:.0f} s in {SHARD_COUNT} shards, {suite.wall_seconds:.0f} s wall)",
          flush=True)

    src0 = copies[0].src
    t = time.monotonic()
    sites, _, errors = find_all(src0, args.paths, copies[0].build, args.cls, build_jobs,
                                cache=os.path.join(work, "sites"))
    for path, errs in errors.items():
        print(f"mutate: {os.path.relpath(path, src0)}: parse error: {errs[0]}", file=sys.stderr)
    if errors:
        return 1
    print(f"mutate: {len(sites)} sites found in {time.monotonic() - t:.0f} s", flush=True)
    ids = {s.id for s in sites}
    in_scope = {s.path for s in sites}
    equivalents, moved = follow_moved(equivalents, ids)
    for i, new in moved:
        print(f"mutate: {eq_path}: {i} is now {new} (its line moved: update the file)",
              file=sys.stderr)
    for i in stale_equivalents(equivalents, ids, in_scope, args.cls):
        print(f"mutate: {eq_path}: {i} names no site (the line moved or changed?)",
              file=sys.stderr)
    done = read_results(results_path)
    rerun = set(args.rerun or ())
    queue = [s for s in sites if s.id not in equivalents and
             (s.id not in done or done[s.id]["status"] in rerun)]
    if args.site:  # these, whatever their last result
        unknown = set(args.site) - ids
        if unknown:
            print(f"mutate: no such site: {', '.join(sorted(unknown))}", file=sys.stderr)
            return 2
        queue = [s for s in sites if s.id in set(args.site) and s.id not in equivalents]
    print(f"mutate: {len(queue)} to run ({sum(1 for s in sites if s.id in equivalents)} "
          f"equivalent, {sum(1 for s in sites if s.id in done)} done before)", flush=True)
    sources = {}
    for s in sites:
        if s.path not in sources:
            with open(os.path.join(src0, s.path), "rb") as f:
                sources[s.path] = f.read()
    runner = Runner(args, copies, suite, results_path, sources)
    signal.signal(signal.SIGTERM, interrupt)
    t = time.monotonic()
    try:
        runner.run(queue)
    except KeyboardInterrupt:
        runner.stop.set()
        print("mutate: stopped; the next run resumes here", file=sys.stderr)
    wall = time.monotonic() - t
    if runner.done:
        each = ", ".join(f"{v} {k}" for k, v in sorted(runner.counts.items()))
        print(f"mutate: {runner.done} faults in {wall:.0f} s ({each}): {wall / runner.done:.1f} s "
              f"a fault with {len(copies)} copies, {3600 * runner.done / wall:.0f} an hour",
              flush=True)
    return 0


def cmd_summary(args):
    root = os.path.realpath(args.root)
    work = os.path.realpath(args.work or os.path.join(root, "build", "mutation"))
    results = read_results(args.results or os.path.join(work, "results.jsonl"))
    eq_path = args.equivalents or os.path.join(root, "tools", "mutation_equivalents.txt")
    equivalents = read_equivalents(eq_path)
    if args.paths:
        sites, _, _ = find_all(root, args.paths, os.path.join(root, "build"), None, args.jobs,
                               cache=os.path.join(work, "sites"))
        ids = [s.id for s in sites]
        meta = {s.id: (s.folder, s.cls) for s in sites}
        equivalents, _ = follow_moved(equivalents, set(ids))
    else:
        ids = list(results)
        meta = {i: (os.path.dirname(r["path"]), r["class"]) for i, r in results.items()}
    table = {}
    for i in ids:
        folder, cls = meta[i]
        st = "equivalent" if i in equivalents else results.get(i, {}).get("status", "pending")
        row = table.setdefault((folder, cls), {})
        row[st] = row.get(st, 0) + 1
    cols = ["caught", "survived", "uncompiled", "equivalent", "pending"]
    print(f"{'folder':<24} {'class':<7} " + " ".join(f"{c:>10}" for c in cols))
    for (folder, cls), row in sorted(table.items()):
        print(f"{folder:<24} {cls:<7} " + " ".join(f"{row.get(c, 0):>10}" for c in cols))
    total = {c: sum(r.get(c, 0) for r in table.values()) for c in cols}
    print(f"{'all':<24} {'':<7} " + " ".join(f"{total[c]:>10}" for c in cols))
    secs = [r["seconds"] for i, r in results.items() if i in set(ids) and "seconds" in r]
    if secs:
        print(f"mean time a fault: {sum(secs) / len(secs):.1f} s in its copy")
    surv = [results[i] for i in ids if i not in equivalents and
            results.get(i, {}).get("status") == "survived"]
    if surv:
        print("survivors:")
        for r in surv:
            print(f"  {r['id']}\n      {r['mutant']}")
    return 0

def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--root", default=ROOT, help="the tree (default: this script's)")
    sub = p.add_subparsers(dest="cmd", required=True)
    pl = sub.add_parser("list", help="list the sites and the faults")
    pl.add_argument("paths", nargs="+")
    pl.add_argument("--build", help="a build folder whose compile_commands.json gives the flags")
    pl.add_argument("--class", dest="cls", action="append", choices=ms.CLASSES)
    pl.add_argument("--jobs", type=int, default=1)
    pl.add_argument("--stats", action="store_true", help="counts per class and folder at the end")
    pl.add_argument("--clang-arg", action="append", default=[], help="one more parser flag")
    pr = sub.add_parser("run", help="apply each fault in turn and run the tests")
    pr.add_argument("paths", nargs="+")
    pr.add_argument("--jobs", type=int, default=2, help="copies side by side (2)")
    pr.add_argument("--shard-jobs", type=int, default=2,
                    help="test processes side by side in each copy (2)")
    pr.add_argument("--shard-seconds", type=float, default=2.0,
                    help="what a shard of the suite takes unmutated, about (2)")
    pr.add_argument("--build-jobs", type=int, help="compiler jobs of the copies' first build")
    pr.add_argument("--work", help="copies and results (default BUILD/mutation)")
    pr.add_argument("--results", help="results file (default WORK/results.jsonl)")
    pr.add_argument("--equivalents", help="default tools/mutation_equivalents.txt")
    pr.add_argument("--class", dest="cls", action="append", choices=ms.CLASSES)
    pr.add_argument("--site", action="append",
                    help="run this site, whatever its last result (repeatable)")
    pr.add_argument("--rerun", action="append", choices=["caught", "survived", "uncompiled"],
                    help="run again the sites whose last result is this")
    pr.add_argument("--limit", type=int, help="stop after this many faults")
    pr.add_argument("--timeout", type=float, default=60,
                    help="least seconds a test process may take before it counts as hung (60; "
                         "at least 5 times what it took unmutated)")
    pr.add_argument("--build-timeout", type=float, default=900)
    pr.add_argument("--no-shared-layers", action="store_true",
                    help="not -DDM_SHARED_LAYERS=ON where the tree has the option")
    ps = sub.add_parser("summary", help="counts per folder and class, and the survivors")
    ps.add_argument("paths", nargs="*", help="count these files' sites (default: the results')")
    ps.add_argument("--work")
    ps.add_argument("--results")
    ps.add_argument("--equivalents")
    ps.add_argument("--jobs", type=int, default=1)
    argv = list(sys.argv[1:] if argv is None else argv)
    extra = argv[argv.index("--") + 1 :] if "--" in argv else []
    argv = argv[: argv.index("--")] if "--" in argv else argv
    args = p.parse_args(argv)
    args.cmake_options = extra  # after --: more cmake options for the copies
    # A mistyped path is said at once, before a run builds its copies.
    root = os.path.realpath(args.root)
    missing = [p for p in args.paths if not os.path.exists(os.path.join(root, p))]
    if missing:
        print(f"mutate: no such file or folder in {root}: {', '.join(missing)}", file=sys.stderr)
        return 2
    return {"list": cmd_list, "run": cmd_run, "summary": cmd_summary}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
