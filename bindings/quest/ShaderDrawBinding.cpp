// "CShaderDraw" in qe: the scripts' full-screen shader pass. "Init" sizes the targets at the renderer the scripts
// draw with.
#include "bindings/quest/QuestBinder.h"
#include "graphics/Renderer.h"
#include "quest/ShaderDraw.h"
#include "quest/scripts/QuestFunctions.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using qe::CShaderDraw;

void Init(CShaderDraw& pass) { pass.Init(qe::GetScriptRenderer()); }

} // namespace

void DeclareShaderDraw(NamespaceDeclaration& scope)
{
    ClassDeclaration<CShaderDraw> pass("CShaderDraw");
    pass.Ctor<>()
        .Function("Init", &Init)
        .Method("LoadShader", &CShaderDraw::LoadShader)
        .Method("SetShaderValue", &CShaderDraw::SetShaderValue)
        .Method("StartSurface", &CShaderDraw::StartSurface)
        .Method("FlushSurface", &CShaderDraw::FlushSurface)
        .Method("SetTargetShaderSurface", &CShaderDraw::SetTargetShaderSurface)
        .Method("IsShadersEnabled", &CShaderDraw::IsShadersEnabled);
    scope.AddClass(pass);
}

} // namespace kx::bindings
