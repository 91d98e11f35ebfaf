#pragma once
// Calls into the model started from a widget: the scope that marks them, and what must wait
// until they have ended. Internal to the front end.
#include <QObject>
#include <functional>
#include <string>

#include "platform/ui/form.h"

namespace frontend::qt {

// Marks that a call into the model started from a widget is running. While one runs, the
// widgets and views that the call makes obsolete are hidden at once and deleted when
// control returns to Qt's event loop, never under the feet of the widget that called.
class InputScope {
 public:
  InputScope();
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
  static bool active();
  // Runs `f` once the outermost input has ended, unless `context` is gone by then.
  static void whenDone(QObject* context, std::function<void()> f);
};

// Hides a QObject's widget and deletes it: at once, or later while an input is running.
void disposeObject(QObject* o);

// Runs `f` as a user event of `form`: keeps the form alive meanwhile, reports an error that
// escapes instead of letting it into Qt, and delivers the work the call posted.
void runGuarded(platform::ui::Form* form, const std::string& where, const std::function<void()>& f);

}  // namespace frontend::qt
