#!/usr/bin/env python3
"""Checks the layout rules of the tree, which docs/layout.md states and the test command enforces:

- an area includes only headers of its own area or of areas below it (the order of the top-level CMakeLists.txt);
  the plug interfaces (platform/*.h) sit below core and use only the value types of core/misc;
- a backend header (platform/<backend>/...) is included only from platform/, app/, and the tests and benchmarks
  that drive a backend directly; Xlib's headers (<X11/...>) only from the X11 backend, platform/x11/;
- the renderer's device internals (graphics/device/) are included only from graphics/;
- inside an area split into layers (SUBLAYERS), a file includes only headers of its own layer or of layers below it:
  script/lua/ (the Lua host) uses script/bind/ (the binding core), never the reverse, so no include runs back up or
  closes a circle between them;
- in script/, a file's folder is its namespace (LAYER_NAMESPACES): a file of script/bind/ is of kxbind alone, one of
  script/lua/ of kx::lua alone (no global or anonymous-namespace code there, nothing in a namespace around its own,
  no block of another, even an empty one), and no file elsewhere puts anything in either, by a block or by a
  qualified definition ("int kxbind::i::X = 1;") (a forward declaration is no breach; of a layer above, inside
  script/, it is);
- every C++ file matches .clang-format;
- outside platform/ (and the tests, benchmarks and tools) only the files of SYSTEM_CALLERS include a POSIX header:
  what POSIX gives every target alike is called where it is used, in those files, and nowhere else by chance;
- outside core/files/ (and the tests, benchmarks and tools) no file opens a path or stats one (fopen, open, openat,
  opendir, stat, access, the streams of <fstream>, std::filesystem's queries, a library's reader given a path) but
  those of DIRECT_OPENERS, each with its reason: a file of the game or of the player is opened through the one open,
  which names what stands in its place when that is no file;
- a text of the engine that says a file could not be opened, read, written, saved or loaded ("cannot", "could not",
  "failed") passes the system's reason along in its statement, or REASONLESS_TEXTS lists it with why it has none;
- a binding file has the one shape of bindings/Declarer.h: every function named Declare... is a declarer
  "void Declare<Name>(NamespaceDeclaration& scope)" declared in its folder's "<Area>Binder.h", and one member of an
  overloaded function is named only with Overload<...> or ConstOverload<...> (no cast to a function pointer type, no
  alias of a member pointer type, no helper of its own);
- the README's commands exist (each script and its subcommand), each command of the pages that configures build/
  names every option tools/kx.sh sets there, every relative link of README.md, docs/*.md and
  the samples' README.md files reaches a file (and a heading, for a link with an anchor into a page), every docs/*.md is linked from the README
  and every picture in docs/ from some page; every script of tools/ or .ci/ those pages name in code exists;
- docs/xml-reference.md names, under the heading of each element, every attribute name the loaders declare for
  it (core::DeclareAttributes in the sources).

Prints one line per breach and exits 1 when there is any. Usage: check-layout.py [repository root]
"""

import glob
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c")
# What the plug interfaces may speak besides each other: plain value types that need no library.
PLUG_VALUE_TYPES = {"core/misc/Rect.h", "core/misc/Vector.h"}
# The parts of graphics/device/ that the renderer's own interface speaks.
PUBLIC_DEVICE_HEADERS = {"graphics/device/BlendModes.h", "graphics/device/PixelShader.h"}
# The layers of an area, lowest first: a file of one includes only its own layer and those before it. A file of the
# area outside every layer (none today) counts as above them all.
SUBLAYERS = {"script": ["bind", "lua"]}
# Outside the engine's areas: free to drive a backend or the device directly.
DRIVERS = ("tests", "bench", "tools")
# The headers of the system's own interface (as opposed to the C and C++ libraries).
POSIX_HEADER = re.compile(
    r'^\s*#\s*include\s*<((?:unistd|fcntl|poll|pwd|spawn|dirent|pthread|semaphore|signal|termios|dlfcn)\.h|sys/[\w/]+\.h)>',
    re.M)
# The window system's own calls, made only in its backend folder: the SDL backend asks it through that folder's headers.
X11_HEADER = re.compile(r'^\s*#\s*include\s*<(X11/[\w/]+\.h)>', re.M)
X11_BACKEND = "platform/x11/"
# Where the engine calls POSIX without a plug (docs/layout.md, "Where the engine calls the system"): a path, or a
# folder ending in "/", or a file name without its ending for a header and source pair.
SYSTEM_CALLERS = (
    "core/files/",  # descriptors, the *at calls, rename and fsync, mmap, the file watcher's stat, the folder's lock
    "core/diag/Logger.cpp",  # the log's file and its fatal-signal handlers
    "core/FrameHold.cpp",  # the tests' SIGUSR1 that lets a held frame go on
    "core/time/ScriptTimeLimit.cpp",  # the coarse monotonic clock read at every call into the scripts
    "core/commands/",  # the commands the game starts: their start, process groups, waitpid, pipes, the terminal
    "core/StopRequest.cpp",  # the request to end the game: its eventfd, which a command's pipe is waited on with
    "core/StopWatchdog.cpp",  # the watchdog thread that enforces a request: its semaphore, the forced end
    "core/StandardDescriptors.cpp",  # the standard descriptors held on /dev/null when the game starts without them
    "core/time/ThreadWaits.cpp",  # a thread's waits for a processor and the disk, as /proc counts them
    "core/text/TextFormat.cpp",  # the random seed
    "script/bind/CheckedSequence.h",  # the page size that bounds a script's sequence
    "script/lua/ShellCommands.cpp",  # the scripts' commands and pipes
    "game/player/profiles/SavesFile.cpp",  # the process id that tells this run's temporaries from earlier leftovers
    "game/player/KeptAside.cpp",  # the local time in the name of a damaged file kept aside
    "sound/openal/OpenALPool.cpp",  # the sound thread's own processor time, for its statistics
)


def area_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"foreach\(area ([^)]*)\)", text)
    if not match:
        sys.exit("check-layout: no 'foreach(area ...)' line in CMakeLists.txt")
    return match.group(1).split()


def tracked_sources(root):
    out = subprocess.check_output(["git", "-C", root, "ls-files", "-co", "--exclude-standard"], text=True)
    return sorted(p for p in out.split() if p.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(root, p)))


def is_plug(path):
    parts = path.split("/")
    return len(parts) == 2 and parts[0] == "platform" and path.endswith(".h")


def layer(path, rank):
    """The rank of the layer a file belongs to, or None outside the areas."""
    if is_plug(path):
        return rank["core"] - 0.5
    top = path.split("/")[0]
    return rank.get(top)


def sublayer(path):
    """The rank of a file's layer within its area (SUBLAYERS); above every layer when outside them."""
    parts = path.split("/")
    layers = SUBLAYERS[parts[0]]
    return layers.index(parts[1]) if len(parts) > 2 and parts[1] in layers else len(layers)


def include_breaches(root, files, order):
    rank = {area: i for i, area in enumerate(order)}
    breaches = []
    for path in files:
        top = path.split("/")[0]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            includes = INCLUDE.findall(f.read())
        own = layer(path, rank)
        for inc in includes:
            parts = inc.split("/")
            target = layer(inc, rank)
            where = f"{path}: includes \"{inc}\""
            if own is not None and target is not None and target > own:
                if not (is_plug(path) and inc in PLUG_VALUE_TYPES):
                    breaches.append(f"{where}, an area above it")
            elif is_plug(path) and target is not None and not is_plug(inc) and inc not in PLUG_VALUE_TYPES:
                breaches.append(f"{where}: plug interfaces use only each other and the value types of core/misc")
            if parts[0] == "platform" and len(parts) > 2 and top not in ("platform", "app") + DRIVERS:
                breaches.append(f"{where}, a backend header, outside platform/ and app/")
            if top == parts[0] and top in SUBLAYERS:
                own_layer, target_layer = sublayer(path), sublayer(inc)
                if target_layer > own_layer:
                    layers = SUBLAYERS[top]
                    breaches.append(f"{where}, a layer above it ({top}/ layers, lowest first: {', '.join(layers)})")
            internal = parts[:2] == ["graphics", "device"] and inc not in PUBLIC_DEVICE_HEADERS
            if internal and top not in ("graphics",) + DRIVERS:
                breaches.append(f"{where}, a device internal of the renderer, outside graphics/")
    return breaches


def window_system_breaches(root, files):
    breaches = []
    for path in files:
        if path.startswith(X11_BACKEND) or path.split("/")[0] in DRIVERS:
            continue
        text = read(root, path)
        for match in X11_HEADER.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            breaches.append(f"{path}:{line}: includes Xlib (<{match.group(1)}>) outside {X11_BACKEND}")
    return breaches


def system_call_breaches(root, files):
    breaches = []
    for path in files:
        if path.split("/")[0] in ("platform",) + DRIVERS:
            continue
        if any(path.startswith(c) and (c.endswith("/") or path[len(c):] in ("", ".h", ".cpp")) for c in SYSTEM_CALLERS):
            continue
        text = read(root, path)
        for match in POSIX_HEADER.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            breaches.append(f"{path}:{line}: calls the system (<{match.group(1)}>) outside platform/ and the files "
                            "that docs/layout.md names for it")
    return breaches


# A file the game reads or writes, of the game or of the player, is opened one way: through core/files/ (the content
# reader, OpenRegularFile and the safe writer), which names a pipe, a device, a folder or a loop of links for what it
# is. A direct open elsewhere would take any of them for a missing file, or wait on a pipe for ever. The calls that
# open a path, or stat one to decide whether it is there; a call on a descriptor already opened is no breach.
DIRECT_OPEN = re.compile(
    r"(?<![\w.>:])(?:(?:std)?::)?(?P<call>f?open(?:at2?|64|dir)?|freopen|[lf]?stat(?:at|x)?|access|scandir)\s*\("
    r"|\b(?P<stream>(?:std::)?[io]?fstream)\b|#\s*include\s*<(?P<header>fstream)>"
    r"|\b(?P<library>SDL_RWFromFile|SDL_LoadBMP|IMG_Load|Mix_Load\w*|FT_New_Face|ov_fopen|stbi_load|png_init_io"
    r"|jpeg_stdio_src|luaL_loadfile|luaL_dofile)\b"
    r"|\b(?:filesystem|fs|fsys)::(?P<query>exists|is_regular_file|is_directory|is_symlink|status|symlink_status"
    r"|file_size|last_write_time|(?:recursive_)?directory_iterator|canonical|weakly_canonical|read_symlink)\b")
# Where a path is opened or looked at directly all the same, each with its reason: a path, or a folder ending in "/".
DIRECT_OPENERS = {
    "core/files/": "the one open itself, its folder walks and the file watcher's look at a file's time",
    "core/StandardDescriptors.cpp": "/dev/null held on a standard descriptor the game was started without",
    "core/time/ThreadWaits.cpp": "the thread's own counts in /proc, which the system writes",
    "platform/sdl/SdlMessageBox.cpp": "/dev/null as the standard streams of the box's helper program",
    "script/lua/ShellCommands.cpp": "whether the shell is there, for os.execute() without a command",
    "platform/posix/SingleInstance.cpp": "the session's lock file in the runtime folder: no file of the game or player",
    "script/bind/ScriptPaths.cpp": "resolves a script's path to tell the folder it lies in; the script itself is "
                                   "read through the one open",
}
# What a C++ file says that is neither code nor a comment: a call named in a string or a comment is no call.
CPP_TEXT = re.compile(r'R"(\w*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'', re.S)


def code_only(text):
    """The text with its comments and literals blanked, lines kept where they were."""
    return CPP_TEXT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def call_breaches(root, files, pattern, allowed, say):
    """Each match of pattern in the code of a file that allowed (paths, or folders ending in "/") does not name, said
    with say(the named group that matched)."""
    breaches = []
    for path in files:
        if path.split("/")[0] in DRIVERS or any(path == p or (p.endswith("/") and path.startswith(p)) for p in allowed):
            continue
        code = code_only(read(root, path))
        for match in pattern.finditer(code):
            what = next(v for v in match.groupdict().values() if v)
            breaches.append(f"{path}:{line_of(code, match.start())}: {say(what)}")
    return breaches


def direct_open_breaches(root, files):
    return call_breaches(root, files, DIRECT_OPEN, DIRECT_OPENERS,
                         lambda what: f"opens or looks at a file directly ({what}) outside the one open of core/files/ "
                         "(docs/layout.md; a reason in DIRECT_OPENERS otherwise)")


# A script's text becomes a chunk one way: through script/lua/ScriptFileLoaders.cpp, which refuses a binary chunk (its
# bytes are run unchecked by Lua 5.1: any memory within reach). Lua's own loaders take either kind.
CHUNK_LOAD = re.compile(r"(?<![\w.>:])(?P<call>luaL_loadbuffer|luaL_loadstring|luaL_dostring|luaL_dobuffer|lua_load)\s*\(")
CHUNK_LOADERS = ("script/lua/ScriptFileLoaders.cpp",)


def chunk_load_breaches(root, files):
    return call_breaches(root, files, CHUNK_LOAD, CHUNK_LOADERS,
                         lambda call: f"loads a chunk with Lua's own loader ({call}), which takes a binary chunk: "
                         "through kx::lua::LoadTextBuffer or LoadTextChunk (docs/layout.md)")


# A line that says a file could not be read or written names the file and the system's reason: a maker who reads
# "cannot be read" alone cannot tell a missing file from a folder in its place or a full disk. A text of the engine
# with "cannot", "could not" or "failed" and a file's verb is a breach unless its statement passes a reason along.
FILE_FAILURE = re.compile(r"\b(?:[Cc]annot|[Cc]ould not|[Ff]ailed)\b.*\b(?:open|read|writ|sav|load)\w*|"
                          r"\b(?:[Oo]pen|[Rr]ead|[Ww]rit|[Ss]av|[Ll]oad)\w* failed\b", re.I)
# What carries the reason: the system's words, or a text the caller made of them.
REASON = re.compile(r"\b(?:strerror|LastWriteError|message|Absence|NotAFile|why|reason|problem|what|errno|error|"
                    r"errors|Describe\w*|Why\w*)\b")
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')
# Texts with a file's verb that say no file could not be read or written, each with what it is about.
REASONLESS_TEXTS = {
    "anim/particles/ParticleSystem.cpp": {'"cannot load particle: %s"'},  # an id the declarations lack: no file read
    # The consequence, after the folder and its problem with the system's reason in the same line.
    "core/Application.cpp": {'"the game runs without its log, and cannot save"'},
    "core/text/StringTable.cpp": {'"Failed to load StringTable data: no %s"'},  # the reason: the file is missing
    # After a file that was read but is no well-formed XML: the parser's line before it names the place and the fault.
    "core/settings/Settings.cpp": {'"CSettings::LoadXml failed on file %s"'},
    # The saves' own line before it names the file and the reason.
    "game/App.cpp": {'"the player\'s data could not be written after the display was lost"'},
    # game.xml's reader names its fault on its own line; this one says what the game cannot do without it.
    "game/AppStartup.cpp": {'"\\"game.xml\\" gives no company or no product name (or could not be read): the game has '
                            'no folder of its own "'},
    "game/player/SaveNotice.cpp": {'"Saving failed"'},  # a box's caption: its text names the folder and the reason
    # The first failed file's own line, which carries its reason; the quest's writer names its reason in the log.
    "game/services/GameServices.cpp": {'" of the game\'s images could not be written; the first: "',
                                       '" could not be written (see the log)"'},
    # Not declared, or its picture unreadable: the texture manager's line names the file and why.
    "gui/Cursor.cpp": {'"cursor image \\"%s\\" is not declared or cannot be loaded: the system pointer shows in its '
                       'place"'},
    "platform/ShaderCompiler.cpp": {'"cannot read the compiled shader"', '"cannot write the shader as GLSL"'},  # memory
    # Lua's own message, in the box that follows, names the file, the line and the fault.
    "script/lua/Lua.cpp": {'"failed to load lua file: %s (%s)"'},
}


def statement_around(code, start, end):
    """The statement holding code[start:end]: from after the ";", "{" or "}" before it up to the ";" after it."""
    begin = max(code.rfind(c, 0, start) for c in ";{}") + 1
    stop = code.find(";", end)
    return code[begin:stop if stop >= 0 else len(code)]


def reasonless_file_failure_breaches(root, files):
    breaches = []
    for path in files:
        if path.split("/")[0] in DRIVERS or not path.endswith((".cpp", ".h")):
            continue
        text = read(root, path)
        # Comments blanked, literals kept: the texts are what this rule reads.
        code = CPP_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        for match in STRING.finditer(code):
            said = match.group(0)
            if not FILE_FAILURE.search(said) or said in REASONLESS_TEXTS.get(path, ()):
                continue
            statement = STRING.sub('""', statement_around(code, match.start(), match.end()))
            if REASON.search(statement):
                continue
            line = code.count("\n", 0, match.start()) + 1
            breaches.append(f"{path}:{line}: {said} says a file failed without the system's reason (pass it along, "
                            "or list the text in REASONLESS_TEXTS with why it has none)")
    return breaches


def format_breaches(root, files):
    cpp = [p for p in files if p.endswith(SOURCE_ENDINGS)]
    breaches = []
    chunks = [cpp[start:start + 100] for start in range(0, len(cpp), 100)]
    runs = [subprocess.Popen(["clang-format", "--dry-run", "--Werror", *chunk], cwd=root, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True) for chunk in chunks]
    for run in runs:
        for line in run.communicate()[1].splitlines():
            match = re.match(r"(.+?):(\d+):\d+: error:", line)
            if match:
                breaches.append(f"{match.group(1)}:{match.group(2)}: not formatted as .clang-format says")
    # One line per file is enough to act on.
    seen, unique = set(), []
    for b in breaches:
        name = b.split(":")[0]
        if name not in seen:
            seen.add(name)
            unique.append(b)
    return unique


# A command of the README: an indented line naming a script of the tree and its subcommand.
README_COMMAND = re.compile(r"^ {4}((?:tools|\.ci)/[\w./-]+)(?: (\w+))?\s*$", re.M)
# A Markdown link or picture; the target stops at a space (a title) or the closing bracket.
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)")
# C++ comments, which the shape checks of binding files do not read.
CPP_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Code is not read for links: fenced blocks, then spans.
CODE = re.compile(r"^```.*?^```|`[^`\n]*`", re.M | re.S)
# Code a page shows: spans and indented lines; in it, a script of the tree by its path (a * stands for any name).
SHOWN_CODE = re.compile(r"`([^`\n]+)`|^ {4}(\S.*)$", re.M)
TREE_SCRIPT = re.compile(r"(?<![\w./-])((?:tools|\.ci)/[\w.*-]+(?:/[\w.*-]+)*)")


def heading_anchors(text):
    """The anchors a page's headings get: lower case, punctuation dropped, spaces as hyphens."""
    anchors = set()
    for line in text.splitlines():
        match = re.match(r"#+\s+(.*)", line)
        if match:
            title = re.sub(r"[^\w\- ]", "", match.group(1).strip().lower())
            anchors.add(title.replace(" ", "-"))
    return anchors


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def documentation_breaches(root):
    breaches = []
    readme = read(root, "README.md")
    commands = README_COMMAND.findall(readme)
    if not commands:
        breaches.append("README.md: names no command (an indented line such as '    tools/kx.sh demo')")
    for script, sub in commands:
        where = f"README.md: the command '{script} {sub}'".rstrip()
        if not os.path.isfile(os.path.join(root, script)):
            breaches.append(f"{where} names a script that does not exist")
        elif not os.access(os.path.join(root, script), os.X_OK):
            breaches.append(f"{where} names a script that is not executable")
        elif sub and not re.search(rf"^\s*{re.escape(sub)}\)", read(root, script), re.M):
            breaches.append(f"{where}: {script} has no '{sub})' case")
    docs = os.path.join(root, "docs")
    doc_pages = sorted(f"docs/{name}" for name in os.listdir(docs) if name.endswith(".md"))
    sample_pages = sorted(os.path.relpath(os.path.join(folder, "README.md"), root)
                          for folder, _, names in os.walk(os.path.join(root, "samples")) if "README.md" in names)
    pages = ["README.md"] + doc_pages + sample_pages
    # The files each page links, by their path from the root.
    links = {}
    for page in pages:
        links[page] = set()
        for target in LINK.findall(CODE.sub("", read(root, page))):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            links[page].add(resolved)
            if not os.path.exists(os.path.join(root, resolved)):
                breaches.append(f"{page}: the link '{target}' reaches no file ({resolved})")
            elif anchor and resolved.endswith(".md") and anchor not in heading_anchors(read(root, resolved)):
                breaches.append(f"{page}: the link '{target}' names no heading of {resolved}")
    for page in doc_pages:
        if page not in links["README.md"]:
            breaches.append(f"README.md: does not link {page}")
    for page in pages:
        for span, line in SHOWN_CODE.findall(read(root, page)):
            for path in TREE_SCRIPT.findall(span or line):
                path = path.rstrip(".")
                if not glob.glob(os.path.join(root, path)):
                    breaches.append(f"{page}: names {path}, which is not in the tree")
    # A CMake cache keeps each option it was given: a command that configures build/ names every option the test
    # command and the demo set there, or it builds with what the last of them left.
    kx_sh = re.sub(r"\\\n\s*", " ", read(root, "tools/kx.sh"))
    cached = sorted({option for line in kx_sh.splitlines() if re.search(r"(?:-B \"?|configure_and_build )build\b(?!-)", line)
                     for option in re.findall(r"-D(KX_\w+)=", line)})
    for page in pages:
        for span, line in SHOWN_CODE.findall(read(root, page)):
            command = span or line
            if re.search(r"\bcmake\b.*-B build(?![\w-])", command):
                missing = [option for option in cached if f"-D{option}=" not in command]
                if missing:
                    breaches.append(f"{page}: '{command.strip()[:60]}...' leaves {', '.join(missing)} as the cache of "
                                    "build/ holds them (tools/kx.sh sets them there)")
    linked = set().union(*links.values())
    for name in sorted(os.listdir(docs)):
        if name.endswith(".png") and f"docs/{name}" not in linked:
            breaches.append(f"docs/{name}: no page shows this picture")
    return breaches


# The names a loader declares for an element kind: DeclareAttributes("kind", {...}), or a loop over kinds
# (for (const char* kind : {"object", "group"}) DeclareAttributes(kind, {...})).
DECLARED = re.compile(r'(?:for\s*\(\s*const\s+char\s*\*\s*(\w+)\s*:\s*\{([^}]*)\}\s*\)\s*)?'
                      r'(?:\w+::)*DeclareAttributes\(\s*(?:"(\w+)"|(\w+))\s*,\s*\{([^}]*)\}')
QUOTED = re.compile(r'"([^"]*)"')
XML_REFERENCE = "docs/xml-reference.md"


def element_sections(text):
    """The text under each heading that names an element (### `<window>`), up to the next heading as high."""
    sections = {}
    lines = text.splitlines()
    for i, line in enumerate(lines):
        match = re.match(r"(#+)\s+.*`<(\w+)>`", line)
        if not match:
            continue
        level, body = len(match.group(1)), []
        for following in lines[i + 1:]:
            heading = re.match(r"(#+)\s", following)
            if heading and len(heading.group(1)) <= level:
                break
            body.append(following)
        sections.setdefault(match.group(2), []).append("\n".join(body))
    return {kind: "\n".join(bodies) for kind, bodies in sections.items()}


def reference_breaches(root, files):
    """Each name a loader declares for an element kind is named in docs/xml-reference.md under that element's
    heading; for kinds declared together, under one of theirs at least."""
    breaches = []
    sections = element_sections(read(root, XML_REFERENCE))
    for path in files:
        if path.split("/")[0] in DRIVERS:
            continue
        for loop_var, loop_kinds, kind, variable, names in DECLARED.findall(read(root, path)):
            kinds = [kind] if kind else QUOTED.findall(loop_kinds) if variable == loop_var else []
            for name in QUOTED.findall(names):
                if not any(f"`{name}`" in sections.get(k, "") for k in kinds):
                    where = " or ".join(f"<{k}>" for k in kinds)
                    breaches.append(f"{XML_REFERENCE}: the attribute {name} of {where} ({path}) is not described")
    return breaches


# The one shape of a binding file (bindings/Declarer.h).
DECLARER_SHAPE = "void {name}(NamespaceDeclaration& scope)"
# A name that starts a declaration or a definition: what stands before it on its line is a type, not a statement.
DECLARE_NAME = re.compile(r"\bDeclare[A-Z]\w*(?=\s*(?:<[^;{}()]*>)?\s*\()")
TYPE_BEFORE = re.compile(r"^\s*(?:(?:static|inline|constexpr|virtual|extern)\s+)*[A-Za-z_][\w:<>,\s*&]*[\w>*&]\s+$")
STATEMENT_WORDS = {"return", "else", "co_return", "throw", "case", "goto", "new", "delete"}
# The ways of naming an overload other than Overload<...>: a cast to a function or member function pointer type
# (static_cast, or a C cast before an address), a cast of a function's address to an alias, an alias or typedef
# of a member function pointer type, and a helper of one's own that hands back the member pointer it is given.
OTHER_OVERLOAD_STYLES = [
    (re.compile(r"static_cast\s*<(?:[^;{}()<>]|<[^;{}()]*>)*\(\s*(?:[\w:]+::)?\*\s*\)\s*\("),
     "a static_cast to a function pointer type"),
    (re.compile(r"static_cast\s*<[^;{}<>]*>\s*\(\s*&\s*[\w:]+\s*\)"), "a static_cast of a function's address"),
    (re.compile(r"\(\s*[\w:<>]+[\s*&]*\(\s*(?:[\w:]+::)?\*\s*\)\s*\([^;{}]*?\)\s*(?:const\s*)?\)\s*&"),
     "a cast to a function pointer type"),
    (re.compile(r"\busing\s+\w+\s*=[^;{}]*\(\s*[\w:]+::\*\s*\)\s*\("), "an alias of a member function pointer type"),
    (re.compile(r"\btypedef\b[^;{}]*\(\s*[\w:]+::\*\s*\w+\s*\)\s*\("), "a typedef of a member function pointer type"),
    (re.compile(r"(?:::\*\s*|\(\s*\*\s*)(\w+)\s*\)?(?:\s*\([^;{}()]*\)\s*(?:const\s*)?)?\)\s*(?:const\s*)?"
                r"\{\s*return\s+\1\s*;\s*\}"),
     "a helper of its own that hands back the function pointer it is given"),
]


def binder_header(path):
    """The header that declares the declarers of a binding file's folder: bindings/gui/X.cpp -> GuiBinder.h."""
    folder = os.path.dirname(path)
    area = os.path.basename(folder)
    return f"{folder}/{area[:1].upper()}{area[1:]}Binder.h"


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def binding_breaches(root, files):
    breaches = []
    declared = {}  # declarer name -> the headers that declare it
    defined = []  # where, path and name of each declarer a source defines
    for path in files:
        if not path.startswith("bindings/") or path.count("/") < 2:
            continue
        # Comments blanked out, lines kept.
        code = CPP_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), read(root, path))
        said = set()  # one line per place, however many patterns see it
        for pattern, style in OTHER_OVERLOAD_STYLES:
            for match in pattern.finditer(code):
                line = line_of(code, match.start())
                if line not in said:
                    said.add(line)
                    breaches.append(f"{path}:{line}: names an overload with {style}; "
                                    "write Overload<...> or ConstOverload<...> (script/bind/Declarations.h)")
        for match in DECLARE_NAME.finditer(code):
            start = code.rfind("\n", 0, match.start()) + 1
            before = code[start:match.start()]
            words = before.split()
            if not TYPE_BEFORE.match(before) or (words and words[-1] in STATEMENT_WORDS):
                continue
            name = match.group(0)
            close = code.find(")", match.end())
            head = " ".join(code[start:close + 1].split())
            after = code[close + 1:].lstrip()[:1]
            where = f"{path}:{line_of(code, match.start())}"
            previous = code[:start].rstrip().rsplit("\n", 1)[-1].strip()
            shape = DECLARER_SHAPE.format(name=name)
            if head != shape or before != "void " or previous.startswith("template"):
                breaches.append(f"{where}: '{head}' is not a declarer's shape, '{shape}' at namespace scope "
                                "(a helper takes a name of another kind)")
            elif after == ";":
                declared.setdefault(name, []).append(path)
            elif path.endswith(".cpp"):
                defined.append((where, path, name))
    for where, path, name in defined:
        header = binder_header(path)
        if header not in declared.get(name, []):
            breaches.append(f"{where}: the declarer {name} is not declared in {header}")
    for name, headers in sorted(declared.items()):
        for header in headers:
            if header != binder_header(header):
                breaches.append(f"{header}: declares the declarer {name}, which belongs in {binder_header(header)}")
    return breaches


# The namespaces of script/'s layers, lowest first (as SUBLAYERS): each layer's folder holds its namespace (and the
# namespaces inside it) and only it, and no file elsewhere puts anything in it.
LAYER_NAMESPACES = {"bind": "kxbind", "lua": "kx::lua"}
# What hides a brace or the word namespace from the reader of a namespace's blocks: comments, raw strings, strings, chars.
CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
NAMESPACE_OR_BRACE = re.compile(r"\bnamespace\s+([A-Za-z_][\w:]*)?\s*\{|[{}]")
# A block that only names classes of that namespace for the file's own declarations: it puts nothing in it.
FORWARD_ONLY = re.compile(r"(?:\s*(?:class|struct)\s+\w+\s*;)*\s*")


def namespace_blocks(code):
    """Each named namespace block of code, as (its full name, its text, where it opens); nested names are joined."""
    blocks, open_blocks, depth = [], [], 0
    for match in NAMESPACE_OR_BRACE.finditer(code):
        if match.group(0) == "}":
            depth -= 1
            if open_blocks and open_blocks[-1][1] == depth:
                name, _, start, named = open_blocks.pop()
                if named:
                    blocks.append((name, code[start:match.start()], start))
            continue
        if match.group(0) != "{":
            outer = open_blocks[-1][0] if open_blocks else ""
            name = match.group(1)
            full = f"{outer}::{name}" if outer and name else name or outer
            open_blocks.append((full, depth, match.end(), bool(name)))
        depth += 1
    return blocks


def namespace_scope(code):
    """The text of code at namespace scope, as (the namespace's full name, its text, where it starts): "" for the global
    namespace and an anonymous one at file scope; text inside a function, class or other braces is left out."""
    parts, stack, last = [], [], 0
    for match in NAMESPACE_OR_BRACE.finditer(code):
        if all(kind == "namespace" for kind, _ in stack):
            parts.append((stack[-1][1] if stack else "", code[last:match.start()], last))
        last = match.end()
        if match.group(0) == "}":
            if stack:
                stack.pop()
            continue
        outer = stack[-1][1] if stack else ""
        if match.group(0) == "{":
            stack.append(("block", outer))
            continue
        name = match.group(1)
        stack.append(("namespace", f"{outer}::{name}" if outer and name else name or outer))
    parts.append((stack[-1][1] if stack else "", code[last:], last))
    return parts


# A declarator at namespace scope named into a namespace: "int kxbind::i::X = 1;", "void kx::lua::F() {".
QUALIFIED_DEFINITION = re.compile(r"^(?!\s*(?:using|friend|typedef|return|namespace)\b)(?:[^=(:]|::)*?[\w\s*&>]\s*(?:::)?"
                                  r"((?:kxbind|kx::lua)(?:::\w+)+)\s*(?:\(|=|\[|$)", re.S)


def namespace_breaches(root, files):
    layers = SUBLAYERS["script"]
    owners = {space: layer for layer, space in LAYER_NAMESPACES.items()}
    breaches = []
    for path in files:
        parts = path.split("/")
        home = parts[1] if parts[0] == "script" and len(parts) > 2 and parts[1] in layers else None
        text = read(root, path)
        code = CODE_NOISE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        for space, part, start in namespace_scope(code):
            # A forward declaration ("class CFileWatcher;") puts nothing in its namespace.
            statements = [piece for piece in re.split(r"[;{}]", re.sub(r"^\s*#.*$", "", part, flags=re.M))
                          if piece.strip() and not re.fullmatch(r"\s*(?:class|struct)\s+\w+\s*", piece)]
            if home and (space == "" or not (space == LAYER_NAMESPACES[home] or
                                              space.startswith(LAYER_NAMESPACES[home] + "::") or
                                              LAYER_NAMESPACES[home].startswith(space + "::"))) and statements:
                where = f"{path}:{line_of(code, start + part.find(statements[0].strip()))}"
                breaches.append(f"{where}: code outside {LAYER_NAMESPACES[home]} in script/{home}/, whose files are of "
                                f"{LAYER_NAMESPACES[home]} alone")
            elif home and space and LAYER_NAMESPACES[home].startswith(space + "::") and statements:
                where = f"{path}:{line_of(code, start + part.find(statements[0].strip()))}"
                breaches.append(f"{where}: code in namespace {space}, around {LAYER_NAMESPACES[home]}, in "
                                f"script/{home}/")
            for statement in statements:
                defined = QUALIFIED_DEFINITION.match(statement)
                owner = defined and owners[next(s for s in owners if defined.group(1).startswith(s + "::"))]
                if defined and owner != home:
                    where = f"{path}:{line_of(code, start + part.find(statement))}"
                    breaches.append(f"{where}: defines {defined.group(1)} outside script/{owner}/, the only folder "
                                    f"whose files are of it")
        for name, body, start in namespace_blocks(code):
            if home and LAYER_NAMESPACES[home].startswith(name + "::"):
                continue  # "kx", around kx::lua in script/lua/: its text is judged above, its blocks inside below
            owner = next((layer for space, layer in owners.items() if name == space or name.startswith(space + "::")),
                         None)
            where = f"{path}:{line_of(code, start)}: namespace {name}"
            # An empty block declares nothing forward: it is a namespace of the file all the same.
            forward = FORWARD_ONLY.fullmatch(body) is not None and body.strip() != ""
            if parts[0] == "script" and home is None:
                breaches.append(f"{where} in a file of script/ outside its layers' folders ({', '.join(layers)})")
            elif owner == home:
                continue
            elif home and owner and layers.index(owner) > layers.index(home):
                breaches.append(f"{where}, of script/{owner}/, a layer above script/{home}/")
            elif forward:
                continue
            elif home:
                breaches.append(f"{where} in script/{home}/, whose files are of {LAYER_NAMESPACES[home]} alone")
            elif owner:
                breaches.append(f"{where} outside script/{owner}/, the only folder whose files are of it")
    return breaches


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked_sources(root)
    breaches = documentation_breaches(root) + reference_breaches(root, files)
    breaches += include_breaches(root, files, area_order(root))
    breaches += binding_breaches(root, files) + format_breaches(root, files) + system_call_breaches(root, files)
    breaches += window_system_breaches(root, files) + namespace_breaches(root, files)
    breaches += direct_open_breaches(root, files) + reasonless_file_failure_breaches(root, files)
    breaches += chunk_load_breaches(root, files)
    for b in breaches:
        print(b)
    if breaches:
        print(f"check-layout: {len(breaches)} breach(es) of the layout rules (docs/layout.md)")
        return 1
    print(f"check-layout: {len(files)} files follow the layout rules; the README's commands and the links of the docs hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
