/*
 * Fills the GUI widget factory with a creator for each of the quest's widget classes, so that a
 * widget can be made from its type name alone.
 */
#include "quest/QuestWidgets.h"

#include "gui/WidgetFactory.h"
#include "quest/AlphaImageWidget.h"
#include "quest/MiniGameWidget.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"

namespace qe {

void RegisterQuestWidgets()
{
    auto& factory = kx::gui::CWidgetFactory::Instance();
    // The key is the class's own TypeName, and each call of the creator allocates a new widget.
    factory.Register(CSceneWidget::TypeName, [] { return new CSceneWidget(); });
    factory.Register(CObjectsBoxWidget::TypeName, [] { return new CObjectsBoxWidget(); });
    factory.Register(CAlphaImageWidget::TypeName, [] { return new CAlphaImageWidget(); });
    factory.Register(kminigames::CMiniGameWidget::TypeName, [] { return new kminigames::CMiniGameWidget(); });
}

} // namespace qe
