"""The mutation runner's equivalents follow a site whose line moved, and only such a site; only
the lines of the run's files and classes are called stale."""
import importlib.util
import os
import sys

TOOLS = os.path.join(os.path.dirname(__file__), "..", "..", "tools")
sys.path.insert(0, TOOLS)
spec = importlib.util.spec_from_file_location("mutate", os.path.join(TOOLS, "mutate.py"))
mutate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mutate)

ids = {"game/a.cpp:12:5:strict:<=:abcd", "game/a.cpp:40:5:strict:<=:abcd",
       "game/a.cpp:20:7:bound:over:ffff", "game/b.cpp:11:5:strict:<=:abcd"}
equivalents = {
    "game/a.cpp:11:5:strict:<=:abcd": "moved down a line: the nearer of two same lines",
    "game/a.cpp:20:7:bound:over:ffff": "unmoved",
    "game/a.cpp:11:5:strict:<:abcd": "another variant: no site",
    "game/a.cpp:30:1:strict:<:0000": "its line changed: no site",
    "game/a.cpp": "no id at all: kept, to be reported",
}
out, moved = mutate.follow_moved(equivalents, ids)
assert moved == [("game/a.cpp:11:5:strict:<=:abcd", "game/a.cpp:12:5:strict:<=:abcd")], moved
assert set(out) == {"game/a.cpp:12:5:strict:<=:abcd", "game/a.cpp:20:7:bound:over:ffff",
                    "game/a.cpp:11:5:strict:<:abcd", "game/a.cpp:30:1:strict:<:0000",
                    "game/a.cpp"}, out
print("follow: ok")

# A line whose site is gone is stale; a run of the comparison class alone does not call the
# other classes' lines stale.
eq = {"game/a.cpp:30:1:strict:<:0000": "gone", "game/a.cpp:9:1:double:double:0000": "other class",
      "game/c.cpp:1:1:strict:<:0000": "a file not in the run", "game/a.cpp:12:5:strict:<=:abcd": ""}
assert mutate.stale_equivalents(eq, ids, {"game/a.cpp"}, ["strict"]) == [
    "game/a.cpp:30:1:strict:<:0000"]
assert sorted(mutate.stale_equivalents(eq, ids, {"game/a.cpp"})) == [
    "game/a.cpp:30:1:strict:<:0000", "game/a.cpp:9:1:double:double:0000"]
print("stale: ok")
