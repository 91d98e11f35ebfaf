#include "frontend/qt/host_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/form_window.h"

namespace frontend::qt {

namespace {

QString tr2(bool german, const char* de, const char* en) {
  return QString::fromUtf8(german ? de : en);
}

std::string trimmed(const QString& s) {
  return s.trimmed().toStdString();
}

// The window a dialog of the host belongs to: the window the user asked from. Right after a
// question of the host has closed no window is active yet; the one the user last turned to
// is still the one that asked, and a dialog without an owner would stand apart from it.
QWidget* dialogOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* last = FormWindow::lastShown().data();
  return last && last->isVisible() ? last : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- data sets

DataSetDialog::DataSetDialog(bool forSave, const std::vector<std::string>& existing,
                             const std::string& current, bool currentStored, const std::string& database,
                             bool german, QWidget* parent)
    : QDialog(parent), forSave_(forSave), german_(german), current_(current), currentStored_(currentStored) {
  setWindowTitle(forSave ? tr2(german, "Datensatz speichern unter", "Save data set as")
                         : tr2(german, "Datensatz öffnen", "Open data set"));
  auto* layout = new QVBoxLayout(this);
  // Where the sets are: the panels of the windows name only the file. A long path is cut in
  // the middle and shown whole in the tooltip.
  auto* file = new QLabel(this);
  file->setObjectName("database");
  const QString path = QString::fromStdString(database);
  const QString heading = tr2(german, "Datenbank: ", "Database: ");
  constexpr int kWidestPath = 480;
  file->setText(heading + file->fontMetrics().elidedText(path, Qt::ElideMiddle, kWidestPath));
  file->setToolTip(path);
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(file);
  layout->addWidget(new QLabel(
      existing.empty()
          ? tr2(german, "Die Datenbank enthält noch keinen Datensatz.", "The database holds no data set yet.")
          : tr2(german, "Datensätze in der Datenbank:", "Data sets in the database:"),
      this));
  list_ = new QListWidget(this);
  list_->setObjectName("dataSets");
  for (const auto& name : existing) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), list_);
    if (name == current) list_->setCurrentItem(item);
  }
  layout->addWidget(list_);
  if (forSave) {
    layout->addWidget(new QLabel(tr2(german, "Name des Datensatzes:", "Name of the data set:"), this));
    name_ = new QLineEdit(QString::fromStdString(current), this);
    name_->setObjectName("dataSetName");
    name_->selectAll();
    layout->addWidget(name_);
    connect(name_, &QLineEdit::textChanged, this, [this] { update(); });
    connect(list_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);
  } else {
    connect(list_, &QListWidget::currentRowChanged, this, [this] { update(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  }
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)
      ->setText(forSave ? tr2(german, "&Speichern", "&Save") : tr2(german, "Ö&ffnen", "&Open"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(tr2(german, "Abbrechen", "Cancel"));
  connect(buttons_, &QDialogButtonBox::accepted, this, &DataSetDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &DataSetDialog::reject);
  layout->addWidget(buttons_);
  if (name_) name_->setFocus();
  update();
}

std::string DataSetDialog::chosen() const {
  if (name_) return trimmed(name_->text());
  const QListWidgetItem* item = list_->currentItem();
  return item ? item->text().toStdString() : std::string();
}

void DataSetDialog::update() {
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(!chosen().empty());
}

void DataSetDialog::accept() {
  const std::string name = chosen();
  if (name.empty()) return;
  const QString wanted = QString::fromStdString(name);
  const bool ownSet =
      currentStored_ && wanted.compare(QString::fromStdString(current_), Qt::CaseInsensitive) == 0;
  if (forSave_ && !ownSet) {
    // Saving over a set that is not the user's own of this session loses what it held: only
    // when the user says so. Before the session has saved, even the proposed name is such a set.
    for (int i = 0; i < list_->count(); ++i) {
      if (list_->item(i)->text().compare(wanted, Qt::CaseInsensitive) != 0) continue;
      const auto answer =
          QMessageBox::question(this, windowTitle(),
                                tr2(german_, "Der Datensatz \"%1\" ist schon gespeichert. Ersetzen?",
                                    "The data set \"%1\" is saved already. Replace it?")
                                    .arg(list_->item(i)->text()));
      if (answer != QMessageBox::Yes) return;
      break;
    }
  }
  QDialog::accept();
}

std::optional<std::string> chooseDataSet(bool forSave, const std::vector<std::string>& existing,
                                         const std::string& current, bool currentStored,
                                         const std::string& database, bool german) {
  DataSetDialog dialog(forSave, existing, current, currentStored, database, german, dialogOwner());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

// ---------------------------------------------------------------- address

AddressDialog::AddressDialog(const std::string& current, AddressCheck check, bool german, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), german_(german) {
  setWindowTitle(tr2(german, "Adresse / Name setzen", "Set address / name"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr2(german,
                                   "Abfrageadresse (0 bis 63) oder Messstellenname (1 bis 8 Zeichen:\n"
                                   "Buchstaben, Ziffern, Leerzeichen und Satzzeichen):",
                                   "Polling address (0 to 63) or tag (1 to 8 characters:\n"
                                   "letters, digits, blank and punctuation):"),
                               this));
  edit_ = new QLineEdit(QString::fromStdString(current), this);
  edit_->setObjectName("address");
  edit_->selectAll();
  layout->addWidget(edit_);
  problem_ = new QLabel(this);
  problem_->setObjectName("problem");
  // The reason keeps its room while the entry is good: the dialog does not jump as one types.
  QSizePolicy keep = problem_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  problem_->setSizePolicy(keep);
  problem_->setStyleSheet("color: #b00000");
  layout->addWidget(problem_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Cancel)->setText(tr2(german, "Abbrechen", "Cancel"));
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, [this] { update(); });
  layout->addWidget(buttons_);
  update();
}

std::string AddressDialog::entered() const {
  return trimmed(edit_->text());
}

void AddressDialog::update() {
  const AddressEntry entry = check_ ? check_(entered()) : AddressEntry::BadTag;
  const bool ok = entry == AddressEntry::Good;
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
  problem_->setVisible(!ok);
  // What reads as a number ("99", "1E3", "-1") is always taken as the address: its refusal names
  // the address's range rather than the tag's characters.
  problem_->setText(entry == AddressEntry::BadNumber
                        ? tr2(german_, "Eine Zahl ist eine Adresse: eine ganze Zahl von 0 bis 63.",
                              "A number is an address: a whole number from 0 to 63.")
                        : tr2(german_,
                              "Das ist weder eine Adresse von 0 bis 63 noch ein Name aus 1 bis 8 "
                              "solchen Zeichen.",
                              "This is neither an address from 0 to 63 nor a tag of 1 to 8 such "
                              "characters."));
}

std::optional<std::string> askAddress(const std::string& current, AddressCheck check, bool german) {
  AddressDialog dialog(current, std::move(check), german, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.entered();
}

}  // namespace frontend::qt
