// How a host field is named in the note that refuses an edit: as the user reads it on the page.
#include <gtest/gtest.h>

#include "platform/ui/event_loop.h"
#include "test_support.h"
#include "tests/support/fake_host.h"
#include "tolvar/applet/control_ids.h"
#include "tolvar/controls/host_control.h"
#include "tolvar/controls/register.h"

using namespace support;

using fakehost::deliver;
using platform::com::Ptr;
using platform::ui::Form;
namespace dispid = tolvar::dispid;

namespace {

// Fields and labels as a window's page sets them out: a label before its field on the row,
// in the same frame.
const char* kPage = R"({
  "form": {"name": "PageForm", "props": {"Caption": "Page"}},
  "controls": [
    {"name": "Handler", "type": "Tolvar4CtrlItemHandler", "progId": "Tolvar4CtrItemHandler.Tolvar4CtrlItemHandler", "container": ""},
    {"name": "Page", "type": "Frame", "container": "", "props": {"Left": 0, "Top": 0, "Width": 8000, "Height": 4000}},
    {"name": "TagLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 630, "Width": 1860, "Height": 195, "Caption": "&TAG-Nummer:"}},
    {"name": "FarLabel", "type": "Label", "container": "Page",
     "props": {"Left": 0, "Top": 630, "Width": 100, "Height": 195, "Caption": "Far:"}},
    {"name": "HiddenLabel", "type": "Label", "container": "Page",
     "props": {"Left": 1990, "Top": 630, "Width": 40, "Height": 195, "Caption": "Hidden:", "Visible": false}},
    {"name": "AboveLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 285, "Width": 1860, "Height": 195, "Caption": "Adresse:"}},
    {"name": "AfterLabel", "type": "Label", "container": "Page",
     "props": {"Left": 4200, "Top": 630, "Width": 600, "Height": 195, "Caption": "mA"}},
    {"name": "Tag", "type": "Tolvar4Text", "progId": "Tolvar4txt.Tolvar4Text", "container": "Page",
     "props": {"Left": 2040, "Top": 585, "Width": 2040, "Height": 285}},

    {"name": "ReachLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 1300, "Width": 1965, "Height": 195, "Caption": "Reaches in:"}},
    {"name": "Reach", "type": "Tolvar4Text", "progId": "Tolvar4txt.Tolvar4Text", "container": "Page",
     "props": {"Left": 2040, "Top": 1250, "Width": 2040, "Height": 285}},

    {"name": "BlankLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 2000, "Width": 1860, "Height": 195, "Caption": " : "}},
    {"name": "Lonely", "type": "Tolvar4Text", "progId": "Tolvar4txt.Tolvar4Text", "container": "Page",
     "props": {"Left": 2040, "Top": 1950, "Width": 2040, "Height": 285}},

    {"name": "OutsideLabel", "type": "Label", "container": "",
     "props": {"Left": 9000, "Top": 630, "Width": 900, "Height": 195, "Caption": "Draußen:"}},
    {"name": "OnForm", "type": "Tolvar4Text", "progId": "Tolvar4txt.Tolvar4Text", "container": "",
     "props": {"Left": 10000, "Top": 585, "Width": 2040, "Height": 285}},

    {"name": "Row", "type": "Tolvar4LabelTextUnit", "progId": "Tolvar4LblTextUnit.Tolvar4LabelTextUnit",
     "container": "Page", "props": {"Left": 2040, "Top": 2600, "Width": 4000, "Height": 285, "LabelText": "Dämpfung:"}},
    {"name": "RowLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 2650, "Width": 1860, "Height": 195, "Caption": "Beside the row:"}},
    {"name": "BareRow", "type": "Tolvar4LabelTextUnit", "progId": "Tolvar4LblTextUnit.Tolvar4LabelTextUnit",
     "container": "Page", "props": {"Left": 2040, "Top": 3300, "Width": 4000, "Height": 285}},
    {"name": "BareRowLabel", "type": "Label", "container": "Page",
     "props": {"Left": 120, "Top": 3350, "Width": 1860, "Height": 195, "Caption": "Max. Wert"}}
  ]
})";

class FieldName : public ::testing::Test {
 protected:
  void SetUp() override {
    tolvar::controls::registerHostControls();
    platform::ui::EventLoop::instance().clearErrors();
    host = fakehost::makeHost();
    host.fake->text("TAG", "FT-101");
    host.fake->number("DAMPING", 1.0).hi = 10;
    form = platform::com::makeObject<Form>("PageForm", kPage);
    form->ensureLoaded();
  }
  void TearDown() override {
    if (form->isLoaded()) form->unload();
    deliver();
    EXPECT_TRUE(platform::ui::EventLoop::instance().errors().empty());
  }
  platform::ui::UserControlImpl& ctl(std::string_view name) { return impl(*form, name); }

  fakehost::Host host;
  Ptr<Form> form;
};

TEST_F(FieldName, IsTheNearestVisibleLabelBeforeTheFieldOnItsRowInItsFrame) {
  struct Case {
    const char* field;
    const char* name;
    const char* why;
  } cases[] = {
      {"Tag", "TAG-Nummer", "the nearest label before it, without accelerator and colon"},
      {"Reach", "Reaches in", "a label may reach a little into the field's box"},
      {"Lonely", "", "a label with nothing but blanks and a colon names nothing"},
      {"OnForm", "Draußen", "a field on the window itself takes a label on the window"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tolvar::controls::pageLabelOf(form->ctl(c.field)), c.name) << c.field << ": " << c.why;
}

TEST(CaptionAsName, DropsAcceleratorsBlanksAndTheClosingColon) {
  struct Case {
    const char* caption;
    const char* name;
  } cases[] = {
      {"&TAG-Number:", "TAG-Number"},
      {"R&&D:", "R&D"},
      {"  Dichte : ", "Dichte"},
      {"Pulse / ", "Pulse /"},
      {"Max. Value", "Max. Value"},
      {"", ""},
      {":", ""},
      {"&", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tolvar::controls::captionAsName(c.caption), c.name) << c.caption;
}

// The edit hands the host the name to put in its refusal; a label-text-unit row is named by
// its own label, one without a label by the label beside it.
TEST_F(FieldName, AnEditGivesTheHostThePageName) {
  ctl("Tag").put(dispid::ItemName, Variant("TAG"));
  ctl("Tag").put(dispid::ItemMode, Variant(int16_t{0}));
  ctl("Row").put(dispid::ValueItemName, Variant("DAMPING"));
  ctl("Row").put(dispid::LtuItemMode, Variant(int16_t{0}));
  ctl("BareRow").put(dispid::ValueItemName, Variant("DAMPING"));
  ctl("BareRow").put(dispid::LtuItemMode, Variant(int16_t{0}));
  bindItems(*form, ctl("Handler"), host.aim);

  struct Case {
    const char* field;
    const char* typed;
    const char* name;
  } cases[] = {
      {"Tag", "FT-102", "TAG-Nummer"},
      {"Row", "11", "Dämpfung"},
      {"BareRow", "abc", "Max. Wert"},
  };
  for (const Case& c : cases) {
    host.fake->lastFieldName = "(none)";
    ctl(c.field).userInput("text", Variant(c.typed));
    EXPECT_EQ(host.fake->lastFieldName, c.name) << c.field;
  }
  EXPECT_EQ(host.fake->items["TAG"].text, "FT-102");
}

}  // namespace
