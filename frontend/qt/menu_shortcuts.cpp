#include "frontend/qt/menu_shortcuts.h"

#include <QString>

#include "frontend/qt/qt_convert.h"

namespace frontend::qt {

using platform::com::equalsNoCase;
using platform::ui::MenuControl;

QKeySequence shortcutFromModel(const std::string& s) {
  if (s.empty()) return {};
  QString out;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '^')
      out += QStringLiteral("Ctrl+");
    else if (s[i] == '+')
      out += QStringLiteral("Shift+");
    else if (s[i] == '%')
      out += QStringLiteral("Alt+");
    else
      break;
  }
  std::string key = s.substr(i);
  if (key.size() > 2 && key.front() == '{' && key.back() == '}') key = key.substr(1, key.size() - 2);
  if (equalsNoCase(key, "DEL") || equalsNoCase(key, "DELETE")) key = "Del";
  if (equalsNoCase(key, "INSERT")) key = "Ins";
  if (equalsNoCase(key, "BKSP")) key = "Backspace";
  out += qs(key);
  return QKeySequence(out);
}

bool hasShortcut(const MenuControl& m) {
  if (!m.getProperty("Shortcut").toString().empty()) return true;
  for (MenuControl* e : m.entries())
    if (hasShortcut(*e)) return true;
  return false;
}

}  // namespace frontend::qt
