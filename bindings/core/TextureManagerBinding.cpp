// kx.core.CTextureManager: declared textures by name and back, and the surfaces' preloading and unloading.

#include "bindings/core/CoreBinder.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <string>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using kx::core::CTextureManager;
using kx::graphics::CTexture;

// The name lives in the texture's record; it reaches Lua as a copy, null (nil) for a texture of no record.
const char* GetItemId(const CTextureManager& manager, const CTexture& texture)
{
    static std::string name;
    const std::string_view id = manager.GetItemId(&texture);
    if (id.empty())
        return nullptr;
    name.assign(id);
    return name.c_str();
}

} // namespace

void DeclareTextureManager(NamespaceDeclaration& scope)
{
    ClassDeclaration<CTextureManager> cls("CTextureManager");
    cls.Function(
           "GetItem", +[](const CTextureManager& m, const char* n) { return n ? m.GetItem(n) : nullptr; })
        .Function(
            "GetItem", +[](CTextureManager& m, const char* n) { return n ? m.GetItem(n) : nullptr; })
        .Function("GetItemId", &GetItemId)
        .Function(
            "PreloadSurfacesByPrefix",
            +[](CTextureManager& m, kxbind::i::Text<char> p) { m.PreloadSurfacesByPrefix(p.data); })
        .Method("StopSurfacesPreloading", &CTextureManager::StopSurfacesPreloading)
        .Method("UnloadAllOnDemandSurfaces", &CTextureManager::UnloadAllOnDemandSurfaces);
    scope.AddClass(cls);
}

} // namespace kx::bindings
