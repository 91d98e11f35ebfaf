#pragma once
// Menu shortcuts: the key a design writes for an entry, and where one is needed. Internal to
// the front end.
#include <QKeySequence>
#include <string>

#include "platform/ui/controls.h"

namespace frontend::qt {

// Menu shortcuts as the designs write them: "^S" Ctrl+S, "+{F5}" Shift+F5, "%X" Alt+X.
QKeySequence shortcutFromModel(const std::string& s);
// Whether `m` or an entry beneath it has a shortcut.
bool hasShortcut(const platform::ui::MenuControl& m);

}  // namespace frontend::qt
