#pragma once
// The interactive host's own dialogs: a data set of the database to open or to save under,
// and the address or tag the device is reached by. The scripted host answers the same
// questions from its queue and never shows these.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace frontend::qt {

// The data sets of the database in a list, with the database's file; saving also takes a new
// name, proposing the current set. Accepting needs a chosen set (opening) or a name that is
// not blank (saving); replacing a stored set is asked first, unless it is the current set and
// that is the user's own (`currentStored`: opened or saved in this session).
class DataSetDialog : public QDialog {
 public:
  DataSetDialog(bool forSave, const std::vector<std::string>& existing, const std::string& current,
                bool currentStored, const std::string& database, bool german, QWidget* parent = nullptr);
  // The set chosen or the name typed, blanks around it removed.
  std::string chosen() const;

  void accept() override;

 private:
  void update();

  bool forSave_;
  bool german_;
  std::string current_;
  bool currentStored_;
  QListWidget* list_;
  QLineEdit* name_ = nullptr;
  QDialogButtonBox* buttons_;
};

// What the host's address check says of an entry.
enum class AddressEntry {
  Good,
  BadNumber,  // reads as a number, but no polling address
  BadTag,     // no number, and no tag the device takes
};
using AddressCheck = std::function<AddressEntry(const std::string&)>;

// The device's polling address or tag; `check` decides what may be accepted, and the dialog
// says which limit the entry breaks while it does.
class AddressDialog : public QDialog {
 public:
  AddressDialog(const std::string& current, AddressCheck check, bool german, QWidget* parent = nullptr);
  std::string entered() const;

 private:
  void update();

  AddressCheck check_;
  bool german_;
  QLineEdit* edit_;
  QLabel* problem_;
  QDialogButtonBox* buttons_;
};

// Run the dialogs modally over the active window; nullopt when the user cancelled.
std::optional<std::string> chooseDataSet(bool forSave, const std::vector<std::string>& existing,
                                         const std::string& current, bool currentStored,
                                         const std::string& database, bool german);
std::optional<std::string> askAddress(const std::string& current, AddressCheck check, bool german);

}  // namespace frontend::qt
