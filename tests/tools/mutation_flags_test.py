"""The mutation finder parses a file with its build's flags, less the ones only the compiler can
use: the output, the warnings, the sanitizers and GCC's precompiled header."""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import mutation_sites as ms  # noqa: E402

with tempfile.TemporaryDirectory() as build:
    src = os.path.join(build, "a.cpp")
    pch = os.path.join(build, "CMakeFiles", "dm_game.dir", "cmake_pch.hxx")
    command = (f"/usr/bin/c++ -DX=1 -I/tree -O2 -Wall -Winvalid-pch -include {pch} "
               f"-include /tree/config.h -fsanitize=address -std=c++20 -o a.o -c {src}")
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump([{"directory": build, "command": command, "file": src}], f)
    args = ms.load_compile_commands(build)[os.path.realpath(src)]
    want = ["-x", "c++", "-DX=1", "-I/tree", "-O2", "-include", "/tree/config.h", "-std=c++20"]
    assert args == want, args
print("flags: ok")
