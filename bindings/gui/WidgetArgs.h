#pragma once
// What the widget classes' bindings share: the widget id type that constructors take.

#include "graphics/texture/Image.h"
#include "gui/BaseWidget.h"

namespace kx::bindings {

using Id = gui::CBaseWidget::Id;

} // namespace kx::bindings
