// The widget effects in kx.gui: "CEffect" and the timed "CPositionChangeEffect" and "CColorChangeEffect", each
// with its counted pointer. An effect made by a script becomes the widget's once it is given to AddEffect.
#include "bindings/gui/FormTexts.h"
#include "bindings/gui/GuiBinder.h"
#include "core/time/GroupTimer.h"
#include "gui/BaseWidget.h"
#include "gui/effects/ColorChangeEffect.h"
#include "gui/effects/PositionChangeEffect.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using gui::CColorChangeEffect;
using gui::CEffect;
using gui::CPositionChangeEffect;

} // namespace

void DeclareEffects(NamespaceDeclaration& scope)
{
    using kxbind::i::DeclarePointerClass;
    kxbind::i::ClassDeclaration<CEffect> effect("CEffect");
    effect.Ctor<>()
        .Method("InitWidget", &CEffect::InitWidget)
        .Method("UpdateWidget", &CEffect::UpdateWidget)
        .Method("SetDead", &CEffect::SetDead)
        .Method("IsDead", &CEffect::IsDead);
    scope.AddClass(effect);
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<CEffect>>("CEffectPtrT"));

    kxbind::i::ClassDeclaration<CPositionChangeEffect> position("CPositionChangeEffect");
    position.Base<CEffect>()
        .Ctor<kxbind::i::PixelRange<const misc::Vector<float>&>, float, float, core::CGroupTimer*>()
        .Method("InitWidget", &CPositionChangeEffect::InitWidget)
        .Method("UpdateWidget", &CPositionChangeEffect::UpdateWidget);
    scope.AddClass(position);
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<CPositionChangeEffect>>("CPositionChangeEffectPtrT"));

    kxbind::i::ClassDeclaration<CColorChangeEffect> color("CColorChangeEffect");
    color.Base<CEffect>();
    // A packed 0xAARRGGBB number converts to the colour through its packed-word constructor.
    color.Ctor<const graphics::Color&, float, float, core::CGroupTimer*>()
        .Method("InitWidget", &CColorChangeEffect::InitWidget)
        .Method("UpdateWidget", &CColorChangeEffect::UpdateWidget);
    scope.AddClass(color);
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<CColorChangeEffect>>("CColorChangeEffectPtrT"));
}

} // namespace kx::bindings
