#pragma once
// The order in which a menu shows its entries. Internal to the front end.
#include <vector>

#include "platform/ui/controls.h"

namespace frontend::qt {

// Menu entries in the order a menu shows them: the members of a control array together, by
// index, where the array's first member stands (members loaded at run time come last among
// their container's children in the model).
std::vector<platform::ui::MenuControl*> menuOrder(const std::vector<platform::ui::MenuControl*>& entries);
// The menus directly inside `parent` (a menu, or the form for the menu bar), in that order.
std::vector<platform::ui::MenuControl*> menuEntries(const platform::ui::Control& parent);

}  // namespace frontend::qt
