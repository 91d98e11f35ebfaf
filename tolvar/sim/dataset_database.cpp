#include "tolvar/sim/dataset_database.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "platform/com/text.h"
#include "platform/res/utf.h"
#include "tolvar/sim/host_text.h"
#include "tolvar/sim/item_values.h"

namespace tolvar::sim {

using platform::com::ByteArray;
using platform::com::Variant;
using platform::com::VarType;

namespace {

constexpr const char* kApplication = "velumor-datasets";
constexpr const char* kSchemaVersion = "1";

// What an operation says, in the user's language. Headings end in ": " and take the reason.
constexpr Phrase kSaveFailed{"The data set \"%1\" could not be saved to %2: ",
                             "Der Datensatz „%1“ konnte nicht in %2 gespeichert werden: "};
constexpr Phrase kNothingChanged{". Nothing stored there was changed.",
                                 ". Dort Gespeichertes blieb unverändert."};
constexpr Phrase kLoadFailed{"The data set \"%1\" could not be loaded from %2: ",
                             "Der Datensatz „%1“ konnte nicht aus %2 geladen werden: "};
constexpr Phrase kListFailed{"The data sets in %1 could not be listed: ",
                             "Die Datensätze in %1 konnten nicht aufgelistet werden: "};
constexpr Phrase kLocked{"the database is locked by another program; try again when it has finished",
                         "die Datenbank ist von einem anderen Programm gesperrt; bitte erneut versuchen, "
                         "wenn es fertig ist"};
constexpr Phrase kNotADatabase{"the file is damaged or is not a data-set database",
                               "die Datei ist beschädigt oder keine Datensatz-Datenbank"};
constexpr Phrase kReadOnly{"the file cannot be written (it is read-only)",
                           "die Datei kann nicht geschrieben werden (sie ist schreibgeschützt)"};
constexpr Phrase kCannotOpen{
    "the file cannot be opened (the folder is missing or not accessible)",
    "die Datei kann nicht geöffnet werden (der Ordner fehlt oder ist nicht zugänglich)"};
constexpr Phrase kDiskFull{"the disk is full", "der Datenträger ist voll"};
constexpr Phrase kIoError{"the file could not be read or written (input/output error)",
                          "die Datei konnte nicht gelesen oder geschrieben werden (Ein-/Ausgabefehler)"};
constexpr Phrase kNoFolder{"the folder cannot be created (%1)", "der Ordner kann nicht angelegt werden (%1)"};
constexpr Phrase kIsFolder{"it is a folder, not a file", "das ist ein Ordner, keine Datei"};
constexpr Phrase kForeign{"the file is another program's database, not a data-set database",
                          "die Datei ist die Datenbank eines anderen Programms, keine Datensatz-Datenbank"};
constexpr Phrase kNotOurs{"the file is not a data-set database", "die Datei ist keine Datensatz-Datenbank"};
constexpr Phrase kNoFormat{"the file does not say which data-set format it holds",
                           "die Datei sagt nicht, welches Datensatz-Format sie enthält"};
constexpr Phrase kUnknownFormat{
    "the file holds data-set format \"%1\", which this program does not know (it knows format %2)",
    "die Datei enthält das Datensatz-Format „%1“, das dieses Programm nicht kennt (es kennt Format %2)"};
constexpr Phrase kNothingSavedThere{"no data set has been saved there yet",
                                    "dort wurde noch kein Datensatz gespeichert"};
constexpr Phrase kNoFile{"the file does not exist (no data set has been saved yet)",
                         "die Datei gibt es nicht (es wurde noch kein Datensatz gespeichert)"};
constexpr Phrase kNoEntries{"the set holds no entries", "der Datensatz enthält keine Einträge"};
constexpr Phrase kNoSuchSet{"there is no data set of that name", "es gibt keinen Datensatz dieses Namens"};
constexpr Phrase kDamagedEntry{
    "the set is damaged: the entry \"%1\" %2; nothing of the set was loaded",
    "der Datensatz ist beschädigt: der Eintrag „%1“ %2; nichts davon wurde geladen"};
constexpr Phrase kUnloadableEntry{"the entry \"%1\" %2, so the set could not be loaded again",
                                  "der Eintrag „%1“ %2, daher ließe sich der Datensatz nicht wieder laden"};
// What is wrong with an entry, said after its name.
constexpr Phrase kMissing{"of the device is missing", "des Geräts fehlt"};
constexpr Phrase kNoName{"has no name", "hat keinen Namen"};
constexpr Phrase kEmptyWithValue{"holds a value although it is empty",
                                 "enthält einen Wert, obwohl er leer ist"};
constexpr Phrase kNoBoolean{"does not hold a Boolean", "enthält keinen Wahrheitswert"};
constexpr Phrase kNoNumber{"does not hold a number", "enthält keine Zahl"};
constexpr Phrase kNoFiniteNumber{"does not hold a finite number", "enthält keine endliche Zahl"};
constexpr Phrase kNoText{"does not hold a text", "enthält keinen Text"};
constexpr Phrase kNotUtf8{"holds a text that is not UTF-8", "enthält einen Text, der kein UTF-8 ist"};
constexpr Phrase kNul{"holds a text with a NUL character", "enthält einen Text mit einem NUL-Zeichen"};
constexpr Phrase kNoOctets{"does not hold octets", "enthält keine Oktette"};
constexpr Phrase kBadLowerBound{"has a lower bound that is not a whole number",
                                "hat eine Untergrenze, die keine ganze Zahl ist"};
constexpr Phrase kUnknownKind{"has an unknown kind \"%1\"", "hat die unbekannte Art „%1“"};
constexpr Phrase kCannotStore{"holds a value of a kind a data set cannot hold",
                              "enthält einen Wert einer Art, die ein Datensatz nicht fassen kann"};
constexpr Phrase kItemBoolean{"does not hold a Boolean, as its item does",
                              "enthält keinen Wahrheitswert, wie ihn sein Parameter hält"};
constexpr Phrase kItemNumber{"does not hold a number, as its item does",
                             "enthält keine Zahl, wie sie sein Parameter hält"};
constexpr Phrase kItemText{"does not hold a text, as its item does",
                           "enthält keinen Text, wie ihn sein Parameter hält"};
constexpr Phrase kItemOctets{"does not hold octets, as its item does",
                             "enthält keine Oktette, wie sie sein Parameter hält"};
constexpr Phrase kDoesNotFit{"does not fit its item (%1)", "passt nicht zu seinem Parameter (%1)"};
constexpr Phrase kTooLong{"is longer than the %1 characters its item holds",
                          "ist länger als die %1 Zeichen, die sein Parameter fasst"};
constexpr Phrase kNoDate{"does not hold a date", "enthält kein Datum"};
constexpr Phrase kLowerCase{"holds lower-case letters, which its item does not hold",
                            "enthält Kleinbuchstaben, die sein Parameter nicht hält"};
constexpr Phrase kOctetCount{"holds %1 octets, its item %2", "enthält %1 Oktette, sein Parameter %2"};
constexpr Phrase kFirstOctet{"starts at octet %1, its item at %2",
                             "beginnt bei Oktett %1, sein Parameter bei %2"};
constexpr Phrase kUnknownType{"has an item of an unknown type", "gehört zu einem Parameter unbekannter Art"};

// Every failure of a database operation: the text says which set, which file and why.
Status failed(std::string text) {
  return Status::fail(Reason::Database, std::move(text));
}

// A name or word read from the file, quoted in a message: an edited file may hold any size.
std::string bounded(std::string_view text) {
  constexpr size_t kLongest = 80;
  if (platform::com::codePointCount(text) <= kLongest) return std::string(text);
  return std::string(platform::com::firstCodePoints(text, kLongest)) + "...";
}

// Why an SQLite call failed, in the words a user can act on.
std::string reason(int code, sqlite3* db, uint16_t lang) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return say(kLocked, lang);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return say(kNotADatabase, lang);
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return say(kReadOnly, lang);
    case SQLITE_CANTOPEN:
      return say(kCannotOpen, lang);
    case SQLITE_FULL:
      return say(kDiskFull, lang);
    case SQLITE_IOERR:
      return say(kIoError, lang);
    default:
      return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  }
}

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (db_) sqlite3_close_v2(db_);
  }
  // Reading opens the file for writing too, where it may be written: a save that a crash
  // interrupted left a journal that only a writer can roll back, and until it is rolled back
  // nothing can be read. A file that cannot be written is opened read-only.
  Status open(const std::filesystem::path& path, bool write, int busyMs, uint16_t lang) {
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      return failed(reason(rc, nullptr, lang));
    }
    sqlite3_busy_timeout(db_, busyMs);
    sqlite3_extended_result_codes(db_, 1);
    return {};
  }
  sqlite3* db() const { return db_; }
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// One step of an operation: done, or why SQLite failed. The words are taken at once: a
// rollback after it would replace the connection's message with "not an error".
Status sql(int rc, sqlite3* db, uint16_t lang, int ok = SQLITE_OK) {
  if (rc == ok) return {};
  return failed(reason(rc, db, lang));
}

// Whether the file holds tables although none of them says it is ours: another program's
// database, which a save must leave untouched and a load must not call empty.
Result<bool> isForeign(sqlite3* db, uint16_t lang) {
  Statement st(db,
               "SELECT (SELECT count(*) FROM sqlite_schema),"
               " (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'velumor_meta')");
  if (Status s = sql(st.prepared(), db, lang); !s) return s;
  if (Status s = sql(st.step(), db, lang, SQLITE_ROW); !s) return s;
  return sqlite3_column_int64(st.get(), 0) > 0 && sqlite3_column_int64(st.get(), 1) == 0;
}

// Creates the tables in an empty file; whether a file that has them is ours isOurs says.
Status ensureSchema(sqlite3* db, uint16_t lang) {
  return sql(
      sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS velumor_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS rowsets (id INTEGER PRIMARY KEY AUTOINCREMENT);"
                   "CREATE TABLE IF NOT EXISTS datasets (name TEXT PRIMARY KEY COLLATE NOCASE, device TEXT,"
                   " saved_at TEXT NOT NULL, rowset INTEGER NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS dataset_items (rowset INTEGER NOT NULL, name TEXT NOT NULL,"
                   " kind TEXT NOT NULL, lower_bound INTEGER NOT NULL DEFAULT 0, value,"
                   " PRIMARY KEY (rowset, name));"
                   "INSERT OR IGNORE INTO velumor_meta VALUES ('application', 'velumor-datasets');"
                   "INSERT OR IGNORE INTO velumor_meta VALUES ('schema', '1');",
                   nullptr, nullptr, nullptr),
      db, lang);
}

// Whether the file holds our tables in the format this program knows: NotFound for a file
// without tables, a Database failure for another program's file or another format.
Status isOurs(sqlite3* db, uint16_t lang) {
  Statement st(db, "SELECT key, value FROM velumor_meta WHERE key IN ('application', 'schema')");
  if (const int rc = st.prepared(); rc != SQLITE_OK) {
    if ((rc & 0xFF) != SQLITE_ERROR) return failed(reason(rc, db, lang));
    // No table of ours: an empty file, or another program's tables.
    const Result<bool> foreign = isForeign(db, lang);
    if (!foreign) return foreign.error();
    if (*foreign) return failed(say(kForeign, lang));
    return Status::fail(Reason::NotFound, say(kNothingSavedThere, lang));
  }
  std::string application, format;
  bool hasFormat = false;
  for (;;) {
    const int rc = st.step();
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return failed(reason(rc, db, lang));
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    if (!key || !value) continue;
    if (std::string_view(key) == "application") application = value;
    if (std::string_view(key) == "schema") {
      format = value;
      hasFormat = true;
    }
  }
  if (application != kApplication) return failed(say(kNotOurs, lang));
  if (!hasFormat) return failed(say(kNoFormat, lang));
  if (format != kSchemaVersion) return failed(say(kUnknownFormat, lang, {bounded(format), kSchemaVersion}));
  return {};
}

void bindValue(sqlite3_stmt* st, const Variant& v, int kindCol, int lbCol, int valueCol) {
  auto text = [&](int col, const std::string& s) {
    sqlite3_bind_text(st, col, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  };
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
      text(kindCol, "empty");
      sqlite3_bind_null(st, valueCol);
      break;
    case VarType::Boolean:
      text(kindCol, "bool");
      sqlite3_bind_int(st, valueCol, v.toBool() ? 1 : 0);
      break;
    case VarType::String:
      // Texts may hold NUL characters; they are stored whole.
      text(kindCol, "text");
      text(valueCol, v.toString());
      break;
    case VarType::ByteArray: {
      const ByteArray& a = v.byteArray();
      text(kindCol, "bytes");
      sqlite3_bind_int(st, lbCol, a.lowerBound);
      sqlite3_bind_blob(st, valueCol, a.data.data(), static_cast<int>(a.data.size()), SQLITE_TRANSIENT);
      break;
    }
    default:
      text(kindCol, "number");
      sqlite3_bind_double(st, valueCol, v.toDouble());
      break;
  }
}

// What is wrong with an entry of a set, said after its name.
Status damaged(std::string what) {
  return Status::fail(Reason::BadFile, std::move(what));
}

// A text an entry may hold: UTF-8 without NUL characters, which every window shows whole.
Status checkText(const std::string& text, uint16_t lang) {
  if (!platform::res::isValidUtf8(text)) return damaged(say(kNotUtf8, lang));
  if (text.find('\0') != std::string::npos) return damaged(say(kNul, lang));
  return {};
}

// What the load takes of an entry whatever its item: a value that is stored as it is and
// reads back the same.
Status storable(const Variant& v, uint16_t lang) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Boolean:
    case VarType::ByteArray:
      return {};
    case VarType::String:
      return checkText(v.toString(), lang);
    default:
      if (!v.isNumeric()) return damaged(say(kCannotStore, lang));
      if (!std::isfinite(v.toDouble())) return damaged(say(kNoFiniteNumber, lang));
      return {};
  }
}

// Reads one entry. An entry whose value does not hold what its kind says was changed by
// something else than a save; it must not load as a plausible value (text as 0, 1e999 as
// infinity), so it says why it is damaged instead.
Result<Variant> readValue(sqlite3_stmt* st, int kindCol, int lbCol, int valueCol, uint16_t lang) {
  const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, kindCol));
  const std::string kind = k ? k : "";
  const int type = sqlite3_column_type(st, valueCol);
  if (kind == "empty") {
    if (type != SQLITE_NULL) return damaged(say(kEmptyWithValue, lang));
    return Variant();
  }
  if (kind == "bool") {
    const sqlite3_int64 b = sqlite3_column_int64(st, valueCol);
    if (type != SQLITE_INTEGER || (b != 0 && b != 1)) return damaged(say(kNoBoolean, lang));
    return Variant(b != 0);
  }
  if (kind == "number") {
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return damaged(say(kNoNumber, lang));
    const double d = sqlite3_column_double(st, valueCol);
    if (!std::isfinite(d)) return damaged(say(kNoFiniteNumber, lang));
    return Variant(d);
  }
  if (kind == "text") {
    if (type != SQLITE_TEXT) return damaged(say(kNoText, lang));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, valueCol));
    const int n = sqlite3_column_bytes(st, valueCol);
    std::string text(p ? p : "", static_cast<size_t>(n));
    if (Status s = checkText(text, lang); !s) return s;
    return Variant(std::move(text));
  }
  if (kind == "bytes") {
    // No octets are stored as NULL.
    if (type != SQLITE_BLOB && type != SQLITE_NULL) return damaged(say(kNoOctets, lang));
    const sqlite3_int64 lb = sqlite3_column_int64(st, lbCol);
    if (sqlite3_column_type(st, lbCol) != SQLITE_INTEGER || lb < INT32_MIN || lb > INT32_MAX)
      return damaged(say(kBadLowerBound, lang));
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, valueCol));
    const int n = sqlite3_column_bytes(st, valueCol);
    ByteArray a;
    a.lowerBound = static_cast<int32_t>(lb);
    if (p && n > 0) a.data.assign(p, p + n);
    return Variant(std::move(a));
  }
  return damaged(say(kUnknownKind, lang, {bounded(kind)}));
}

// Whether an entry can be the value of its item, else why not. An edited file must not hand
// the device a choice it lacks, a float it cannot hold or a tag of a megabyte.
Status fits(const dd::DeviceData& data, const dd::VariableDef& def, const Variant& v, uint16_t lang) {
  using dd::ValueType;
  switch (def.type) {
    case ValueType::Bool:
      if (v.type() == VarType::Boolean) return {};
      return damaged(say(kItemBoolean, lang));
    case ValueType::Float:
    case ValueType::Double:
    case ValueType::Int:
    case ValueType::Enum:
    case ValueType::BitEnum:
      if (!v.isNumeric() || v.type() == VarType::Boolean) return damaged(say(kItemNumber, lang));
      if (const Result<Variant> given = valueFromUserNumber(data, def, v.toDouble(), lang); !given)
        return damaged(say(kDoesNotFit, lang, {given.text()}));
      return {};
    case ValueType::String:
    case ValueType::PackedAscii:
    case ValueType::Date: {
      if (v.type() != VarType::String) return damaged(say(kItemText, lang));
      const std::string& text = v.toString();
      // The length first, so that the reason never quotes a text of any size.
      if (def.length > 0 && platform::com::codePointCount(text) > static_cast<size_t>(def.length))
        return damaged(say(kTooLong, lang, {std::to_string(def.length)}));
      if (def.type == ValueType::Date && text.size() > 10) return damaged(say(kNoDate, lang));
      if (def.type == ValueType::String) return {};
      // The device holds packed ASCII in upper case; a lower-case entry would show as the
      // user never saw it, and read back from the device as another text.
      if (def.type == ValueType::PackedAscii &&
          std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return damaged(say(kLowerCase, lang));
      if (const Result<Variant> given = valueFromUserText(data, def, text, lang); !given)
        return damaged(say(kDoesNotFit, lang, {given.text()}));
      return {};
    }
    case ValueType::Bytes: {
      if (v.type() != VarType::ByteArray) return damaged(say(kItemOctets, lang));
      const ByteArray& a = v.byteArray();
      if (def.octets > 0 && a.data.size() != static_cast<size_t>(def.octets))
        return damaged(say(kOctetCount, lang, {std::to_string(a.data.size()), std::to_string(def.octets)}));
      if (a.lowerBound != def.firstOctet)
        return damaged(
            say(kFirstOctet, lang, {std::to_string(a.lowerBound), std::to_string(def.firstOctet)}));
      return {};
    }
  }
  return damaged(say(kUnknownType, lang));
}

// What the load says of an entry whatever it reads it from: done, or why the entry is refused.
Status checkEntry(const dd::DeviceData* description, const std::string& name, const Variant& v,
                  uint16_t lang) {
  if (Status s = storable(v, lang); !s) return s;
  if (!description) return {};
  const dd::VariableDef* def = description->findVariable(name);
  return def ? fits(*description, *def, v, lang) : Status();
}

// The first data-set item of the description that has no entry among `items`, or null.
const dd::VariableDef* missingItem(const dd::DeviceData& description, const DataSetDatabase::Items& items) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const auto& [name, value] : items) names.push_back(platform::com::toUpperAscii(name));
  std::sort(names.begin(), names.end());
  for (const dd::VariableDef& def : description.variables)
    if (def.dataSet && !std::binary_search(names.begin(), names.end(), platform::com::toUpperAscii(def.name)))
      return &def;
  return nullptr;
}

std::string where(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

}  // namespace

std::filesystem::path DataSetDatabase::defaultPath() {
  // XDG: a relative XDG_DATA_HOME is invalid and is ignored, not taken from the current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "velumor" / "datasets.sqlite";
  // Without HOME (a service, `env -i`) the user's home comes from the password database, as
  // for the registry: data sets must not land in whatever folder the host was started from.
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) home = h;
  if (home.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  if (home.empty()) home = ".";
  return std::filesystem::path(home) / ".local" / "share" / "velumor" / "datasets.sqlite";
}

DataSetDatabase::DataSetDatabase(std::filesystem::path path) : path_(std::move(path)) {}

namespace {

// The rows of a save inside its transaction: the items under a new row set, then the name
// pointed at it; the old rows go only once that is settled.
Status writeRows(sqlite3* db, const std::string& setName, const std::string& device,
                 const DataSetDatabase::Items& items, uint16_t lang) {
  if (Status s =
          sql(sqlite3_exec(db, "INSERT INTO rowsets DEFAULT VALUES", nullptr, nullptr, nullptr), db, lang);
      !s)
    return s;
  const sqlite3_int64 rowset = sqlite3_last_insert_rowid(db);
  {
    Statement ins(
        db, "INSERT INTO dataset_items (rowset, name, kind, lower_bound, value) VALUES (?, ?, ?, ?, ?)");
    if (Status s = sql(ins.prepared(), db, lang); !s) return s;
    for (const auto& [name, value] : items) {
      sqlite3_bind_int64(ins.get(), 1, rowset);
      sqlite3_bind_text(ins.get(), 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(ins.get(), 4, 0);
      bindValue(ins.get(), value, 3, 4, 5);
      if (Status s = sql(ins.step(), db, lang, SQLITE_DONE); !s) return s;
      ins.reset();
    }
  }
  sqlite3_int64 old = -1;
  {
    Statement sel(db, "SELECT rowset FROM datasets WHERE name = ?");
    if (Status s = sql(sel.prepared(), db, lang); !s) return s;
    sqlite3_bind_text(sel.get(), 1, setName.data(), static_cast<int>(setName.size()), SQLITE_TRANSIENT);
    const int rc = sel.step();
    if (rc == SQLITE_ROW)
      old = sqlite3_column_int64(sel.get(), 0);
    else if (Status s = sql(rc, db, lang, SQLITE_DONE); !s)
      return s;
  }
  {
    Statement put(db,
                  "INSERT INTO datasets (name, device, saved_at, rowset) VALUES (?, ?, datetime('now'), ?)"
                  " ON CONFLICT(name) DO UPDATE SET device = excluded.device, saved_at = excluded.saved_at,"
                  " rowset = excluded.rowset");
    if (Status s = sql(put.prepared(), db, lang); !s) return s;
    sqlite3_bind_text(put.get(), 1, setName.data(), static_cast<int>(setName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put.get(), 2, device.data(), static_cast<int>(device.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(put.get(), 3, rowset);
    if (Status s = sql(put.step(), db, lang, SQLITE_DONE); !s) return s;
  }
  if (old < 0) return {};
  for (const char* del : {"DELETE FROM dataset_items WHERE rowset = ?", "DELETE FROM rowsets WHERE id = ?"}) {
    Statement st(db, del);
    if (Status s = sql(st.prepared(), db, lang); !s) return s;
    sqlite3_bind_int64(st.get(), 1, old);
    if (Status s = sql(st.step(), db, lang, SQLITE_DONE); !s) return s;
  }
  return {};
}

// The entries of the set, read in the load's transaction; a damaged entry names itself.
Result<DataSetDatabase::Items> readRows(sqlite3* db, const std::string& setName,
                                        const dd::DeviceData* description, uint16_t lang) {
  Statement sel(db,
                "SELECT i.name, i.kind, i.lower_bound, i.value FROM datasets d"
                " JOIN dataset_items i ON i.rowset = d.rowset WHERE d.name = ? ORDER BY i.name");
  if (Status s = sql(sel.prepared(), db, lang); !s) return s;
  sqlite3_bind_text(sel.get(), 1, setName.data(), static_cast<int>(setName.size()), SQLITE_TRANSIENT);
  DataSetDatabase::Items items;
  for (;;) {
    const int rc = sel.step();
    if (rc == SQLITE_DONE) break;
    if (Status s = sql(rc, db, lang, SQLITE_ROW); !s) return s;
    const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(sel.get(), 0));
    const std::string name = n ? n : "";
    Result<Variant> v = n ? readValue(sel.get(), 1, 2, 3, lang) : damaged(say(kNoName, lang));
    Status entry = v.error();
    if (entry) entry = checkEntry(description, name, *v, lang);
    if (!entry) return damaged(say(kDamagedEntry, lang, {bounded(name), entry.text()}));
    items.emplace_back(name, std::move(v).value());
  }
  return items;
}

// Why the load would refuse a set of these items, naming the entry; done when it would take it.
Status unloadable(const DataSetDatabase::Items& items, const dd::DeviceData* description, uint16_t lang) {
  for (const auto& [name, value] : items)
    if (const Status entry = checkEntry(description, name, value, lang); !entry)
      return failed(say(kUnloadableEntry, lang, {bounded(name), entry.text()}));
  if (description)
    if (const dd::VariableDef* missing = missingItem(*description, items))
      return failed(say(kUnloadableEntry, lang, {missing->name, say(kMissing, lang)}));
  return {};
}

}  // namespace

Status DataSetDatabase::save(const std::string& setName, const std::string& device, const Items& items,
                             const dd::DeviceData* description) {
  const std::string what = say(kSaveFailed, langId_, {setName, where(path_)});
  const std::string tail = say(kNothingChanged, langId_);
  // A set the load would refuse is not written: it is checked before the file is touched.
  if (const Status refused = unloadable(items, description, langId_); !refused)
    return failed(what + refused.text() + tail);
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    return failed(what + say(kNoFolder, langId_, {ec.message()}) + tail);
  }
  if (std::filesystem::is_directory(path_, ec)) {
    return failed(what + say(kIsFolder, langId_) + tail);
  }
  Connection c;
  if (const Status opened = c.open(path_, true, busyTimeoutMs_, langId_); !opened)
    return failed(what + opened.text() + tail);
  sqlite3* db = c.db();
  // Takes the write lock first, so the schema check and the writes see one state of the file.
  if (const Status begun = sql(c.exec("BEGIN IMMEDIATE"), db, langId_); !begun)
    return failed(what + begun.text() + tail);
  const Result<bool> foreign = isForeign(db, langId_);
  Status done = foreign.error();
  if (done && *foreign) done = failed(say(kForeign, langId_));
  if (done) done = ensureSchema(db, langId_);
  if (done) done = isOurs(db, langId_);
  if (done) done = writeRows(db, setName, device, items, langId_);
  if (done) done = sql(c.exec("COMMIT"), db, langId_);
  if (!done) {
    c.exec("ROLLBACK");
    return failed(what + done.text() + tail);
  }
  return {};
}

Result<DataSetDatabase::Items> DataSetDatabase::load(const std::string& setName,
                                                     const dd::DeviceData* description) {
  const std::string what = say(kLoadFailed, langId_, {setName, where(path_)});
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    return failed(what + say(kNoFile, langId_));
  }
  Connection c;
  if (const Status opened = c.open(path_, false, busyTimeoutMs_, langId_); !opened)
    return failed(what + opened.text());
  sqlite3* db = c.db();
  // One read transaction: the set is read as one state of the file.
  if (const Status begun = sql(c.exec("BEGIN"), db, langId_); !begun) return failed(what + begun.text());
  const Status ours = isOurs(db, langId_);
  Result<Items> items = ours ? readRows(db, setName, description, langId_) : ours;
  if (!items) {
    c.exec("ROLLBACK");
    // A file without tables holds no set: not found, as a set of no name there is.
    if (items.reason() == Reason::NotFound) return Status::fail(Reason::NotFound, what + items.text());
    return failed(what + items.text());
  }
  c.exec("COMMIT");
  if (items->empty()) {
    // A name whose entries are all gone has nothing to load either; the two are told apart.
    const auto found = exists(setName);
    if (!found) return found.error();
    return Status::fail(Reason::NotFound, what + say(found.value() ? kNoEntries : kNoSuchSet, langId_));
  }
  // A set that lacks an item of its device would leave that item as it was, unseen.
  if (description)
    if (const dd::VariableDef* missing = missingItem(*description, *items))
      return failed(what + say(kDamagedEntry, langId_, {missing->name, say(kMissing, langId_)}));
  return items;
}

Result<std::vector<std::string>> DataSetDatabase::list() {
  std::vector<std::string> names;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return names;  // nothing saved yet
  Connection c;
  const std::string what = say(kListFailed, langId_, {where(path_)});
  if (const Status opened = c.open(path_, false, busyTimeoutMs_, langId_); !opened)
    return failed(what + opened.text());
  if (const Status ours = isOurs(c.db(), langId_); !ours) {
    if (ours.reason() == Reason::NotFound) return names;
    return failed(what + ours.text());
  }
  Statement sel(c.db(), "SELECT name FROM datasets ORDER BY name COLLATE NOCASE");
  if (sel.prepared() != SQLITE_OK) {
    return failed(what + reason(sel.prepared(), c.db(), langId_));
  }
  for (;;) {
    const int rc = sel.step();
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      return failed(what + reason(rc, c.db(), langId_));
    }
    const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(sel.get(), 0));
    if (n) names.emplace_back(n);
  }
  return names;
}

Result<bool> DataSetDatabase::exists(const std::string& setName) {
  bool found = false;
  auto names = list();
  if (!names) return names.error();
  for (const auto& n : names.value()) {
    if (n.size() == setName.size() && std::equal(n.begin(), n.end(), setName.begin(), [](char a, char b) {
          return std::tolower(a) == std::tolower(b);
        }))
      found = true;
  }
  return found;
}

}  // namespace tolvar::sim
