#include "quest/QuestWidgets.h"

#include "gui/WidgetFactory.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"

namespace qe {

void RegisterQuestWidgets()
{
    auto& factory = kx::gui::CWidgetFactory::Instance();
    factory.Register(CSceneWidget::TypeName, [] { return new CSceneWidget(); });
    factory.Register(CObjectsBoxWidget::TypeName, [] { return new CObjectsBoxWidget(); });
}

} // namespace qe
