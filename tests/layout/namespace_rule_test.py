#!/usr/bin/env python3
"""The layout check's namespace rule on one file at a time: each case is a file of a small tree and the breach it must
get (None: none). Usage: namespace_rule_test.py <path of check-layout.py>"""

import importlib.util
import os
import sys
import tempfile

CASES = [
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
            breaches = check.namespace_breaches(root, [path])
            os.remove(full)
            found = any(expected in breach for breach in breaches) if expected else not breaches
            if not found:
                failures += 1
                print(f"{path}: expected {expected or 'no breach'!r}, got {breaches}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
