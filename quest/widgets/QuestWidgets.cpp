#include "quest/widgets/QuestWidgets.h"

#include "core/StaticRegistration.h"
#include "gui/WidgetFactory.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "quest/widgets/MiniGameWidget.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/SceneWidget.h"

namespace qe {

void RegisterQuestWidgets()
{
    auto& factory = kx::gui::CWidgetFactory::Instance();
    factory.Register(CSceneWidget::TypeName, [] { return new CSceneWidget(); });
    factory.Register(CObjectsBoxWidget::TypeName, [] { return new CObjectsBoxWidget(); });
    factory.Register(CAlphaImageWidget::TypeName, [] { return new CAlphaImageWidget(); });
    factory.Register(kminigames::CMiniGameWidget::TypeName, [] { return new kminigames::CMiniGameWidget(); });
}

namespace {
// Before main: a layout naming one of them loads in the first window the program builds.
const kx::core::CStaticRegistration questWidgets(&RegisterQuestWidgets);
} // namespace

} // namespace qe
