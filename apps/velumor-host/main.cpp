// velumor-host: the stand-in host. It loads the component's views for a simulated RQ4400,
// either in real windows or, with --script, in a headless scripted session.
//
// A start is a sequence of steps, each below: the options, the environment, the session, and
// then either the script or the front end, the views and the event loop.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/host_core/command_line.h"
#include "apps/host_core/runtime_folder.h"
#include "apps/host_core/script_runner.h"
#include "apps/host_core/session_host.h"
#include "platform/res/language.h"
#include "platform/res/resource_module.h"
#include "platform/ui/event_loop.h"
#include "tolvar/controls/generic_view.h"
#include "tolvar/controls/register.h"
#include "tolvar/sim/frame_operations.h"
#include "tolvar/sim/host_session.h"

#ifdef VELUMOR_WITH_QT
#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include "apps/velumor-host/end_on_signal.h"
#include "apps/velumor-host/environment.h"
#include "apps/velumor-host/last_window.h"
#include "frontend/qt/front_end.h"
#include "frontend/qt/host_dialogs.h"
#include "frontend/qt/toolkit_messages.h"
#include "frontend/qt/toolkit_translations.h"
#endif

namespace {

struct Options {
  std::string script;
  std::string lang;
  std::string registry;
  std::string device;
  std::string db;
  std::string out = ".";
  std::string address = "0";
  bool offscreen = false;
  int quitAfterMs = 0;
  std::vector<std::string> views;

  bool scripted() const { return !script.empty(); }
};

constexpr char kUsage[] =
    "usage: velumor-host [--script FILE] [--view PROGID]... [--lang de|en] [--registry FILE]\n"
    "                    [--device FILE] [--db FILE] [--address N] [--out DIR] [--offscreen]\n"
    "                    [--quit-after MS]\n"
    "Without --script it opens the main view (with the supervision view loaded) in windows;\n"
    "--quit-after ends such a session after MS milliseconds as if the user had quit.\n";

// Step 1, the options: reads and checks the command line and hands the language and the
// registry on through the environment, where the component reads them. 0 to go on, else the
// status to end with.
int readOptions(int argc, char** argv, Options& o) {
  host_core::CommandLine cl("velumor-host", kUsage);
  cl.text("--script", o.script)
      .text("--lang", o.lang)
      .text("--registry", o.registry)
      .text("--device", o.device)
      .text("--db", o.db)
      .text("--out", o.out)
      .text("--address", o.address)
      .flag("--offscreen", o.offscreen)
      .number("--quit-after", o.quitAfterMs, 1, 86400000)
      .texts("--view", o.views);
  if (!cl.parseOrExit(argc, argv)) return 2;
  if (!o.lang.empty() && o.lang != "de" && o.lang != "en") {
    std::cerr << "velumor-host: --lang \"" << o.lang
              << "\" is not a language of the host; it takes de (German), en (English)\n";
    return 2;
  }
  // Checked as "Set address / name" checks it: an address the device forbids would end in the
  // data set and make it unloadable.
  const tolvar::Result<std::string> address = tolvar::sim::checkedAddress(o.address);
  if (!address) {
    std::cerr << "velumor-host: --address " << address.text() << "\n";
    return 2;
  }
  o.address = address.value();
  if (!o.lang.empty()) {
    setenv("VELUMOR_LANG", o.lang.c_str(), 1);
    platform::res::userLanguageChanged();
  }
  if (!o.registry.empty()) setenv("VELUMOR_REGISTRY", o.registry.c_str(), 1);
  return 0;
}

// Step 2, the environment: where the toolkit would abort with advice to reinstall it (no
// display, a platform it lacks, no runtime folder), say what helps instead. 0 to go on.
int prepareEnvironment([[maybe_unused]] const Options& opt) {
#ifdef VELUMOR_WITH_QT
  if (opt.offscreen || opt.scripted()) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (std::string problem; !velumor_host::platformExists(problem)) {
    std::cerr << "velumor-host: " << problem << "\n";
    return 2;
  }
  if (!velumor_host::hasDisplay()) {
    std::cerr << "velumor-host: no display: use --offscreen or --script\n";
    return 2;
  }
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    std::string problem;
    const std::string dir = host_core::privateRuntimeFolder(problem);
    if (dir.empty()) {
      std::cerr << "velumor-host: " << problem << "\n";
      return 2;
    }
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
#endif
  return 0;
}

// The toolkit for the whole run, quiet and in the session's language; nothing without Qt.
class Toolkit {
 public:
#ifdef VELUMOR_WITH_QT
  Toolkit(int& argc, char** argv) : app_(quieted(argc), argv) {
    // The toolkit sets the C library's locale from LANG; numbers in this process are read and
    // written with a decimal point in every language.
    std::setlocale(LC_NUMERIC, "C");
    // Standard buttons and dialogs speak the session's language.
    texts_ = frontend::qt::installToolkitTranslation(platform::res::userDefaultLangId());
  }

 private:
  // The toolkit's own warnings are no part of a session's output, from its first one on.
  static int& quieted(int& argc) {
    frontend::qt::quietToolkitMessages();
    return argc;
  }

  QApplication app_;
  std::unique_ptr<QTranslator> texts_;
#else
  Toolkit(int&, char**) {}
#endif
};

// Step 3, the session: the simulated device, its database and the host's own views.
std::unique_ptr<tolvar::sim::HostSession> openSession(const Options& opt) {
  tolvar::controls::registerHostControls();
  tolvar::sim::HostOptions ho;
  ho.deviceFile = opt.device;
  ho.databaseFile = opt.db;
  ho.registryFile = opt.registry;
  ho.address = opt.address;
  auto opened = tolvar::sim::HostSession::open(ho);
  if (!opened) {
    std::cerr << "velumor-host: " << opened.text() << "\n";
    return nullptr;
  }
  std::unique_ptr<tolvar::sim::HostSession> session = std::move(opened).value();
  tolvar::sim::HostSession* s = session.get();
  s->registerBuiltinView("GenericView.GenericViewClass", [s] {
    auto* access = s->itemAccess();
    platform::com::Ptr<platform::com::Unknown> v =
        tolvar::controls::createGenericView([access] { return access->itemNames(); });
    return v;
  });
  return session;
}

// A scripted session: the script on a manual clock, its windows mirrored only for screenshots.
int runScript(const Options& opt, host_core::SimulatedHost& host) {
  platform::ui::EventLoop::instance().useManualClock();
  std::filesystem::create_directories(opt.out);
  host_core::ScriptRunner runner(host, std::cout);
  runner.setOutputDir(opt.out);
#ifdef VELUMOR_WITH_QT
  frontend::qt::FrontEnd front;
  front.install(frontend::qt::FrontEnd::Mode::WindowsOnly);
  runner.setScreenshot(frontend::qt::screenshotFunction());
#endif
  return runner.runFile(opt.script) == 0 ? 0 : 1;
}

#ifdef VELUMOR_WITH_QT
// Step 4, the front end: real windows on real time, the host's questions in real dialogs, the
// watch that ends the host once its last window has gone (made before the first view), and
// the end by Ctrl+C or SIGTERM, which closes the windows as the user would.
class WindowedFrontEnd {
 public:
  explicit WindowedFrontEnd(tolvar::sim::HostSession& session) {
    front_.install();
    front_.startRealTime();
    installDialogs(session);
  }
  void uninstall() { front_.uninstall(); }

 private:
  // A scripted session answers these from its queue instead.
  static void installDialogs(tolvar::sim::HostSession& session) {
    const bool german = platform::res::primaryLanguage(platform::res::userDefaultLangId()) ==
                        platform::res::primaryLanguage(platform::res::kLangGerman);
    session.setDataSetChooser([german](const tolvar::sim::DataSetQuestion& q) {
      return frontend::qt::chooseDataSet(q.forSave, q.existing, q.current, q.currentStored, q.database,
                                         german);
    });
    session.showMessages(std::cerr);
    session.setAddressProvider([german](const std::string& current) {
      return frontend::qt::askAddress(current, addressEntry, german);
    });
  }
  // The dialog asks the frame's own check, so that it takes exactly what the frame takes.
  static frontend::qt::AddressEntry addressEntry(const std::string& text) {
    switch (tolvar::sim::addressFault(text)) {
      case tolvar::sim::AddressFault::None:
        return frontend::qt::AddressEntry::Good;
      case tolvar::sim::AddressFault::Number:
        return frontend::qt::AddressEntry::BadNumber;
      case tolvar::sim::AddressFault::Tag:
        break;
    }
    return frontend::qt::AddressEntry::BadTag;
  }

  frontend::qt::FrontEnd front_;
  velumor_host::QuitOnLastWindow quitOnLastWindow_;
  velumor_host::EndOnSignal endOnSignal_{front_};
};

// Step 5, the views: those asked for, or the supervision and the main view. False, said, when
// none opened: there would be no window to end the session by.
bool openViews(const Options& opt, host_core::SimulatedHost& host) {
  std::vector<std::string> views = opt.views;
  if (views.empty()) views = {"Velumor.VelumorAlwaysView", "Velumor.VelumorMainViewClass"};
  size_t openCount = 0;
  for (const auto& progId : views) {
    if (auto view = host.openView(progId); !view)
      std::cerr << "velumor-host: cannot open " << progId << ": " << view.text() << "\n";
    else
      ++openCount;
  }
  if (openCount == 0) std::cerr << "velumor-host: no view could be opened\n";
  return openCount > 0;
}

// Step 6, the loop: until the last window has gone (or --quit-after); then the views still
// open go newest first, as a host closes them, while the windows can still ask the user (the
// save question, the fixed-current guard).
int runLoop(const Options& opt, tolvar::sim::HostSession& session, WindowedFrontEnd& front) {
  QApplication::setQuitOnLastWindowClosed(true);
  if (opt.quitAfterMs > 0) QTimer::singleShot(opt.quitAfterMs, qApp, &QApplication::quit);
  const int rc = QApplication::exec();
  session.endSession();
  front.uninstall();
  return rc;
}
#endif

// An interactive session: steps 4 to 6.
int runWindows([[maybe_unused]] const Options& opt, [[maybe_unused]] tolvar::sim::HostSession& session,
               [[maybe_unused]] host_core::SimulatedHost& host) {
#ifdef VELUMOR_WITH_QT
  WindowedFrontEnd front(session);
  if (!openViews(opt, host)) return 1;
  return runLoop(opt, session, front);
#else
  std::cerr << "velumor-host: built without Qt; use --script FILE\n";
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (const int rc = readOptions(argc, argv, opt)) return rc;
  if (const int rc = prepareEnvironment(opt)) return rc;
  Toolkit toolkit(argc, argv);
  try {
    const std::unique_ptr<tolvar::sim::HostSession> session = openSession(opt);
    if (!session) return 1;
    host_core::SimulatedHost host(*session);
    return opt.scripted() ? runScript(opt, host) : runWindows(opt, *session, host);
  } catch (const std::exception& e) {
    std::cerr << "velumor-host: " << e.what() << "\n";
    return 1;
  }
}
