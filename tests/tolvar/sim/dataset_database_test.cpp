// Data sets in the database: the round trip of every data-set item, and the failures that must
// lose nothing (a damaged file, a path that cannot be written, a database locked by another).
#include "tolvar/sim/dataset_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/ui/services.h"
#include "sim_test_support.h"
#include "tolvar/sim/item_store.h"

namespace simtest {
namespace {

using platform::com::ByteArray;
using tolvar::sim::DataSetDatabase;
using tolvar::sim::kStatusDatabase;

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataSetTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    platform::ui::Services::headless().reset();
  }
  void TearDown() override {
    SessionTest::TearDown();
    platform::ui::Services::headless().reset();
  }
  // Every data-set item with its value now.
  std::vector<std::pair<std::string, Variant>> dataSet() {
    std::vector<std::pair<std::string, Variant>> out;
    auto& store = session->store();
    for (int32_t i = 0; i < store.itemCount(); ++i)
      if (store.def(i).dataSet) out.emplace_back(store.name(i), store.value(i));
    return out;
  }
  void expectSameValues(const std::vector<std::pair<std::string, Variant>>& a,
                        const std::vector<std::pair<std::string, Variant>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].first, b[i].first);
      EXPECT_TRUE(a[i].second.identical(b[i].second))
          << a[i].first << ": " << a[i].second.debugString() << " vs " << b[i].second.debugString();
    }
  }
  // Gives many data-set items values other than their defaults, each one its item can hold.
  void editEverything() {
    auto& store = session->store();
    int n = 0;
    for (int32_t i = 0; i < store.itemCount(); ++i) {
      const auto& def = store.def(i);
      if (!def.dataSet) continue;
      ++n;
      using tolvar::dd::ValueType;
      switch (def.type) {
        case ValueType::String:
          store.set(i, Variant("Zähler " + std::to_string(n)));
          break;
        case ValueType::PackedAscii:
          store.set(i, Variant("TAG " + std::to_string(n)));
          break;
        case ValueType::Date:
          store.set(i, Variant(std::string("2031-12-0") + std::to_string(1 + n % 9)));
          break;
        case ValueType::Bytes:
          store.set(i, Variant(ByteArray{def.firstOctet,
                                         std::vector<uint8_t>(def.octets, static_cast<uint8_t>(n))}));
          break;
        case ValueType::Bool:
          store.set(i, Variant(n % 2 == 0));
          break;
        case ValueType::Enum: {
          const auto& entries = store.data().enumerationOf(def)->entries;
          store.set(i, Variant(static_cast<double>(entries[static_cast<size_t>(n) % entries.size()].value)));
          break;
        }
        default: {
          const double step = def.type == ValueType::Float || def.type == ValueType::Double ? 0.125 : 1.0;
          const double edited = store.value(i).toDouble() + step * n;
          store.set(i, Variant(def.maximum && edited > *def.maximum ? *def.maximum : edited));
        }
      }
    }
  }
  int32_t save() {
    int32_t st = -1;
    frame()->SaveToDatabase(0, st);
    return st;
  }
  int32_t load() {
    int32_t st = -1;
    frame()->LoadFromDatabase(0, st);
    return st;
  }
  Ptr<tolvar::HostFrame> frame() { return session->createFrame(); }
  void setDirtyByView() {
    const tolvar::Status written = session->itemAccess()->setItemFromText("DAMPING_VALUE", "9");
    ASSERT_TRUE(written.ok()) << written.text();
  }
};

TEST_F(DataSetTest, SaveAndLoadKeepEveryItemOfTheDataSet) {
  editEverything();
  setDirtyByView();
  const auto saved = dataSet();
  ASSERT_EQ(save(), 0) << (session->hostMessages().empty() ? "" : session->hostMessages().back());
  EXPECT_EQ(value("&&private&&Dirty"), 0.0) << "saved: nothing left to save";

  // Another session on the same database starts from the defaults and loads the set.
  session = std::make_unique<tolvar::sim::HostSession>(testOptions(dir));
  const auto defaults = dataSet();
  ASSERT_EQ(load(), 0);
  expectSameValues(dataSet(), saved);
  EXPECT_EQ(value("&&private&&CurrentSource"), 1.0);
  EXPECT_EQ(value("&&private&&Dirty"), 0.0);
  EXPECT_EQ(session->itemValue("&&private_PM&&FileName")->toString(), "default (datasets.sqlite)")
      << "the set first, then the database";

  // Saving again replaces the set; nothing of the old rows is left to find.
  session->store().set("DAMPING_VALUE", Variant(0.5));
  ASSERT_EQ(save(), 0);
  session->store().set("DAMPING_VALUE", Variant(7.0));
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(value("DAMPING_VALUE"), 0.5);
  (void)defaults;
}

TEST_F(DataSetTest, NamedSetsAreKeptApart) {
  struct Asked {
    bool forSave;
    std::string current;
    bool currentStored;
  };
  std::vector<Asked> asked;
  std::vector<std::string> answers{"default", "line 2", "LINE 2"};  // names match without regard to case
  session->setDataSetChooser([&](const tolvar::sim::DataSetQuestion& q) -> std::optional<std::string> {
    asked.push_back({q.forSave, q.current, q.currentStored});
    EXPECT_EQ(q.database, session->database().path().string());
    if (!q.forSave) {
      EXPECT_EQ(q.existing, (std::vector<std::string>{"default", "line 2"}));
    }
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  session->store().set("DAMPING_VALUE", Variant(2.0));
  ASSERT_EQ(save(), 0);
  session->store().set("DAMPING_VALUE", Variant(3.0));
  ASSERT_EQ(frame()->call("SaveAsToDatabase").toLong(), 0);
  EXPECT_EQ(session->currentDataSet(), "line 2");
  session->store().set("DAMPING_VALUE", Variant(4.0));
  ASSERT_EQ(frame()->call("OpenFromDatabase").toLong(), 0);
  EXPECT_EQ(value("DAMPING_VALUE"), 3.0);
  // The first save of the session asked for the name, proposing "default" as not yet its own;
  // each later question offers the current set as the session's own.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].forSave && asked[0].current == "default" && !asked[0].currentStored);
  EXPECT_TRUE(asked[1].forSave && asked[1].current == "default" && asked[1].currentStored);
  EXPECT_TRUE(!asked[2].forSave && asked[2].current == "line 2" && asked[2].currentStored);
  // Once the session has its set, a save goes there without a question.
  session->store().set("DAMPING_VALUE", Variant(5.0));
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(asked.size(), 3u);
  session->setDataSetChooser(
      [](const tolvar::sim::DataSetQuestion&) { return std::optional<std::string>(); });
  EXPECT_EQ(frame()->call("OpenFromDatabase").toLong(), tolvar::sim::kStatusCancelled);
  EXPECT_EQ(value("DAMPING_VALUE"), 5.0);
}

TEST_F(DataSetTest, ADamagedFileIsReportedAndLeftAsItWas) {
  const auto path = session->database().path();
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary);
    out << "this is no database, but a user's notes that must survive\n";
    for (int i = 0; i < 200; ++i) out << "line " << i << "\n";
  }
  const std::string before = fileBytes(path);
  setDirtyByView();
  const auto items = dataSet();
  EXPECT_EQ(save(), kStatusDatabase);
  auto messages = session->takeHostMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("damaged"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(path.string()), std::string::npos) << "names the file";
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(value("&&private&&Dirty"), -1.0) << "still unsaved";

  platform::ui::Services::headless().queueMessageAnswer(platform::ui::mb::IdNo);  // load over the changes
  EXPECT_EQ(load(), kStatusDatabase);
  messages = session->takeHostMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("damaged"), std::string::npos) << messages[0];
  expectSameValues(dataSet(), items);
  EXPECT_EQ(fileBytes(path), before);
}

TEST_F(DataSetTest, AnUnwritablePathIsReported) {
  std::ofstream(dir / "plainfile") << "x";
  auto options = testOptions(dir);
  options.databaseFile = dir / "plainfile" / "datasets.sqlite";  // its folder is a file
  session = std::make_unique<tolvar::sim::HostSession>(options);
  EXPECT_EQ(save(), kStatusDatabase);
  auto messages = session->takeHostMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("could not be saved"), std::string::npos) << messages[0];
  EXPECT_EQ(fileBytes(dir / "plainfile"), "x");
  EXPECT_EQ(load(), kStatusDatabase);
  EXPECT_EQ(session->takeHostMessages().size(), 1u);
}

TEST_F(DataSetTest, ALockedDatabaseRefusesAndLosesNothing) {
  session->store().set("DAMPING_VALUE", Variant(2.0));
  ASSERT_EQ(save(), 0);
  const auto path = session->database().path();

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  session->store().set("DAMPING_VALUE", Variant(3.0));
  EXPECT_EQ(save(), kStatusDatabase);
  auto messages = session->takeHostMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("locked"), std::string::npos) << messages[0];
  EXPECT_EQ(load(), kStatusDatabase);
  EXPECT_EQ(value("DAMPING_VALUE"), 3.0) << "a failed load changes nothing";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  ASSERT_EQ(load(), 0);
  EXPECT_EQ(value("DAMPING_VALUE"), 2.0) << "the set saved before the lock is whole";
}

TEST_F(DataSetTest, LoadingBeforeAnythingWasSavedSaysSo) {
  EXPECT_EQ(load(), kStatusDatabase);
  auto messages = session->takeHostMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("no data set"), std::string::npos) << messages[0];
  DataSetDatabase db(session->database().path());
  const auto names = db.list();
  ASSERT_TRUE(names.ok()) << names.text();
  EXPECT_TRUE(names.value().empty());
}

TEST_F(DataSetTest, ASetNameThatDoesNotExistIsReported) {
  ASSERT_EQ(save(), 0);
  DataSetDatabase db(session->database().path());
  const auto missing = db.load("nobody");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.reason(), tolvar::Reason::NotFound);
  EXPECT_NE(missing.text().find("The data set \"nobody\" could not be loaded from"), std::string::npos)
      << missing.text();
  EXPECT_NE(missing.text().find("no data set of that name"), std::string::npos) << missing.text();
  const auto items = db.load("DEFAULT");
  ASSERT_TRUE(items.ok()) << items.text();
  EXPECT_FALSE(items.value().empty());
}

// A save checks every entry as the load would and writes nothing the load would refuse: the
// set saved before stays as it was, and the message names the entry and why.
TEST_F(DataSetTest, ASaveTheLoadWouldRefuseWritesNothingAndNamesTheEntry) {
  session->store().set("DAMPING_VALUE", Variant(2.5));
  ASSERT_EQ(save(), 0);
  const std::string before = fileBytes(session->database().path());
  struct Case {
    const char* item;
    Variant value;
    const char* why;
  };
  const Case cases[] = {
      {"TAG", Variant("ft-101"), "holds lower-case letters"},
      {"MP_REMARK", Variant(std::string("a\0b", 3)), "holds a text with a NUL character"},
      {"MP_REMARK", Variant(std::string("Z\xE4hler")), "holds a text that is not UTF-8"},
      {"DAMPING_VALUE", Variant(1e-50), "too near 0 for a single-precision number"},
      {"QMAX_METER_TUBE_VALUE", Variant(1e39), "too large for a single-precision number"},
      {"DAMPING_VALUE", Variant(std::nan("")), "does not hold a finite number"},
      {"DAMPING_VALUE", Variant(), "does not hold a number, as its item does"},
      {"UNITS_QM", Variant(12345.0), "12345 is not one of its choices"},
      {"MFR_ID", Variant("90"), "does not hold a number, as its item does"},
      {"DESCRIPTOR", Variant(std::string(17, 'A')), "longer than the 16 characters"},
      {"DATE_ALL", Variant("2024-13-45"), "does not fit its item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Variant kept = *session->itemValue(c.item);
    session->store().set(c.item, c.value);
    session->markDirty();
    EXPECT_EQ(save(), kStatusDatabase);
    const auto messages = session->takeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The data set \"default\" could not be saved to"), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find(std::string("the entry \"") + c.item + "\" "), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find(c.why), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Nothing stored there was changed"), std::string::npos) << messages[0];
    EXPECT_EQ(fileBytes(session->database().path()), before) << "nothing was written";
    EXPECT_EQ(value("&&private&&Dirty"), -1.0) << "still unsaved";
    session->store().set(c.item, kept);
  }
  ASSERT_EQ(save(), 0) << "with every entry fit again the set is saved";
}

// A set is saved whole or not at all: one that lacks an item of the device would load as the
// rest without a word, so it is not written.
TEST_F(DataSetTest, ASetLackingAnItemOfTheDeviceIsNotWritten) {
  auto items = dataSet();
  items.erase(std::remove_if(items.begin(), items.end(), [](const auto& e) { return e.first == "UNITS_QM"; }),
              items.end());
  DataSetDatabase db(session->database().path());
  const tolvar::Status saved = db.save("partial", "RQ4400", items, &session->deviceData());
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.text().find("the entry \"UNITS_QM\" of the device is missing"), std::string::npos)
      << saved.text();
  EXPECT_FALSE(std::filesystem::exists(session->database().path())) << "not even the file was made";
  EXPECT_TRUE(db.save("partial", "RQ4400", items).ok()) << "without a description nothing is missing";
}

// Open new ... and Load from data base ask before a changed set is replaced. Yes saves into the
// current set and then opens; No opens; Cancel changes nothing; a Yes whose save fails opens
// nothing. An unchanged set is replaced without a question.
TEST_F(DataSetTest, AChangedSetIsReplacedOnlyAfterTheQuestion) {
  session->store().set("DAMPING_VALUE", Variant(2.5));
  ASSERT_EQ(save(), 0);
  auto& headless = platform::ui::Services::headless();
  struct Case {
    const char* operation;
    int32_t answer;
    const char* tag;  // the tag the edit writes; a lower-case one cannot be saved
    int32_t status;
    double damping;  // after the operation
    double saved;    // the damping the database holds then
    bool dirty;
  };
  using platform::ui::mb::IdCancel;
  using platform::ui::mb::IdNo;
  using platform::ui::mb::IdYes;
  const int32_t cancelled = tolvar::sim::kStatusCancelled;
  const Case cases[] = {
      {"LoadFromDatabase", IdCancel, "FT-9", cancelled, 9.0, 2.5, true},
      {"LoadFromDatabase", IdNo, "FT-9", 0, 2.5, 2.5, false},
      {"LoadFromDatabase", IdYes, "FT-9", 0, 9.0, 9.0, false},
      {"LoadFromDatabase", IdYes, "ft-9", kStatusDatabase, 9.0, 2.5, true},
      {"OpenFromDatabase", IdCancel, "FT-9", cancelled, 9.0, 2.5, true},
      {"OpenFromDatabase", IdNo, "FT-9", 0, 2.5, 2.5, false},
      {"OpenFromDatabase", IdYes, "FT-9", 0, 9.0, 9.0, false},
      {"OpenFromDatabase", IdYes, "ft-9", kStatusDatabase, 9.0, 2.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " answered " + std::to_string(c.answer) + ", tag " + c.tag);
    headless.reset();
    session->store().set("DAMPING_VALUE", Variant(2.5));
    session->store().set("TAG", Variant("FT-101"));
    ASSERT_EQ(save(), 0);
    // The user edits: the set is changed.
    ASSERT_TRUE(session->itemAccess()->setItemFromText("DAMPING_VALUE", "9").ok());
    session->store().set("TAG", Variant(c.tag));
    headless.queueMessageAnswer(c.answer);
    EXPECT_EQ(frame()->call(c.operation).toLong(), c.status);
    const auto boxes = headless.requestsOf("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The data set \"default\" has been changed. Save the changes before " +
                  std::string(c.operation[0] == 'L' ? "it is loaded from the database again? Without saving, "
                                                      "the changes are replaced."
                                                    : "another data set is opened?"));
    EXPECT_EQ(boxes[0].style & 7, platform::ui::mb::YesNoCancel);
    EXPECT_EQ(boxes[0].title, "Velumor");
    EXPECT_EQ(value("DAMPING_VALUE"), c.damping);
    EXPECT_EQ(value("&&private&&Dirty"), c.dirty ? -1.0 : 0.0);
    DataSetDatabase db(session->database().path());
    const auto stored = db.load("default");
    ASSERT_TRUE(stored.ok()) << stored.text();
    for (const auto& [name, v] : stored.value())
      if (name == "DAMPING_VALUE") {
        EXPECT_EQ(v.toDouble(), c.saved);
      }
    const auto messages = session->takeHostMessages();
    EXPECT_EQ(messages.size(), c.status == kStatusDatabase ? 1u : 0u) << "a failed save says why";
  }
  // Unchanged: no question.
  session->store().set("TAG", Variant("FT-101"));
  ASSERT_EQ(save(), 0);
  headless.reset();
  ASSERT_EQ(frame()->call("LoadFromDatabase").toLong(), 0);
  EXPECT_TRUE(headless.requestsOf("msgbox").empty());
}

// The interactive host shows every message as it comes, in a box of its own, and logs it; the
// messages speak the session's language.
TEST_F(DataSetTest, MessagesAreShownInTheSessionsLanguageBeforeTheOperationReturns) {
  auto options = testOptions(dir);
  options.databaseFile = "/dev/null/datasets.sqlite";
  for (const char* lang : {"en", "de"}) {
    SCOPED_TRACE(lang);
    options.language = lang;
    session = std::make_unique<tolvar::sim::HostSession>(options);
    std::ostringstream log;
    session->showMessages(log);
    auto& headless = platform::ui::Services::headless();
    headless.reset();
    EXPECT_EQ(save(), kStatusDatabase);
    EXPECT_EQ(load(), kStatusDatabase);
    const auto boxes = headless.requestsOf("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    const bool german = std::string(lang) == "de";
    EXPECT_EQ(
        boxes[0].text.rfind(german ? "Der Datensatz „default“ konnte nicht in \"/dev/null/datasets.sqlite\" "
                                     "gespeichert werden: der Ordner kann nicht angelegt werden"
                                   : "The data set \"default\" could not be saved to "
                                     "\"/dev/null/datasets.sqlite\": the folder cannot be created",
                            0),
        0u)
        << boxes[0].text;
    EXPECT_NE(boxes[1].text.find(german ? "es wurde noch kein Datensatz gespeichert"
                                        : "no data set has been saved yet"),
              std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(boxes[0].title, "Velumor");
    EXPECT_EQ(boxes[0].style, platform::ui::mb::OKOnly | platform::ui::mb::Exclamation);
    EXPECT_EQ(log.str(), "velumor-host: " + boxes[0].text + "\nvelumor-host: " + boxes[1].text + "\n");
    EXPECT_EQ(session->takeHostMessages().size(), 2u) << "kept for the log as before";
    // The host's question speaks the session's language too.
    session->markDirty();
    headless.queueMessageAnswer(platform::ui::mb::IdCancel);
    EXPECT_EQ(load(), tolvar::sim::kStatusCancelled);
    const auto asked = headless.requestsOf("msgbox");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].text.rfind(
                  german ? "Der Datensatz „default“ wurde geändert. Sollen die Änderungen gespeichert"
                         : "The data set \"default\" has been changed. Save the changes",
                  0),
              0u)
        << asked[2].text;
  }
}

// The data-source panel shows the caption whole while it is shorter than 32 characters (the
// views cut longer ones as a path, from the start): the set's name first, then as much of the
// database's file name as fits, cut in its middle, or nothing of it where too little would fit.
TEST(DataSetCaption, TheNameComesFirstAndTheCaptionStaysShortEnoughToShowWhole) {
  TempDir dir;
  struct Case {
    const char* database;
    const char* name;
    const char* caption;
  };
  const Case cases[] = {
      {"datasets.sqlite", "default", "default (datasets.sqlite)"},
      {"datasets.sqlite", "FT-101 Skid 3", "FT-101 Skid 3 (datasets.sqlite)"},  // 31 characters
      {"datasets.sqlite", "FT-101 Skid 34", "FT-101 Skid 34 (datase….sqlite)"},
      {"datasets.sqlite", "Zähler Linie 7 Nord", "Zähler Linie 7 Nord (data…lite)"},  // characters, not bytes
      {"datasets.sqlite", "Zähler Linie 7 Nord!", "Zähler Linie 7 Nord! (dat…lite)"},
      {"datasets.sqlite", "Zähler Linie 7 Nord!!", "Zähler Linie 7 Nord!!"},  // too little room left
      {"datasets.sqlite", "A name longer than the panel could ever show",
       "A name longer than the panel could ever show"},
      {"Anlage Süd – Messstellen.sqlite", "default", "default (Anlage Süd…len.sqlite)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.database) + ", " + c.name);
    auto options = testOptions(dir);
    options.databaseFile = dir / c.database;
    tolvar::sim::HostSession session(options);
    EXPECT_EQ(session.frameOperations().dataSetCaption(c.name), c.caption);
  }
}

// The user's data folder by the XDG rule: XDG_DATA_HOME where it names an absolute folder; a
// relative one is invalid and ignored (it was taken from the folder the host started in).
TEST(DataSetPath, FollowsTheUsersDataFolder) {
  const auto keep = [](const char* name) {
    const char* v = ::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> oldXdg = keep("XDG_DATA_HOME"), oldHome = keep("HOME");
  ::setenv("HOME", "/home/someone", 1);
  const std::filesystem::path fromHome("/home/someone/.local/share/velumor/datasets.sqlite");
  const struct {
    std::optional<std::string> xdg;
    std::filesystem::path expected;
  } cases[] = {
      {"/srv/data", "/srv/data/velumor/datasets.sqlite"},
      {std::nullopt, fromHome},
      {"", fromHome},
      {"data", fromHome},
      {"./data", fromHome},
      {"../data", fromHome},
      {"~/data", fromHome},  // no shell expands it here: relative too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataSetDatabase::defaultPath(), c.expected);
  }
  for (const auto& [name, old] : {std::pair{"XDG_DATA_HOME", oldXdg}, std::pair{"HOME", oldHome}}) {
    if (old)
      ::setenv(name, old->c_str(), 1);
    else
      ::unsetenv(name);
  }
}

}  // namespace
}  // namespace simtest
