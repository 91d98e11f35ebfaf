#include "frontend/qt/menu_order.h"

#include <algorithm>

namespace frontend::qt {

using platform::com::equalsNoCase;
using platform::ui::Control;
using platform::ui::MenuControl;

std::vector<MenuControl*> menuOrder(const std::vector<MenuControl*>& entries) {
  std::vector<MenuControl*> out;
  out.reserve(entries.size());
  for (MenuControl* e : entries) {
    if (std::find(out.begin(), out.end(), e) != out.end()) continue;
    if (e->index() < 0) {
      out.push_back(e);
      continue;
    }
    std::vector<MenuControl*> group;
    for (MenuControl* g : entries)
      if (g->index() >= 0 && equalsNoCase(g->name(), e->name())) group.push_back(g);
    std::sort(group.begin(), group.end(),
              [](MenuControl* a, MenuControl* b) { return a->index() < b->index(); });
    out.insert(out.end(), group.begin(), group.end());
  }
  return out;
}

std::vector<MenuControl*> menuEntries(const Control& parent) {
  std::vector<MenuControl*> entries;
  for (Control* c : parent.children())
    if (auto* m = dynamic_cast<MenuControl*>(c)) entries.push_back(m);
  return menuOrder(entries);
}

}  // namespace frontend::qt
