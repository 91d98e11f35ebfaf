// The form window's views: one per control, made when its container first shows and given
// back when the page that holds it is left, stacked in the model's z-order.
#include <QTimer>
#include <algorithm>
#include <utility>

#include "frontend/qt/form_window.h"

namespace frontend::qt {

using platform::ui::Control;
using platform::ui::ControlType;
using platform::ui::MenuControl;

QWidget* FormWindow::parentWidgetFor(const Control& control) const {
  const Control* container = control.container();
  if (container && container != &form_)
    if (QWidget* w = widgetFor(*container)) return w;
  return client_;
}

void FormWindow::addView(Control& control) {
  switch (control.type()) {
    case ControlType::Menu:
    case ControlType::ImageList:
      // Menus live in the menu bar; image lists only feed tab strips.
      control.addObserver(this);
      observed_.push_back(&control);
      return;
    default:
      break;
  }
  if (waitsForContainer(control)) {
    waiting_.push_back(&control);
    return;
  }
  createView(control);
}

void FormWindow::createView(Control& control) {
  std::unique_ptr<ControlView> view = makeView(*this, control);
  if (!view) return;
  view->setMade(nextMade());
  view->create(parentWidgetFor(control));
  views_[&control] = std::move(view);
}

bool FormWindow::waitsForContainer(const Control& control) const {
  for (const Control* c = control.container(); c && c != &form_; c = c->container())
    if (!c->getProperty("Visible").toBool()) return true;
  return false;
}

void FormWindow::containerShown() {
  if (detached_ || waiting_.empty()) return;
  // Containers come before what they hold, so one pass in order also makes the widgets of
  // frames nested in the page.
  std::vector<Control*> still;
  std::vector<const Control*> touched;
  for (Control* c : waiting_) {
    if (waitsForContainer(*c)) {
      still.push_back(c);
      continue;
    }
    createView(*c);
    if (std::find(touched.begin(), touched.end(), c->container()) == touched.end())
      touched.push_back(c->container());
  }
  waiting_ = std::move(still);
  for (const Control* k : touched) restack(k);
}

void FormWindow::containerHidden() {
  if (detached_ || releaseQueued_) return;
  releaseQueued_ = true;
  // Not at once: a handler that hides every page and then shows the selected one keeps that
  // page's widgets, and no widget goes while its own signal may be on the stack.
  QTimer::singleShot(0, this, [this] {
    releaseQueued_ = false;
    releaseHidden();
  });
}

bool FormWindow::finishInput() {
  // Only shown fields: the model takes no input from a hidden one.
  std::vector<const Control*> holding;
  for (const auto& [c, v] : views_)
    if (v->holdsInput() && c->effectivelyVisible()) holding.push_back(c);
  bool taken = true;
  for (const Control* c : holding) {
    if (detached_) return taken;  // a handler ended the window
    if (ControlView* v = viewFor(*c)) taken = v->finishInput() && taken;
  }
  return taken;
}

void FormWindow::releaseHidden() {
  if (detached_) return;
  // In a wait inside an input (a message box) the widget that called is still on the stack:
  // the pages left meanwhile give their widgets back once that input has ended.
  if (InputScope::active()) {
    InputScope::whenDone(this, [this] { containerHidden(); });
    return;
  }
  // The outermost hidden container of `c`, null when it is shown.
  auto page = [this](const Control& c) {
    const Control* hidden = nullptr;
    for (const Control* k = c.container(); k && k != &form_; k = k->container())
      if (!k->getProperty("Visible").toBool()) hidden = k;
    return hidden;
  };
  // A field that still holds an edit keeps its page (the model takes no input from a hidden
  // field, so the edit would be lost with its widget): it is there when the page shows again.
  std::vector<const Control*> kept;
  for (const auto& [c, v] : views_)
    if (v->holdsInput())
      if (const Control* p = page(*c)) kept.push_back(p);
  std::vector<std::pair<uint64_t, Control*>> gone;
  for (const auto& c : form_.controls()) {
    auto it = views_.find(c.get());
    if (it == views_.end()) continue;
    const Control* p = page(*c);
    if (p && std::find(kept.begin(), kept.end(), p) == kept.end())
      gone.emplace_back(it->second->made(), c.get());
  }
  if (gone.empty()) return;
  for (auto& [made, c] : gone) {
    auto it = views_.find(c);
    it->second->detach();
    views_.erase(it);
  }
  // Made again in the order they were made (containers before what they hold), before the
  // controls that waited already: what those wait for is among them or shown.
  std::sort(gone.begin(), gone.end());
  std::vector<Control*> waiting;
  waiting.reserve(gone.size() + waiting_.size());
  for (auto& [made, c] : gone) waiting.push_back(c);
  waiting.insert(waiting.end(), waiting_.begin(), waiting_.end());
  waiting_ = std::move(waiting);
}

void FormWindow::removeView(Control& control) {
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &control), waiting_.end());
  auto it = views_.find(&control);
  if (it == views_.end()) return;
  it->second->detach();
  if (InputScope::active()) it->second.release()->deleteLater();
  views_.erase(it);
}

void FormWindow::controlAdded(Control& control) {
  if (detached_) return;
  addView(control);
  if (auto* m = dynamic_cast<MenuControl*>(&control))
    menuEntryAdded(*m);
  else
    restack(control.container());
}

void FormWindow::controlRemoved(Control& control) {
  if (detached_) return;
  auto it = std::find(observed_.begin(), observed_.end(), &control);
  if (it != observed_.end()) {
    control.removeObserver(this);
    observed_.erase(it);
  }
  if (auto* m = dynamic_cast<MenuControl*>(&control)) {
    menuEntryRemoved(*m);
    return;
  }
  removeView(control);
}

void FormWindow::restack(const Control* container) {
  if (detached_ || !container) return;
  std::vector<ControlView*> siblings;
  for (Control* c : container->children())
    if (ControlView* v = viewFor(*c); v && v->widget()) siblings.push_back(v);
  std::stable_sort(siblings.begin(), siblings.end(), [](ControlView* a, ControlView* b) {
    if (a->graphical() != b->graphical()) return a->graphical();
    return a->control().zIndex() < b->control().zIndex();
  });
  for (ControlView* v : siblings) v->widget()->raise();
}

void FormWindow::refreshTabStrips() {
  for (auto& [c, v] : views_)
    if (c->type() == ControlType::TabStrip) v->controlChanged(const_cast<Control&>(*c), "ImageList");
}

}  // namespace frontend::qt
