// Value classes that the widget suites build widgets from and that other areas' script interfaces declare
// (images in kx.graphics, insets in kx.gui). Each is declared here only while the game's binders leave it out,
// with just what the suites use: an image from a texture name, insets from four numbers.

#include "graphics/imagelib/Image.h"
#include "gui/Insets.h"
#include "script/Bind.h"
#include "tests/harness/TestLua.h"

#include <string_view>

namespace kxtest {

namespace {

kx::graphics::CImage* ImageOfTexture(const char* name) { return new kx::graphics::CImage(std::string_view(name)); }

} // namespace

void BindPendingClasses(kxbind::CHost& host)
{
    using kxbind::i::ClassKey;
    host.BeginDeclaration();
    if (!host.FindGenericClass(ClassKey<kx::graphics::CImage>())) {
        kxbind::i::NamespaceDeclaration* graphics = kxbind::CHost::CreateNamespaceDeclaration("graphics");
        kxbind::i::ClassDeclaration<kx::graphics::CImage> image("CImage");
        image.Factory<&ImageOfTexture>();
        graphics->AddClass(image);
        kxbind::i::NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
        kx->AddNamespace(graphics);
        host.RegisterNamespace(kx);
    }
    if (!host.FindGenericClass(ClassKey<kx::gui::Insets<float>>())) {
        kxbind::i::NamespaceDeclaration* gui = kxbind::CHost::CreateNamespaceDeclaration("gui");
        gui->AddClass(kxbind::i::DeclareInsetsClass<kx::gui::Insets<float>>("FloatInsets"));
        kxbind::i::NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
        kx->AddNamespace(gui);
        host.RegisterNamespace(kx);
    }
    host.EndDeclaration();
}

} // namespace kxtest
