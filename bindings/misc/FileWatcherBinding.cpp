// kx.misc.CFileWatcher: watches files inside the game's folders (a path elsewhere is refused like a file
// that cannot be opened). The changed files reach scripts as a table of path strings.

#include "bindings/misc/MiscBinder.h"
#include "core/files/FileWatcher.h"
#include "core/text/TextConversion.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <string>
#include <vector>

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::ScriptPath;

struct PathList {
    std::vector<std::u16string> paths;
};

} // namespace kx::bindings

template <>
struct kxbind::i::Ret<kx::bindings::PathList> {
    static int Push(lua_State* L, CHost&, const kx::bindings::PathList& list)
    {
        lua_createtable(L, static_cast<int>(list.paths.size()), 0);
        int i = 0;
        for (const std::u16string& path : list.paths) {
            const std::string text = kx::misc::WideToUtf8Uncapped(path);
            lua_pushlstring(L, text.data(), text.size());
            lua_rawseti(L, -2, ++i);
        }
        return 1;
    }
};

namespace kx::bindings {

namespace {

using kx::misc::CFileWatcher;

bool WatchFile(CFileWatcher& watcher, ScriptPath<const std::u16string&> path, bool changed)
{
    return path && watcher.WatchFile(path.real, changed);
}

PathList ChangedFiles(const CFileWatcher& watcher) { return {watcher.GetChangedFiles()}; }

} // namespace

void DeclareFileWatcher(NamespaceDeclaration& scope)
{
    ClassDeclaration<CFileWatcher> cls("CFileWatcher");
    cls.Ctor<bool, unsigned>()
        .Function("WatchFile", &WatchFile)
        .Method("ClearWatches", &CFileWatcher::ClearWatches)
        .Method("IsFilesChanged", &CFileWatcher::IsFilesChanged)
        .Function("GetChangedFiles", &ChangedFiles)
        .Method("ResetChanges", &CFileWatcher::ResetChanges);
    scope.AddClass(cls);
}

} // namespace kx::bindings
