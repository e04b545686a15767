/*
 * Builds the kx.graphics script namespace in one pass: constants first, then each class through
 * its declarer, and the finished tree is handed to the Lua state between BeginDeclaration and
 * EndDeclaration.
 */
#include "bindings/graphics/GraphicsBinder.h"

#include "graphics/device/BlendModes.h"
#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

void BindGraphics(lua::CLua& lua)
{
    using kxbind::i::DeclareConstant;
    lua.BeginDeclaration();
    // This local shares its name with the C++ namespace, but lookup before :: ignores variables,
    // so kx::graphics::BlendNormal below still means the engine's constant.
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    NamespaceDeclaration* graphics = kxbind::CHost::CreateNamespaceDeclaration("graphics");
    // The renderer's class comes before the namespace of the same name, whose classes then land in its table.
    graphics->AddConstant(DeclareConstant("BlendNormal", kx::graphics::BlendNormal))
        .AddConstant(DeclareConstant("BlendAdditive", kx::graphics::BlendAdditive));
    DeclareColor(*graphics);
    DeclareFont(*graphics);
    DeclareRenderer(*graphics);
    DeclareResolutionList(*graphics);
    DeclareResolution(*graphics);
    DeclareSurface(*graphics);
    DeclareUVRect(*graphics);
    DeclareTexture(*graphics);
    DeclareParticleSystem(*graphics);
    DeclareFlash(*graphics);
    DeclareImage(*graphics);
    DeclareVideoPlayer(*graphics);
    DeclareOpaqueVideo(*graphics);
    DeclareTranslucentVideo(*graphics);
    // The filled graphics namespace goes under kx, so registering kx alone publishes both.
    kx->AddNamespace(graphics);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
