#pragma once
// Ctrl+C (SIGINT) and SIGTERM end the interactive host as the user would: every window is
// closed as by its close box, newest first, each asking its questions (save the data set?
// leave the fixed current?); an answer that keeps a window keeps the host. A second signal
// ends the host at once, as the signal's default does.
//
// The handler only writes to a pipe; the event loop reads it, so the windows are closed from
// the loop and never from inside the handler.
#include <QObject>

class QSocketNotifier;
class QTimer;

namespace frontend::qt {
class FrontEnd;
}

namespace velumor_host {

class EndOnSignal : public QObject {
 public:
  // Installs the handlers; the windows are those of `front`, which must outlive this object.
  explicit EndOnSignal(frontend::qt::FrontEnd& front);
  // Puts the signals' default handling back.
  ~EndOnSignal() override;
  EndOnSignal(const EndOnSignal&) = delete;
  EndOnSignal& operator=(const EndOnSignal&) = delete;

 private:
  void signalled();
  // Closes the windows once no dialog waits for an answer: a question already asked is
  // answered first.
  void closeWindows();
  // Closes the newest window shown as its close box does; false when there was none or it
  // stayed (its questions were answered so).
  bool closeNewest();

  frontend::qt::FrontEnd& front_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retry_;
};

}  // namespace velumor_host
