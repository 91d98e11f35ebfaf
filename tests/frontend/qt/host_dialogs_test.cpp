// The interactive host's data-set and address dialogs: what they let the user accept.
#include "frontend/qt/host_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "qt_test_support.h"

namespace {

QPushButton* okButton(QDialog& d) {
  return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

TEST(DataSetDialog, SavingTakesATypedOrPickedNameButNoBlankOne) {
  frontend::qt::DataSetDialog d(true, {"default", "Linie 7"}, "default", true, "/data/sets.sqlite", false);
  auto* name = d.findChild<QLineEdit*>("dataSetName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "default");
  name->setText("   ");
  EXPECT_FALSE(okButton(d)->isEnabled());
  name->setText("  Skid 3  ");
  EXPECT_TRUE(okButton(d)->isEnabled());
  EXPECT_EQ(d.chosen(), "Skid 3");
  d.findChild<QListWidget*>("dataSets")->setCurrentRow(1);
  EXPECT_EQ(d.chosen(), "Linie 7") << "a picked set fills in the name";
  EXPECT_EQ(okButton(d)->text(), "&Save");
}

TEST(DataSetDialog, OpeningNeedsASetOfTheList) {
  frontend::qt::DataSetDialog empty(false, {}, "default", false, "/data/sets.sqlite", true);
  EXPECT_FALSE(okButton(empty)->isEnabled()) << "nothing to open";
  EXPECT_EQ(empty.findChild<QLineEdit*>(), nullptr) << "no new name when opening";
  EXPECT_EQ(empty.windowTitle(), QString::fromUtf8("Datensatz öffnen"));

  frontend::qt::DataSetDialog d(false, {"A", "B"}, "B", true, "/data/sets.sqlite", false);
  EXPECT_EQ(d.chosen(), "B") << "the current set is chosen at first";
  d.findChild<QListWidget*>("dataSets")->setCurrentRow(0);
  EXPECT_EQ(d.chosen(), "A");
  EXPECT_TRUE(okButton(d)->isEnabled());
}

// Answers each replace question the dialog asks while it accepts, with `answer`; returns how
// many it asked. The question is a modal box of the dialog's own, found once it stands.
int acceptAnswering(frontend::qt::DataSetDialog& d, QMessageBox::StandardButton answer) {
  int asked = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ++asked;
    box->button(answer)->click();
  });
  watch.start(10);
  d.accept();
  return asked;
}

// Saving over a stored set is asked first, unless it is the set the session opened or saved
// itself; before the session has one, even the proposed "default" is another's.
TEST(DataSetDialog, ReplacingAStoredSetIsAskedUnlessItIsTheSessionsOwn) {
  struct Case {
    const char* name;
    bool currentStored;
    QMessageBox::StandardButton answer;
    int questions;
    bool accepted;
  };
  const Case cases[] = {
      {"default", false, QMessageBox::No, 1, false},  // the session has not saved: "default" is another's
      {"default", false, QMessageBox::Yes, 1, true},
      {"DEFAULT", true, QMessageBox::No, 0, true},  // its own set, names without regard to case
      {"Linie 7", true, QMessageBox::No, 1, false},
      {"Linie 8", false, QMessageBox::No, 0, true},  // a new name replaces nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.currentStored ? " (own set default)" : " (nothing saved yet)"));
    frontend::qt::DataSetDialog d(true, {"default", "Linie 7"}, "default", c.currentStored,
                                  "/data/sets.sqlite", false);
    d.findChild<QLineEdit*>("dataSetName")->setText(c.name);
    EXPECT_EQ(acceptAnswering(d, c.answer), c.questions);
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
  }
}

TEST(DataSetDialog, NamesTheDatabaseWholeInItsTooltip) {
  const std::string path = "/home/user/" + std::string(200, 'x') + "/datasets.sqlite";
  frontend::qt::DataSetDialog d(false, {"A"}, "A", true, path, true);
  auto* label = d.findChild<QLabel*>("database");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().startsWith("Datenbank: /home/user/")) << label->text().toStdString();
  EXPECT_TRUE(label->text().endsWith("/datasets.sqlite")) << "the file's name is kept";
  EXPECT_LT(label->text().size(), static_cast<qsizetype>(path.size())) << "a long path is cut";
  EXPECT_EQ(label->toolTip().toStdString(), path);
}

TEST(AddressDialog, SaysWhichLimitTheEntryBreaks) {
  using frontend::qt::AddressEntry;
  const frontend::qt::AddressCheck check = [](const std::string& s) {
    if (s == "0" || s == "7") return AddressEntry::Good;
    if (s == "64" || s == "1E3") return AddressEntry::BadNumber;
    return AddressEntry::BadTag;
  };
  struct Case {
    bool german;
    const char* text;
    const char* why;  // empty: taken
  };
  for (const Case& c : {
           Case{false, "64", "A number is an address: a whole number from 0 to 63."},
           Case{false, "1E3", "A number is an address: a whole number from 0 to 63."},
           Case{false, "TAG-NAME-TOO-LONG", "neither an address from 0 to 63 nor a tag"},
           Case{false, " 7 ", ""},
           Case{true, "1E3", "Eine Zahl ist eine Adresse: eine ganze Zahl von 0 bis 63."},
           Case{true, "TAG-NAME-TOO-LONG", "weder eine Adresse von 0 bis 63 noch ein Name"},
       }) {
    SCOPED_TRACE(c.text);
    frontend::qt::AddressDialog d("0", check, c.german);
    auto* edit = d.findChild<QLineEdit*>("address");
    auto* problem = d.findChild<QLabel*>("problem");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(okButton(d)->isEnabled()) << "the current address is taken";
    EXPECT_TRUE(problem->isHidden());
    edit->setText(c.text);
    const bool taken = *c.why == 0;
    EXPECT_EQ(okButton(d)->isEnabled(), taken);
    EXPECT_EQ(problem->isHidden(), taken);
    if (taken) {
      EXPECT_EQ(d.entered(), "7") << "blanks around it go";
    } else {
      EXPECT_TRUE(problem->text().contains(QString::fromUtf8(c.why))) << problem->text().toStdString();
    }
  }
}

}  // namespace
