#include "frontend/qt/input_scope.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <utility>
#include <vector>

#include "platform/ui/event_loop.h"

namespace frontend::qt {

namespace {
int gInputDepth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> gAfterInput;
}  // namespace

InputScope::InputScope() {
  ++gInputDepth;
}
InputScope::~InputScope() {
  if (--gInputDepth > 0 || gAfterInput.empty()) return;
  auto due = std::move(gAfterInput);
  gAfterInput.clear();
  for (auto& [context, f] : due)
    if (context) f();
}
bool InputScope::active() {
  return gInputDepth > 0;
}
void InputScope::whenDone(QObject* context, std::function<void()> f) {
  gAfterInput.emplace_back(context, std::move(f));
}

void disposeObject(QObject* o) {
  if (!o) return;
  if (auto* w = qobject_cast<QWidget*>(o)) w->hide();
  if (InputScope::active())
    o->deleteLater();
  else
    delete o;
}

void runGuarded(platform::ui::Form* form, const std::string& where, const std::function<void()>& f) {
  platform::com::Ptr<platform::ui::Form> keep(form);
  InputScope scope;
  std::string place = (form ? form->name() + "." : std::string()) + where;
  platform::ui::EventLoop::instance().runReported(place, f);
  try {
    platform::ui::EventLoop::instance().drainPosted();
  } catch (const std::exception& e) {
    platform::ui::EventLoop::instance().reportError(place, e.what());
  }
}
}  // namespace frontend::qt
