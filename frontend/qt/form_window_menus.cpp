// The form window's menu bar and its menus: an action per entry, made when its menu first
// opens, kept in step with the entries loaded and unloaded at run time.
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <algorithm>
#include <functional>

#include "frontend/qt/form_window.h"
#include "frontend/qt/menu_shortcuts.h"
#include "frontend/qt/qt_convert.h"

namespace frontend::qt {

using platform::ui::Control;
using platform::ui::MenuControl;

QAction* FormWindow::builtAction(const MenuControl& menu) const {
  auto it = actions_.find(&menu);
  return it == actions_.end() ? nullptr : it->second.data();
}

QAction* FormWindow::actionFor(const MenuControl& menu) {
  if (pendingEntry(menu))
    if (auto* parent = dynamic_cast<const MenuControl*>(menu.container())) {
      actionFor(*parent);
      fillPending(*parent);
    }
  fillPending(menu);
  return builtAction(menu);
}

void FormWindow::applyMenu(MenuControl& m, QAction* a) {
  a->setText(qs(m.caption()));
  a->setEnabled(m.getProperty("Enabled").toBool());
  a->setVisible(m.getProperty("Visible").toBool());
  bool checked = m.getProperty("Checked").toBool();
  if (!a->menu()) {
    a->setCheckable(checked || a->isCheckable() || wereChecked_.count(&m));
    a->setChecked(checked);
    a->setShortcut(shortcutFromModel(m.getProperty("Shortcut").toString()));
  }
}

QAction* FormWindow::makeMenuAction(MenuControl& m, QWidget* parent) {
  QAction* a = nullptr;
  if (m.isSeparator()) {
    a = new QAction(parent);
    a->setSeparator(true);
    a->setVisible(m.getProperty("Visible").toBool());
    menuObjects_.push_back(a);
    actions_[&m] = a;
    return a;
  }
  if (!m.entries().empty()) {
    auto* sub = new QMenu(parent);
    menuObjects_.push_back(sub);
    a = sub->menuAction();
    actions_[&m] = a;
    if (hasShortcut(m))
      fillMenu(sub, m);  // a shortcut works only through its action
    else
      waitForOpening(m);
    // Opening a menu raises its Click: handlers bring their entries up to date first.
    QObject::connect(sub, &QMenu::aboutToShow, this, [this, mp = &m] {
      if (detached_) return;
      fillPending(*mp);
      runGuarded(&form_, mp->qualifiedName() + "_Click", [this, mp] { form_.userClick(*mp); });
    });
  } else {
    a = new QAction(parent);
    menuObjects_.push_back(a);
    actions_[&m] = a;
    QObject::connect(a, &QAction::triggered, this, [this, mp = &m] {
      if (detached_) return;
      runGuarded(&form_, mp->qualifiedName() + "_Click", [this, mp] { form_.userClick(*mp); });
    });
  }
  applyMenu(m, a);
  wereChecked_.erase(&m);
  return a;
}

void FormWindow::fillMenu(QMenu* menu, const MenuControl& parent) {
  for (MenuControl* e : menuEntries(parent)) menu->addAction(makeMenuAction(*e, menu));
}

void FormWindow::waitForOpening(const MenuControl& m) {
  unfilled_.insert(&m);
  std::function<void(const MenuControl&)> note = [&](const MenuControl& e) {
    for (MenuControl* c : e.entries()) {
      if (c->getProperty("Checked").toBool()) wereChecked_.insert(c);
      note(*c);
    }
  };
  note(m);
}

void FormWindow::fillPending(const MenuControl& m) {
  if (!unfilled_.erase(&m)) return;
  if (QAction* a = builtAction(m); a && a->menu()) fillMenu(a->menu(), m);
}

bool FormWindow::pendingEntry(const MenuControl& m) const {
  if (builtAction(m)) return false;
  for (auto* p = dynamic_cast<const MenuControl*>(m.container()); p;
       p = dynamic_cast<const MenuControl*>(p->container()))
    if (builtAction(*p)) return unfilled_.count(p) > 0;
  return false;
}

void FormWindow::rebuildMenus() {
  if (detached_ || !menuBar_) return;
  menuBar_->clear();
  for (QPointer<QObject>& o : menuObjects_)
    if (o) disposeObject(o.data());
  menuObjects_.clear();
  actions_.clear();
  unfilled_.clear();
  for (MenuControl* m : menuEntries(form_)) menuBar_->addAction(makeMenuAction(*m, menuBar_));
  updateMenuBar();
}

QWidget* FormWindow::menuHost(const MenuControl& m) const {
  Control* parent = m.container();
  if (parent == &form_) return menuBar_;
  auto* pm = dynamic_cast<MenuControl*>(parent);
  QAction* pa = pm ? builtAction(*pm) : nullptr;
  return pa ? pa->menu() : nullptr;
}

// Entries loaded at run time (a list of recent files, say) join their menu in place, also
// while that menu is about to open; the rest of the menus stays as it is.
void FormWindow::menuEntryAdded(MenuControl& m) {
  if (!menuBar_ || pendingEntry(m)) return;  // it joins when its menu is filled
  QWidget* host = menuHost(m);
  if (!host) {
    rebuildMenus();  // the parent had no entries yet and becomes a submenu
    return;
  }
  std::vector<MenuControl*> siblings = menuEntries(*m.container());
  QAction* before = nullptr;
  auto self = std::find(siblings.begin(), siblings.end(), &m);
  for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end() && !before; ++it)
    before = builtAction(**it);
  host->insertAction(before, makeMenuAction(m, host));
  if (host == menuBar_) updateMenuBar();
}

void FormWindow::menuEntryRemoved(MenuControl& m) {
  wereChecked_.erase(&m);
  QAction* a = builtAction(m);
  if (!a) return;
  if (QWidget* host = menuHost(m)) host->removeAction(a);
  std::function<void(MenuControl&)> forget = [&](MenuControl& e) {
    actions_.erase(&e);
    unfilled_.erase(&e);
    for (MenuControl* c : e.entries()) forget(*c);
  };
  forget(m);
  disposeObject(a->menu() ? static_cast<QObject*>(a->menu()) : a);
  if (m.container() == &form_) updateMenuBar();
}

void FormWindow::updateMenuBar() {
  if (!menuBar_) return;
  // A form whose top-level menus are all hidden (popup menus only) shows no empty bar.
  bool any = false;
  for (MenuControl* m : menuEntries(form_)) any = any || m->getProperty("Visible").toBool();
  if (any == !menuBar_->isHidden()) return;
  menuBar_->setVisible(any);
  syncGeometry();
}

int FormWindow::menuBarHeight() const {
  if (!menuBar_ || menuBar_->isHidden()) return 0;
  // Constant, whether or not entries are visible, as the model's frame height is.
  return std::max(menuBar_->sizeHint().height(), QFontMetrics(menuBar_->font()).height() + 6);
}

}  // namespace frontend::qt
