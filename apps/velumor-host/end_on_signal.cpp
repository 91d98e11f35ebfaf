#include "apps/velumor-host/end_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include "apps/velumor-host/last_window.h"
#include "frontend/qt/front_end.h"
#include "platform/ui/form.h"

namespace velumor_host {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
// How soon the end looks again while a dialog waits for the user.
constexpr int kRecheckMs = 200;
// More windows than a session ever has: a window that opened another as it closed cannot
// keep the end going round.
constexpr int kMostWindows = 100;

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

// Async-signal-safe only: the first signal wakes the loop, a second one takes the signal's
// default course (the process ends by it).
void onSignal(int sig) {
  const bool again = signalsSeen != 0;
  signalsSeen = 1;
  if (again || wakePipe[1] < 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = saved;
}

// A signal ignored when the host started (Ctrl+C for a job started in the background) stays
// ignored, as the shell meant it to be.
void handle(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

EndOnSignal::EndOnSignal(frontend::qt::FrontEnd& front) : front_(front), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, [this] { closeWindows(); });
  signalsSeen = 0;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return;  // the signals keep their default: the host ends at once, as it always could
  }
  notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { signalled(); });
  handle(onSignal);
}

EndOnSignal::~EndOnSignal() {
  handle(SIG_DFL);
  delete notifier_;
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void EndOnSignal::signalled() {
  char bytes[16];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
  closeWindows();
}

void EndOnSignal::closeWindows() {
  if (QApplication::activeModalWidget()) {
    retry_->start(kRecheckMs);
    return;
  }
  bool closed = false;
  for (int i = 0; i < kMostWindows && closeNewest(); ++i) closed = true;
  // With no window to close the watch on the last window hears of nothing: end here.
  if (!closed && !QuitOnLastWindow::anythingShown()) QCoreApplication::quit();
}

bool EndOnSignal::closeNewest() {
  auto shown = [](const platform::ui::Form* form) {
    const std::vector<platform::ui::Form*> forms = platform::ui::allForms();
    return std::find(forms.begin(), forms.end(), form) != forms.end() && form->isLoaded() &&
           form->getProperty("Visible").toBool();
  };
  platform::ui::Form* newest = nullptr;
  for (platform::ui::Form* form : platform::ui::allForms())
    if (shown(form)) newest = form;
  QWidget* window = newest ? front_.window(*newest) : nullptr;
  if (!window) return false;
  window->close();
  return !shown(newest);
}

}  // namespace velumor_host
