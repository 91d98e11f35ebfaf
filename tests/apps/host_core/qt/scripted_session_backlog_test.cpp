// A scripted session mirrors its windows in the toolkit for screenshots, but nothing runs the
// toolkit's own loop: what the windows posted (repaints asked for, deferred work) piled up
// with every change, and the trend window's plot, never drawn, kept every sample; a long
// session grew without bound (32 windows: 4.6 to 161 MB over 6,000 status reads). The front
// end works the posted events off as the manual clock advances, and the plot lets go of what
// has left its span as samples come. Counted here, after stretches of the session of two
// lengths: the toolkit events still waiting and the samples a plot holds, neither of which
// may grow with the session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <sstream>
#include <string>

#include "apps/host_core/script_runner.h"
#include "apps/host_core/session_host.h"
#include "frontend/qt/display_widgets.h"
#include "frontend/qt/front_end.h"
#include "frontend/qt/toolkit_messages.h"
#include "platform/com/ref.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/services.h"
#include "tests/support/temp_dir.h"
#include "tolvar/controls/register.h"
#include "tolvar/sim/host_session.h"
#include "velumor/host_binding/velumor_always_view.h"
#include "velumor/host_binding/view_classes.h"
#include "velumor/shared/vexaonoff.h"

namespace {

using platform::com::makeObject;
using platform::com::Ptr;
using platform::com::Unknown;

// Counts every event the toolkit delivers while it is installed.
class EventCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent*) override {
    ++count;
    return false;
  }
  long count = 0;
};

template <class View>
std::function<Ptr<Unknown>()> maker() {
  return [] {
    Ptr<Unknown> v = makeObject<View>();
    return v;
  };
}

class ScriptedSessionBacklog : public ::testing::Test {
 protected:
  void SetUp() override {
    tolvar::controls::registerHostControls();
    velumor::shared::registerVexaOnOff();
    platform::ui::EventLoop::instance().useManualClock();
    platform::ui::EventLoop::instance().clearErrors();
    platform::ui::Services::installHeadless();
    platform::ui::Services::headless().reset();
    tolvar::sim::HostOptions o;
    o.deviceFile = VELUMOR_DEVICE_FILE;
    o.databaseFile = temp.path() / "data.sqlite";
    o.registryFile = temp.path() / "registry.json";
    session = std::make_unique<tolvar::sim::HostSession>(o);
    using namespace velumor::host_binding;
    session->registerBuiltinView("Test.Always", maker<VelumorAlwaysView>());
    session->registerBuiltinView("Test.Main", maker<VelumorMainViewClass>());
    session->registerBuiltinView("Test.Diag", maker<VelumorDiagViewClass>());
    session->registerBuiltinView("Test.Trend", maker<VelumorDisplayTrendClass>());
    session->registerBuiltinView("Test.Analog", maker<VelumorDisplayAnalogClass>());
    session->registerBuiltinView("Test.Bar", maker<VelumorDisplayBarClass>());
    session->registerBuiltinView("Test.Digital", maker<VelumorDisplayDigitalClass>());
    host = std::make_unique<host_core::SimulatedHost>(*session);
    // As velumor-host sets up a scripted session.
    frontend::qt::quietToolkitMessages();
    front.install(frontend::qt::FrontEnd::Mode::WindowsOnly);
    runner = std::make_unique<host_core::ScriptRunner>(*host, out);
    runner->setOutputDir(temp.path());
  }
  void TearDown() override {
    runner->closeAll();
    runner.reset();
    front.uninstall();
    QCoreApplication::processEvents();
    host.reset();
    session.reset();
    platform::ui::Services::headless().reset();
    platform::ui::EventLoop::instance().clearErrors();
  }

  void run(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) runner->runLine(line, ++lineNo);
  }
  // The toolkit's posted events left waiting: delivered, and counted, by working them off now
  // as the clock's advance does (nothing is painted, so the plot is not trimmed by drawing).
  long backlog() {
    EventCounter counter;
    qApp->installEventFilter(&counter);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->removeEventFilter(&counter);
    return counter.count;
  }

  testsupport::TempDir temp{"session_backlog"};
  std::unique_ptr<tolvar::sim::HostSession> session;
  std::unique_ptr<host_core::SimulatedHost> host;
  frontend::qt::FrontEnd front;
  std::ostringstream out;
  std::unique_ptr<host_core::ScriptRunner> runner;
  int lineNo = 0;
};

TEST_F(ScriptedSessionBacklog, WhatTheWindowsPostAndHoldDoesNotGrowWithTheSession) {
  run("open Test.Always always\nopen Test.Main main\nrun 50\nframe Connect\nrun 3000\n"
      "answer cancel\nopen Test.Diag diag\nopen Test.Trend trend\nopen Test.Analog analog\n"
      "open Test.Bar bar\nopen Test.Digital digital\nrun 1000\n");
  constexpr long kWindows = 7;
  ASSERT_EQ(runner->failures(), 0) << out.str();
  backlog();
  const auto widgets = QApplication::allWidgets().size();
  // Status reads that change what the diagnosis window shows, pages turned, values moving:
  // 0.4 simulated seconds a cycle.
  const std::string cycle =
      "tab main MainTab MainValuesKey\nscenario sensor-fault\nrun 200\n"
      "tab main MainTab MainDeviceInfoKey\nscenario normal\nrun 200\n";
  for (const int cycles : {50, 250}) {
    SCOPED_TRACE(std::to_string(cycles) + " cycles");
    for (int k = 0; k < cycles; ++k) run(cycle);
    // The trend window's curves hold what their span of 60 s shows (at most ten samples a
    // second) and the sample that holds at its left edge, however long the session ran (120 s
    // after the second stretch).
    size_t plots = 0;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* plot = dynamic_cast<frontend::qt::PlotterWidget*>(w)) {
        ++plots;
        for (const auto& curve : plot->curves())
          EXPECT_LE(curve.points.size(), 602u) << curve.caption.toStdString();
      }
    EXPECT_EQ(plots, 1u);
    // What the windows posted since the work was last done, at most a second of the clock
    // ago (two or three cycles, some thirty events a window); without the work done as the
    // clock advances, some sixty a cycle: 3,000 after the first stretch, 15,000 after the second.
    EXPECT_LE(backlog(), 40 * kWindows);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  }
  EXPECT_EQ(runner->failures(), 0) << out.str();
}

}  // namespace
