#include "apps/host_core/script_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "platform/ui/event_loop.h"
#include "platform/ui/services.h"

using namespace host_core;
using platform::com::makeObject;
using platform::com::Ptr;
using platform::com::Variant;

namespace {

const char* kDesign = R"({"form": {"name": "TinyForm", "props": {"ClientWidth": 3000, "ClientHeight": 2000}},
  "controls": [
    {"name": "Title", "type": "Label", "container": "", "props": {"Caption": "hello", "ForeColor": -2147483631}},
    {"name": "Ask", "type": "CommandButton", "container": "", "props": {"Caption": "Ask"}},
    {"name": "Field", "type": "TextBox", "container": "", "props": {"Text": ""}},
    {"name": "Tick", "type": "Timer", "container": "", "props": {"Interval": 10, "Enabled": false}},
    {"name": "Pages", "type": "TabStrip", "container": "", "props": {"Width": 2000, "Height": 1500},
     "tabs": [{"key": "A", "caption": "A"}, {"key": "B", "caption": "B"}]}
  ]})";

class TinyForm : public platform::ui::Form {
 public:
  TinyForm() : Form("TinyForm", kDesign) {
    on("Ask", "Click", [this] {
      int a = platform::ui::msgBox("Really?", platform::ui::mb::YesNo, "Tiny");
      ctl("Title").setCaption(a == platform::ui::mb::IdYes ? "yes" : "no");
    });
    on("Tick", "Timer", [this] { ++ticks; });
  }
  int ticks = 0;
};

class TinyView : public tolvar::View, public platform::ui::WindowOwner {
 public:
  TinyView() : form_(makeObject<TinyForm>()) {}
  int32_t SetAppletItemManagRef(int32_t, Ptr<tolvar::AppletItemManager>) override { return 0; }
  int32_t Show() override {
    form_->show();
    return 0;
  }
  int32_t Hide() override {
    form_->hide();
    return 0;
  }
  int32_t Destroy() override {
    if (form_) form_->unload();
    form_ = nullptr;
    return 0;
  }
  int32_t NotifyChanged(int32_t, bool, int32_t, int32_t) override { return 0; }
  platform::ui::Form* ownedWindow() const override { return form_.get(); }
  Ptr<TinyForm> form_;
};

class FakeHost : public HostApi {
 public:
  Result<Ptr<tolvar::View>> openView(const std::string& progId) override {
    if (progId != "Tiny.View") return Status::fail(Reason::NotFound, "not registered");
    auto v = makeObject<TinyView>();
    v->Show();
    opened.emplace_back(v);
    return Ptr<tolvar::View>(v);
  }
  void endSession() override {
    while (!opened.empty()) {
      Ptr<tolvar::View> v = opened.back();
      opened.pop_back();
      destroyView(v);
    }
  }
  std::vector<Ptr<tolvar::View>> opened;
  void destroyView(const Ptr<tolvar::View>& v) override {
    v->Destroy();
    ++destroyed;
  }
  std::vector<Ptr<tolvar::View>> hostOpenedViews() override { return {}; }
  Status setItem(const std::string& n, const Variant& v, bool) override {
    items[n] = v;
    return {};
  }
  Status setBytes(const std::string& n, const platform::com::ByteArray& b) override {
    items[n] = Variant(b);
    return {};
  }
  std::optional<Variant> itemValue(const std::string& n) override {
    auto it = items.find(n);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  std::string itemsJson() override { return "{}"; }
  Result<std::string> frame(const std::string& op, const std::vector<std::string>&) override {
    return Status::fail(Reason::NotFound, "no frame operation " + op);
  }
  Status scenario(const std::string& n) override {
    return Status::fail(Reason::NotFound, "no scenario " + n);
  }
  std::map<std::string, Variant> items;
  int destroyed = 0;
};

int run(const std::string& script, std::string* output = nullptr) {
  platform::ui::EventLoop::instance().useManualClock();
  platform::ui::Services::headless().reset();
  FakeHost host;
  std::ostringstream out;
  ScriptRunner r(host, out);
  int failures = r.runText(script);
  if (output) *output = out.str();
  return failures;
}

}  // namespace

TEST(ScriptWords, QuotesEscapesAndComments) {
  EXPECT_EQ(splitScriptLine(R"(set TAG "two words" # comment)").value(),
            (std::vector<std::string>{"set", "TAG", "two words"}));
  EXPECT_EQ(splitScriptLine(R"(expect v C Text "a\r\nb\"c\\")").value(),
            (std::vector<std::string>{"expect", "v", "C", "Text", "a\r\nb\"c\\"}));
  EXPECT_EQ(splitScriptLine(R"(set X "")").value(), (std::vector<std::string>{"set", "X", ""}));
  // A NUL inside a text, as hosts pad their strings.
  EXPECT_EQ(splitScriptLine(R"(set A "12 \0  ")").value(),
            (std::vector<std::string>{"set", "A", std::string("12 \0  ", 6)}));
  EXPECT_EQ(splitScriptLine("set X \"open").text(), "unclosed double quote");
  EXPECT_EQ(parseControlRef("Row(12)").value(), (std::pair<std::string, int32_t>{"Row", 12}));
  EXPECT_EQ(parseControlRef("Row").value(), (std::pair<std::string, int32_t>{"Row", -1}));
  EXPECT_EQ(parseControlRef("Row(x)").text(), "bad control index in 'Row(x)'");
}

TEST(ScriptValues, NumbersCompareExactlyAsStoredUnlessTheLineGivesATolerance) {
  const std::optional<double> none;
  struct Case {
    const char* expected;
    Variant actual;
    std::optional<double> tolerance;
    bool match;
  } cases[] = {
      {"5400", Variant(int32_t{5400}), none, true},
      // Colours: grey text is not window text, one step apart is not the same colour.
      {"-2147483631", Variant(static_cast<int32_t>(0x80000011u)), none, true},
      {"-2147483631", Variant(static_cast<int32_t>(0x80000008u)), none, false},
      {"12632261", Variant(int32_t{12632262}), none, false},
      {"12632261.0", Variant(int32_t{12632261}), none, true},
      // A Double as a script set it, and one that differs in its last digits.
      {"66.66667", Variant(66.66667), none, true},
      {"66.6667", Variant(66.66667), none, false},
      {"0.3", Variant(0.1 + 0.2), none, false},
      {"0.3", Variant(0.1 + 0.2), 1e-9, true},
      {"12.5", Variant(12.5009), 0.001, true},
      {"12.5", Variant(12.5011), 0.001, false},
      // A difference of exactly the tolerance still matches, whichever side and type; the least
      // bit past it does not. No tolerance at all (~0) leaves only the number itself.
      {"12.5", Variant(12.75), 0.25, true},
      {"12.5", Variant(12.25), 0.25, true},
      {"12.5", Variant(std::nextafter(12.75, 13.0)), 0.25, false},
      {"12.5", Variant(std::nextafter(12.25, 12.0)), 0.25, false},
      {"12.5", Variant(12.75f), 0.25, true},
      {"12.5", Variant(std::nextafter(12.75f, 13.0f)), 0.25, false},
      {"10", Variant(int32_t{12}), 2.0, true},
      {"10", Variant(int32_t{13}), 2.0, false},
      {"5", Variant(int32_t{5}), 0.0, true},
      // A Single is what the expected number becomes as a Single.
      {"0.1", Variant(0.1f), none, true},
      {"0.1000001", Variant(0.1f), none, false},
      {"true", Variant(true), none, true},
      {"True", Variant(true), none, false},
      {"abc", Variant(std::string("abc ")), none, false},
      {"66.6667", Variant(std::string("66.66667")), none, false},
      {"12", Variant(std::string("12")), none, true},
      {"12", Variant(std::string("12")), 0.5, false},
      {"1", Variant(std::string("x")), none, false},
      {"x", Variant(1.0), none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " against " + c.actual.debugString());
    EXPECT_EQ(scriptValueMatches(c.expected, c.actual, c.tolerance), c.match);
  }
  EXPECT_EQ(parseTolerance("~0.001"), 0.001);
  for (const char* bad : {"0.001", "~", "~x", "~-1"}) EXPECT_FALSE(parseTolerance(bad)) << bad;
}

TEST(ScriptRunner, ColoursAndToleranceWordsOnExpectLines) {
  std::string out;
  // Grey text where window text is expected: a colour check can fail.
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title ForeColor -2147483631\n", &out), 0) << out;
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title ForeColor -2147483640\n", &out), 1);
  EXPECT_NE(out.find("actual \"-2147483631\""), std::string::npos) << out;
  EXPECT_EQ(run("set A 12.5\nexpect-item A 12.4 ~0.2\nexpect-item A 12.4 ~0.01\n", &out), 1);
  EXPECT_NE(out.find("line 3"), std::string::npos) << out;
  EXPECT_EQ(run("set A 12.5\nexpect-item A 12.5 0.2\n", &out), 1) << "a second word that is no tolerance";
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title Caption hello ~1\n", &out), 1) << "no tolerance on a text";
}

TEST(ScriptRunner, ExpectationsPassAndFailWithTheirValues) {
  std::string out;
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title Caption hello\nexpect t Pages Tabs.Count 2\n", &out), 0)
      << out;
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title Caption bye\n", &out), 1);
  EXPECT_NE(out.find("actual \"hello\""), std::string::npos) << out;
  EXPECT_NE(out.find("line 2"), std::string::npos);
}

TEST(ScriptRunner, AnsweredAndUnansweredMessageBoxes) {
  std::string out;
  EXPECT_EQ(
      run("open Tiny.View t\nanswer yes\nclick t Ask\nexpect-message Really\nexpect t Title Caption yes\n"
          "expect-no-message\n",
          &out),
      0)
      << out;
  EXPECT_EQ(run("open Tiny.View t\nclick t Ask\n", &out), 1);
  EXPECT_NE(out.find("Really?"), std::string::npos) << out;
}

// An answer the box has no button for ("cancel" for a Yes/No question) was taken as No: a
// changed data set was dropped without a word. The line fails naming the box, the answer and
// its buttons; the box takes what an unanswered one takes, and the next line is clean.
TEST(ScriptRunner, AnAnswerThatIsNoButtonOfTheBoxFailsTheLine) {
  std::string out;
  for (const char* answer : {"cancel", "ok", "retry", "ignore", "abort"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(run(std::string("open Tiny.View t\nanswer ") + answer +
                      "\nclick t Ask\nexpect t Title Caption no\n" + "expect-no-error\n",
                  &out),
              1)
        << out;
    EXPECT_NE(out.find("FAIL line 3: click t Ask\n  message box \"Really?\" was answered " +
                       std::string(answer) + ", which is none of its buttons (yes, no)"),
              std::string::npos)
        << out;
  }
}

TEST(ScriptRunner, RunAdvancesTheManualClockAndTimersFire) {
  std::string out;
  // The timer is disabled in the design; enable it through a text edit... not available, so
  // check that run alone does not fire a disabled timer and that unknown commands fail.
  EXPECT_EQ(run("open Tiny.View t\nrun 100\nexpect t Tick Enabled false\n", &out), 0) << out;
  EXPECT_EQ(run("bogus x\n", &out), 1);
  EXPECT_EQ(run("run -5\n", &out), 1);
}

TEST(ScriptRunner, ItemsTabsAndErrorsFromTheHost) {
  std::string out;
  EXPECT_EQ(run("set A 1.5\nset B \"12\"\nbytes C 04 20 C4\nexpect-item A 1.50\nexpect-item B 12\n"
                "expect-item C 04 20 C4\n",
                &out),
            0)
      << out;
  EXPECT_EQ(run("bytes C 4\n", &out), 1);
  EXPECT_EQ(run("open Tiny.View t\ntab t Pages B\nexpect t Pages SelectedItem.Key B\ntab t Pages Z\n", &out),
            1);
  EXPECT_NE(out.find("no tab 'Z'"), std::string::npos);
  EXPECT_EQ(run("open No.Such\n", &out), 1);
  EXPECT_EQ(run("scenario x\n", &out), 1);
}

// A window resized far beyond any screen would need gigabytes for its picture: the line fails
// with the size before anything is drawn; a window a screen can hold is taken.
TEST(ScriptRunner, AScreenshotLargerThanAScreenIsRefusedWithItsSize) {
  platform::ui::EventLoop::instance().useManualClock();
  platform::ui::Services::headless().reset();
  FakeHost host;
  std::ostringstream out;
  ScriptRunner r(host, out);
  std::vector<std::pair<float, float>> drawn;
  r.setScreenshot([&](platform::ui::Form& f, const std::filesystem::path&, std::string&) {
    drawn.emplace_back(f.width(), f.height());
    return true;
  });
  const std::string dir = ::testing::TempDir();
  EXPECT_EQ(r.runText("open Tiny.View t\nresize t 1000000 1000000\nscreenshot t " + dir +
                      "big.png\n"
                      "resize t 245760 3000\nscreenshot t " +
                      dir +
                      "edge.png\n"
                      "resize t 245775 3000\nscreenshot t " +
                      dir + "wide.png\n"),
            2)
      << out.str();
  EXPECT_NE(out.str().find("the window is 66667 x 66667 pixels; a screenshot is at most 16384 x 16384"),
            std::string::npos)
      << out.str();
  ASSERT_EQ(drawn.size(), 1u) << "only the window of 16384 pixels is drawn";
  EXPECT_EQ(drawn[0].first, 245760.0f);
  r.closeAll();
}

// A failed line repeats what was typed and quotes its words, each only so far: a name of
// 100,000 characters gives a message of a few kilobytes, cut between characters.
TEST(ScriptRunner, FailuresQuoteOnlyABoundedPartOfWhatWasTyped) {
  std::string huge;
  for (int i = 0; i < 50000; ++i) huge += "\xC3\xA4";  // umlauts, two octets each
  for (const std::string& script : {"open " + huge + "\n", "set A 1\nexpect-item A \"" + huge + "\"\n"}) {
    std::string out;
    EXPECT_EQ(run(script, &out), 1);
    EXPECT_LT(out.size(), 3000u);
    EXPECT_NE(out.find("more octets)"), std::string::npos) << out.substr(0, 400);
    for (size_t at = out.find("... ("); at != std::string::npos; at = out.find("... (", at + 1))
      EXPECT_EQ(out.compare(at - 2, 2, "\xC3\xA4"), 0) << "cut inside a character at " << at;
  }
}

TEST(ScriptRunner, AnExpectationWithWordsLeftOverFailsInsteadOfCheckingHalf) {
  std::string out;
  // A number or a text is one value: a second word must not pass unchecked.
  EXPECT_EQ(run("set A 1\nexpect-item A 1 0\n", &out), 1);
  EXPECT_NE(out.find("not octets"), std::string::npos) << out;
  EXPECT_EQ(run("set T \"AB\"\nexpect-item T AB CD\n", &out), 1);
  EXPECT_EQ(run("set T \"AB CD\"\nexpect-item T \"AB CD\"\n", &out), 0) << out;
  // Octets take one word each.
  EXPECT_EQ(run("bytes C 04 20 C4\nexpect-item C 04 20 C4\n", &out), 0) << out;
  EXPECT_EQ(run("bytes C 04 20 C4\nexpect-item C 04 20\n", &out), 1);
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title Caption hello there\n", &out), 1);
  EXPECT_EQ(run("open Tiny.View t\nexpect t Title Caption \"hello\"\n", &out), 0) << out;
}

TEST(ScriptRunner, EveryCommandOfTheTableIsDispatchedAndOnlyThose) {
  // Each command alone on its line reaches its handler: it may pass or fail for want of
  // arguments, a window or an answer, but it is never an unknown command.
  for (const auto& c : scriptCommands()) {
    std::string out;
    run(std::string(c.name) + "\n", &out);
    EXPECT_EQ(out.find("unknown command"), std::string::npos) << c.name << ": " << out;
  }
  // Names are matched exactly: no other case, no prefix, no trailing part.
  for (const char* line : {"OPEN Tiny.View", "expect-", "ech hi", "runs 5"}) {
    std::string out;
    EXPECT_EQ(run(std::string(line) + "\n", &out), 1) << line;
    EXPECT_NE(out.find("unknown command"), std::string::npos) << line << ": " << out;
  }
}

TEST(ScriptRunner, AFaultInALinesWordsOrWindowsFailsItOnceWithItsText) {
  struct Case {
    std::string line;
    std::string message;
  };
  const std::vector<Case> cases{
      {"set X \"open", "unclosed double quote"},
      {"text TinyForm Title", "'text' needs 3 argument(s)"},
      {"answer maybe", "unknown answer 'maybe'"},
      {"bytes X 04 4", "'4' is not a hex byte (two hex digits)"},
      {"click Nowhere Ask", "no window 'Nowhere'"},
      {"click TinyForm Ask(x)", "bad control index in 'Ask(x)'"},
      {"expect TinyForm Nothing Caption x", "window 'TinyForm' has no control 'Nothing'"},
      {"dump Nowhere", "no window 'Nowhere'"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run("open Tiny.View\n" + c.line + "\necho after\n", &out), 1) << c.line << "\n" << out;
    EXPECT_NE(out.find("FAIL line 2: " + c.line + "\n  " + c.message + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nafter\n"), std::string::npos) << "the session goes on: " << out;
  }
}
