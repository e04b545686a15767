#include "script/lua/ScriptFileLoaders.h"

#include "core/files/ContentFile.h"
#include "core/files/FileFunctions.h"
#include "script/bind/ChunkNames.h"
#include "script/bind/ReportText.h"
#include "script/lua/ScriptFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kx::lua {

namespace {

// A chunk's name as a person reads it: a file's or a described chunk's without its mark, a string's first line.
std::string ShownChunkName(const char* name)
{
    if (name[0] == '@' || name[0] == '=')
        return name + 1;
    std::string shown = "[string \"";
    for (const char* at = name; *at && *at != '\n' && at - name < 40; ++at)
        shown += (*at < ' ' || *at == 127) ? '?' : *at;
    return shown + "\"]";
}

struct TextOnlyReader {
    lua_Reader reader;
    void* data;
    bool first = true;
    bool refused = false;
};

// The reader under it, ending the stream at once when the first bytes are bytecode's.
const char* ReadTextOnly(lua_State* L, void* data, size_t* size)
{
    auto& text = *static_cast<TextOnlyReader*>(data);
    const char* piece = text.reader(L, text.data, size);
    if (text.first && piece && *size > 0) {
        text.first = false;
        if (piece[0] == LUA_SIGNATURE[0]) {
            text.refused = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

int RefuseBinary(lua_State* L, const char* name)
{
    lua_pushfstring(L, "binary chunks are not loaded: %s", ShownChunkName(name).c_str());
    return LUA_ERRSYNTAX;
}

// The reason a file was not opened, as Lua words it: the system's, or what stands in the file's place.
void Reason(const char* path, int error, char (&out)[512])
{
    const std::string what = core::NotAFile(path);
    if (what.empty())
        std::snprintf(out, sizeof out, "%s", std::strerror(error));
    else
        std::snprintf(out, sizeof out, "it is %s, not a file", what.c_str());
}

// The chunk of a file's bytes, read as luaL_loadfile reads a file: a first line "#..." passed over with its line end
// kept (the lines count on).
int LoadFileBytes(lua_State* L, std::string& bytes, const char* name)
{
    if (!bytes.empty() && bytes[0] == '#')
        bytes.erase(0, std::min(bytes.find('\n'), bytes.size()));
    return LoadTextBuffer(L, bytes.data(), bytes.size(), name);
}

// Without a file, loadfile and dofile read the standard input, as Lua does.
int LoadStandardInput(lua_State* L)
{
    std::string bytes;
    char piece[4096];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, stdin)) > 0;)
        bytes.append(piece, got);
    if (std::ferror(stdin)) {
        lua_pushfstring(L, "cannot read stdin: %s", std::strerror(errno));
        return LUA_ERRFILE;
    }
    return LoadFileBytes(L, bytes, "=stdin");
}

// The chunk of a script file on the stack (0), or Lua's message (LUA_ERRFILE when it cannot be read, LUA_ERRSYNTAX).
// As luaL_loadfile: named "@path".
int LoadScriptFile(lua_State* L, const char* path)
{
    char message[600];
    {
        // A path written with "\" is said with the script line that gave it.
        const auto written = core::CContentFile::CPathsWrittenIn::AtScriptPlace(
            kxbind::SpellOutChunkNames(kxbind::i::NearestScriptLocation(L)));
        std::string bytes;
        const bool read = CScriptFiles::Read(path, bytes);
        const std::string what = read ? std::string() : core::CContentFile::NotAFile(path);
        // An empty file is an empty chunk, as Lua has it (the content layer gives it no bytes).
        if (read || (what.empty() && core::CContentFile::Exists(path)))
            return LoadFileBytes(L, bytes, (std::string("@") + path).c_str());
        std::snprintf(message, sizeof message, "cannot open %s: %s%s%s", path,
                      what.empty() ? std::strerror(ENOENT) : "it is ", what.c_str(),
                      what.empty() ? "" : ", not a file");
    }
    lua_pushstring(L, message);
    return LUA_ERRFILE;
}

// What load, loadstring and loadfile give back: the chunk, or nil and the message.
int LoadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load's reader: each piece the script's function (at 1) gives, kept at 3 while Lua reads it.
const char* ReadFromFunction(lua_State* L, void*, size_t* size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    return lua_tolstring(L, 3, size);
}

int Load(lua_State* L)
{
    const char* name = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    return LoadResult(L, LoadTextChunk(L, &ReadFromFunction, nullptr, name));
}

int LoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    return LoadResult(L, LoadTextBuffer(L, text, size, luaL_optstring(L, 2, text)));
}

int LoadFile(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, nullptr);
    // Without a file, the standard input, as Lua reads it.
    return LoadResult(L, path ? LoadScriptFile(L, path) : LoadStandardInput(L));
}

int DoFile(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, nullptr);
    const int n = lua_gettop(L);
    if ((path ? LoadScriptFile(L, path) : LoadStandardInput(L)) != 0)
        lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - n;
}

// require's search of package.path for a Lua file, as Lua 5.1's: the module's dots become folders, each template's
// "?" the module's name; the first file read is loaded, and the message lists the files tried.
int SearchLuaFile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* templates = lua_tostring(L, -1);
    if (!templates)
        return luaL_error(L, "'package.path' must be a string");
    const char* relative = luaL_gsub(L, name, ".", LUA_DIRSEP);
    lua_pushliteral(L, "");
    const int tried = lua_gettop(L);
    for (const char* at = templates; *at;) {
        while (*at == ';')
            ++at;
        const char* end = std::strchr(at, ';');
        end = end ? end : at + std::strlen(at);
        if (end == at)
            break;
        lua_pushlstring(L, at, size_t(end - at));
        const char* file = luaL_gsub(L, lua_tostring(L, -1), "?", relative);
        lua_remove(L, -2);
        const int status = LoadScriptFile(L, file);
        if (status == 0)
            return 1;
        // A file there that does not load (a syntax error, a named pipe) ends the search, as in Lua.
        if (status != LUA_ERRFILE || core::CContentFile::Exists(file))
            return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file, lua_tostring(L, -1));
        lua_pop(L, 1);
        lua_pushfstring(L, "\n\tno file '%s'", file);
        lua_remove(L, -2);
        lua_concat(L, 2);
        at = end;
    }
    lua_pushvalue(L, tried);
    return 1;
}

// The environment slots of io's functions that hold the default input and output (Lua 5.1's liolib).
constexpr int kIoInput = 1;
constexpr int kIoOutput = 2;

// A new file handle, as io's own (its environment, the function's, holds io's close).
FILE** NewFile(lua_State* L)
{
    auto** file = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *file = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    return file;
}

// A handle on the stack with the file opened, or false with Lua's message ("path: reason") and errno.
bool OpenOnStack(lua_State* L, const char* path, const char* mode, char (&message)[600], int& error)
{
    FILE** file = NewFile(L);
    *file = core::OpenFileA(path, mode);
    if (*file)
        return true;
    error = errno;
    char reason[512];
    Reason(path, error, reason);
    std::snprintf(message, sizeof message, "%s: %s", path, reason);
    return false;
}

int IoOpen(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    char message[600];
    int error = 0;
    if (OpenOnStack(L, path, mode, message, error))
        return 1;
    lua_pushnil(L);
    lua_pushstring(L, message);
    lua_pushinteger(L, error);
    return 3;
}

// io.input and io.output: a name opens the file ("r", "w") the one way, a file becomes the default; the default is
// given back.
int DefaultFile(lua_State* L, int slot, const char* mode)
{
    if (!lua_isnoneornil(L, 1)) {
        if (const char* path = lua_tostring(L, 1)) {
            char message[600];
            int error = 0;
            if (!OpenOnStack(L, path, mode, message, error))
                return luaL_argerror(L, 1, message);
        } else {
            auto** file = static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
            if (!*file)
                return luaL_error(L, "attempt to use a closed file");
            lua_pushvalue(L, 1);
        }
        lua_rawseti(L, LUA_ENVIRONINDEX, slot);
    }
    lua_rawgeti(L, LUA_ENVIRONINDEX, slot);
    return 1;
}

int IoInput(lua_State* L) { return DefaultFile(L, kIoInput, "r"); }
int IoOutput(lua_State* L) { return DefaultFile(L, kIoOutput, "w"); }

// One line of an io.lines file; at its end the file is closed, as Lua's own does.
int NextLine(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_getfield(L, lua_upvalueindex(2), "close");
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_call(L, 1, 0);
    }
    return 1;
}

// The lines of the file at the top, by the files' own lines (which leaves the file open at its end).
void PushLines(lua_State* L)
{
    const int handle = lua_gettop(L);
    lua_getfield(L, handle, "lines");
    lua_pushvalue(L, handle);
    lua_call(L, 1, 1);
}

int IoLines(lua_State* L)
{
    // Without a file, the lines of the default input, left open at their end, as Lua reads them.
    if (lua_isnoneornil(L, 1)) {
        lua_rawgeti(L, LUA_ENVIRONINDEX, kIoInput);
        auto** file = static_cast<FILE**>(luaL_checkudata(L, -1, LUA_FILEHANDLE));
        if (!*file)
            return luaL_error(L, "attempt to use a closed file");
        PushLines(L);
        return 1;
    }
    const char* path = luaL_checkstring(L, 1);
    char message[600];
    int error = 0;
    if (!OpenOnStack(L, path, "r", message, error))
        return luaL_argerror(L, 1, message);
    const int handle = lua_gettop(L);
    PushLines(L);
    lua_pushvalue(L, handle);
    lua_pushcclosure(L, &NextLine, 2);
    return 1;
}

// name in the table at the top: function, with the environment of the function it replaces (io's, for its files and
// its defaults).
void Replace(lua_State* L, const char* name, lua_CFunction function)
{
    lua_getfield(L, -1, name);
    lua_pushcfunction(L, function);
    if (lua_iscfunction(L, -2)) {
        lua_getfenv(L, -2);
        lua_setfenv(L, -2);
    }
    lua_setfield(L, -3, name);
    lua_pop(L, 1);
}

} // namespace

int LoadTextChunk(lua_State* L, lua_Reader reader, void* data, const char* name)
{
    TextOnlyReader text{reader, data};
    const int status = lua_load(L, &ReadTextOnly, &text, name);
    if (!text.refused)
        return status;
    lua_pop(L, 1);
    return RefuseBinary(L, name);
}

int LoadTextBuffer(lua_State* L, const char* bytes, size_t size, const char* name)
{
    // All the bytes are at hand: the first is looked at here, with no reader in between.
    if (size > 0 && bytes[0] == LUA_SIGNATURE[0])
        return RefuseBinary(L, name);
    return luaL_loadbuffer(L, bytes, size, name);
}

void InstallFileLoaders(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Replace(L, "dofile", &DoFile);
    Replace(L, "loadfile", &LoadFile);
    Replace(L, "load", &Load);
    Replace(L, "loadstring", &LoadString);
    lua_pop(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &SearchLuaFile);
        lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 2);
    lua_getglobal(L, "io");
    Replace(L, "open", &IoOpen);
    Replace(L, "lines", &IoLines);
    Replace(L, "input", &IoInput);
    Replace(L, "output", &IoOutput);
    lua_pop(L, 1);
}

} // namespace kx::lua
