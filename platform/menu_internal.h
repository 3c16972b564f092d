// What the window code asks of the menus.
#pragma once

#include "platform/types.h"

class QWidget;

namespace platform::detail {

struct WindowObject;

// Gives a top-level window its menu bar (shown once it has a menu), which
// remembers what had the keys each time it takes them.
void CreateMenuBar(WindowObject& window);
// Shows the window's menu on its menu bar.
void RebuildMenuBar(WindowObject& window);
// Takes every menu off a window that goes.
void DetachMenus(Window window);
// Drops every menu.
void ResetMenus();
// The bar of the top-level window holding `widget`, when it has the keys
// and none of its menus is open, gives them back to what had them before
// it took them (the window itself when that is gone), which ends its
// keyboard mode. Called once a menu of the bar has closed, however it
// closed, and when the user clicks into the window.
void ReturnKeysFromMenuBar(QWidget* widget);

}  // namespace platform::detail
