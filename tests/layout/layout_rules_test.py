#!/usr/bin/env python3
"""The layout check's rules, one file at a time: each case is a file of a small tree and the text its breach names
(None: no breach). The rules by group: "namespace", a layer's namespace kept in its folder; "files", the one open (every
road to a path that passes it by) and a failure's reason (every text that says a file failed without the system's
reason). Usage: layout_rules_test.py <path of check-layout.py> <group>"""

import importlib.util
import os
import sys
import tempfile

# A layer's namespace: what the tree's own files do, and each way out of it.
NAMESPACE_CASES = [
    # What the tree's own files do.
    ("script/bind/Traits.h", "namespace kxbind {\nint X = 1;\nnamespace {\nint y;\n}\n}\n", None),
    ("script/lua/Lua.h", "namespace kx::misc {\nclass CFileWatcher;\n}\nnamespace kx {\nnamespace lua {\nint z;\n}\n}\n",
     None),
    ("bindings/gui/Policy.h", "namespace kx::bindings {\nclass P : public kxbind::i::Policy {\n};\nint n = "
     "kxbind::i::Count();\n}\n", None),
    ("game/Uses.cpp", "using kxbind::i::X;\nvoid F() { kxbind::i::X = 2; }\n", None),
    # A definition put into a layer's namespace from outside its folder.
    ("game/Sneaks.cpp", "#include <x>\nint kxbind::i::X = 3;\n", "defines kxbind::i::X outside script/bind/"),
    ("bindings/Sneaks.cpp", "namespace kx {\nvoid kx::lua::Run() {}\n}\n", "defines kx::lua::Run outside script/lua/"),
    # Global or anonymous-namespace code in a layer's folder.
    ("script/bind/Global.cpp", "#include <x>\nint g_global = 1;\n", "code outside kxbind in script/bind/"),
    ("script/bind/Anonymous.cpp", "namespace {\nint hidden;\n}\nnamespace kxbind {\n}\n",
     "code outside kxbind in script/bind/"),
    # A namespace of another layer's, or around it, in a layer's folder.
    ("script/bind/AroundLua.h", "namespace kx {}\n", "namespace kx in script/bind/, whose files are of kxbind alone"),
    ("script/lua/Around.cpp", "namespace kx {\nint loose;\nnamespace lua {\n}\n}\n",
     "code in namespace kx, around kx::lua, in script/lua/"),
]

OPEN_CASES = [
    # Every road to a path that passes the one open by.
    ("game/Reads.cpp", 'void F(const char* p)\n{\n    FILE* f = fopen(p, "rb");\n}\n', "(fopen)"),
    ("quest/Reads.cpp", "void F() { std::FILE* f = std::freopen(p, \"r\", stdin); }\n", "(freopen)"),
    ("gui/Stream.cpp", "#include <fstream>\n", "(fstream)"),
    ("gui/Stream.h", "std::ifstream in(path);\n", "(std::ifstream)"),
    ("sound/Write.cpp", "void F() { std::ofstream out; }\n", "(std::ofstream)"),
    ("graphics/Raw.cpp", "int fd = ::open(path, O_RDONLY);\n", "(open)"),
    ("graphics/At.cpp", "int fd = openat(dir, name, O_RDONLY);\n", "(openat)"),
    ("anim/List.cpp", "DIR* d = opendir(folder);\n", "(opendir)"),
    ("game/Look.cpp", "if (::stat(path.c_str(), &st) == 0) {}\n", "(stat)"),
    ("game/Look2.cpp", "if (lstat(path.c_str(), &st) == 0) {}\n", "(lstat)"),
    ("game/Access.cpp", "bool b = access(p, R_OK) == 0;\n", "(access)"),
    ("game/Query.cpp", "bool b = std::filesystem::is_regular_file(p, error);\n", "(is_regular_file)"),
    ("game/Alias.cpp", "namespace fs = std::filesystem;\nbool b = fs::exists(p);\n", "(exists)"),
    ("game/Walk.cpp", "for (auto& e : fsys::recursive_directory_iterator(p)) {}\n", "(recursive_directory_iterator)"),
    ("graphics/Sdl.cpp", 'SDL_RWops* rw = SDL_RWFromFile(p, "rb");\n', "(SDL_RWFromFile)"),
    ("graphics/text/Face.cpp", "FT_New_Face(library, path, 0, &face);\n", "(FT_New_Face)"),
    ("script/lua/Load.cpp", "luaL_loadfile(L, path);\n", "(luaL_loadfile)"),
    # platform/ is no exception: its backends read the game's files too.
    ("platform/sdl/Cursor.cpp", "int fd = ::open(path, O_RDONLY);\n", "(open)"),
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


REASON_CASES = [
    # A file's failure said without why: the maker cannot tell a missing file from a folder or a full disk.
    ("core/xml/Writer.cpp", 'Report("xml", "Cannot open file to save (" + ShownPath(target) + ")");\n',
     '"Cannot open file to save ("'),
    ("graphics/Trace.cpp", 'KX_LOG("graphics", LogWarning, "cannot write render snapshot %s",\n    path.c_str());\n',
     '"cannot write render snapshot %s"'),
    ("game/Options.cpp", 'KX_LOG("app", LogError, "\\"%s\\" cannot be read: the defaults are used", p);\n',
     "cannot be read: the defaults are used"),
    ("sound/Load.cpp", 'Say("loading failed for " + name);\n', '"loading failed for "'),
    ("gui/Read.cpp", 'KX_LOG("gui", LogError, "Read failed: %s", path);\n', '"Read failed: %s"'),
    # The reason passed along, in the statement's arguments or a text made of it.
    ("core/xml/Good.cpp", 'Report("xml", "Cannot open file (" + ShownPath(t) + ": " + std::strerror(LastWriteError())'
     ' + ")");\n', None),
    ("game/Good.cpp", 'KX_LOG("app", LogError, "%s cannot be read (%s)", p,\n    std::strerror(errno));\n', None),
    ("graphics/Good.cpp", 'KX_LOG("t", LogError, "Cannot load \\"%s\\": %s", p, WhyNoPixels(p).c_str());\n', None),
    ("quest/Good.cpp", 'lua.Error("%s is %s, not a file: the rules cannot be read", f, what.c_str());\n', None),
    # No file's failure at all, and the texts listed with why they have none.
    ("game/Other.cpp", 'KX_LOG("app", LogError, "a method cannot be called on a %s", kind);\n', None),
    ("game/player/SaveNotice.cpp", 'ShowA("Saving failed", text.c_str());\n', None),
    ("tests/game/Test.cpp", 'EXPECT_TRUE(log.Contains("cannot write render snapshot"));\n', None),
    ("game/Said.cpp", '// the file cannot be read when it is a pipe\nint n = 0;\n', None),
]

CHUNK_CASES = [
    # Lua's own loaders take a binary chunk: every text is loaded through the loader that refuses one.
    ("quest/scripts/Check.cpp", 'if (luaL_loadbuffer(L, t.data(), t.size(), "=") == 0) {}\n', "(luaL_loadbuffer)"),
    ("script/lua/Run.cpp", "luaL_loadstring(L, code);\n", "(luaL_loadstring)"),
    ("game/Run.cpp", "int s = lua_load(L, &Reader, &data, name);\n", "(lua_load)"),
    ("game/Fine.cpp", 'kx::lua::LoadTextBuffer(L, t.data(), t.size(), "=");\n// luaL_loadbuffer takes either\n', None),
    ("script/lua/ScriptFileLoaders.cpp", "const int status = lua_load(L, &ReadTextOnly, &text, name);\n", None),
    ("bench/lua_pool/main.cpp", "luaL_loadstring(L, kScript);\n", None),
]

# Each group's rules, each with its table.
GROUPS = {
    "namespace": [("namespace_breaches", NAMESPACE_CASES)],
    "files": [("direct_open_breaches", OPEN_CASES), ("reasonless_file_failure_breaches", REASON_CASES),
              ("chunk_load_breaches", CHUNK_CASES)],
}


def main():
    spec = importlib.util.spec_from_file_location("check_layout", sys.argv[1])
    check = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(check)
    failures = 0
    cases = [(rule, case) for rule, table in GROUPS[sys.argv[2]] for case in table]
    with tempfile.TemporaryDirectory(prefix="kx_layout_") as root:
        for rule, (path, text, expected) in cases:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
            breaches = getattr(check, rule)(root, [path])
            os.remove(full)
            found = any(expected in breach for breach in breaches) if expected else not breaches
            if not found:
                failures += 1
                print(f"{rule}: {path}: expected {expected or 'no breach'!r}, got {breaches}")
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
