#!/usr/bin/env python3
"""The layout check's rule of the one open, one file at a time: each case is a file of a small tree and the call the
breach names (None: no breach). Usage: open_rule_test.py <path of check-layout.py>"""

import importlib.util
import os
import sys
import tempfile

CASES = [
    # Every road to a path that passes the one open by.
    ("game/Reads.cpp", 'void F(const char* p)\n{\n    FILE* f = fopen(p, "rb");\n}\n', "fopen"),
    ("quest/Reads.cpp", "void F() { std::FILE* f = std::freopen(p, \"r\", stdin); }\n", "freopen"),
    ("gui/Stream.cpp", "#include <fstream>\n", "fstream"),
    ("gui/Stream.h", "std::ifstream in(path);\n", "std::ifstream"),
    ("sound/Write.cpp", "void F() { std::ofstream out; }\n", "std::ofstream"),
    ("graphics/Raw.cpp", "int fd = ::open(path, O_RDONLY);\n", "open"),
    ("graphics/At.cpp", "int fd = openat(dir, name, O_RDONLY);\n", "openat"),
    ("anim/List.cpp", "DIR* d = opendir(folder);\n", "opendir"),
    ("game/Look.cpp", "if (::stat(path.c_str(), &st) == 0) {}\n", "stat"),
    ("game/Look2.cpp", "if (lstat(path.c_str(), &st) == 0) {}\n", "lstat"),
    ("game/Access.cpp", "bool b = access(p, R_OK) == 0;\n", "access"),
    ("game/Query.cpp", "bool b = std::filesystem::is_regular_file(p, error);\n", "is_regular_file"),
    ("game/Alias.cpp", "namespace fs = std::filesystem;\nbool b = fs::exists(p);\n", "exists"),
    ("game/Walk.cpp", "for (auto& e : fsys::recursive_directory_iterator(p)) {}\n", "recursive_directory_iterator"),
    ("graphics/Sdl.cpp", 'SDL_RWops* rw = SDL_RWFromFile(p, "rb");\n', "SDL_RWFromFile"),
    ("graphics/text/Face.cpp", "FT_New_Face(library, path, 0, &face);\n", "FT_New_Face"),
    ("script/lua/Load.cpp", "luaL_loadfile(L, path);\n", "luaL_loadfile"),
    # platform/ is no exception: its backends read the game's files too.
    ("platform/sdl/Cursor.cpp", "int fd = ::open(path, O_RDONLY);\n", "open"),
    # What is no breach: the one open and the engine's readers, calls of members, names in comments and text.
    ("game/Fine.cpp", "int fd = kx::core::OpenRegularFile(path, O_RDONLY);\nauto f = CContentFile::Fetch(p);\n", None),
    ("game/Members.cpp", "m_file->Open(path);\nreader.open(x);\nstruct stat st {};\nint n = fstat_count;\n", None),
    ("game/Said.cpp", '// fopen would wait on a pipe\n/* ::open(p) */\nconst char* t = "fopen(\\"x\\")";\n', None),
    ("game/Raw.cpp", 'const char* t = R"(std::ifstream in(p);)";\n', None),
    # The one open's own folder, the files the check lists with their reasons, and what drives the engine from outside.
    ("core/files/Open.cpp", "int fd = ::open(path, O_RDONLY);\n", None),
    ("platform/posix/SingleInstance.cpp", "int fd = open(lock, O_RDWR);\n", None),
    ("tests/core/FileTest.cpp", 'FILE* f = fopen(p, "w");\n', None),
    ("tools/videogen/Main.cpp", "std::ofstream out(p);\n", None),
]


def main():
    spec = importlib.util.spec_from_file_location("check_layout", sys.argv[1])
    check = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(check)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kx_layout_") as root:
        for path, text, expected in CASES:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
            breaches = check.direct_open_breaches(root, [path])
            os.remove(full)
            found = any(f"({expected})" in breach for breach in breaches) if expected else not breaches
            if not found:
                failures += 1
                print(f"{path}: expected {expected or 'no breach'!r}, got {breaches}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
