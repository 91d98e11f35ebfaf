#pragma once
// What the host's frame does for a session: connecting, the device's address, the sequences
// the views start, the data sets in the database, the views and device-menu functions opened
// through the frame. SimHostFrame (GetFrame's object) and a script's "frame" line both end here.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tolvar/applet/result.h"

namespace platform::ui {
class Form;
}

namespace tolvar::dd {
struct DeviceData;
}

namespace tolvar::sim {

class HostSession;
struct HostOptions;
class ItemStore;
class HostScheduler;
class Rq4400Simulator;
class SequenceEngine;
class DataSetDatabase;

// The highest polling address and the longest tag the device is reached by.
inline constexpr int kMaxPollingAddress = 63;
inline constexpr int kMaxTagLength = 8;
// What "Set address / name" and the host's address option take: a text that reads as a number
// is the polling address, a whole number from 0 to kMaxPollingAddress (kept in digits); any
// other text is the tag, 1 to kMaxTagLength characters of the device's six-bit set (letters
// folded to upper case). Blanks around it go. The dialog, the frame and the command line all
// check through here, so that nothing the device would refuse reaches the data set.
enum class AddressFault {
  None,
  Number,  // reads as a number, but no polling address
  Tag,     // empty, too long, or a character outside the six-bit set
};
// What is wrong with `text`; where nothing is and `address` is given, the address or tag as kept.
AddressFault addressFault(const std::string& text, std::string* address = nullptr);
// The address or tag as kept; InvalidArgument naming the rule that `text` breaks.
Result<std::string> checkedAddress(const std::string& text);

// What the host asks the user when a data set is to be opened, or saved under a name.
struct DataSetQuestion {
  bool forSave = false;
  std::vector<std::string> existing;  // the sets the database holds
  std::string current;                // the session's set, proposed
  // Whether the session opened or saved `current`: saving over it then replaces the user's own
  // set; before that it only names the set a save goes to, and replacing a stored one is asked.
  bool currentStored = false;
  std::string database;  // the database file
};
using DataSetChooser = std::function<std::optional<std::string>(const DataSetQuestion&)>;

class FrameOperations {
 public:
  // The session's parts must outlive this object; the session owns it.
  explicit FrameOperations(HostSession& session);
  FrameOperations(const FrameOperations&) = delete;
  FrameOperations& operator=(const FrameOperations&) = delete;

  // --- frame operations (each returns the status the frame hands back, 0 = done)
  int32_t connect();
  int32_t disconnect();
  int32_t setAddress();
  int32_t loadFromDevice();
  // Loading and opening ask first whether to save a changed set (Yes saves it into the current
  // set, and a failed save opens nothing; Cancel changes nothing).
  int32_t loadFromDatabase();
  // Into the current set; with a chooser, a session that has not opened or saved a set yet
  // asks for the name first (as Save as does).
  int32_t saveToDatabase();
  int32_t openFromDatabase();
  int32_t saveAsToDatabase();
  // The data set to open or save as: the chooser's answer, or the current set without one.
  int32_t chooseDataSet(bool forSaving, std::string& name);
  int32_t startSequence(const std::string& name, int32_t& result);
  int32_t adjustSequence(const std::string& name, int32_t& result);
  // Opens the view, or brings the window of an open view of that class to the front.
  int32_t openViewFromFrame(const std::string& progId);
  // A device-menu function called by name with its parameter ("fncStartForm", "SaveToDevice").
  int32_t menuFunction(const std::string& function, const std::string& parameter);
  // The device-menu functions the frame answers by name.
  std::vector<std::string> menuFunctions() const;
  // A frame operation by name with text arguments, as a script's "frame" line calls it;
  // `result` is the sequence result of StartSequence/AdjustSequence, else the status.
  // A failure names the operation and the run-time error the frame raised: NotFound for an
  // operation the frame does not have, InvalidArgument for arguments it does not take.
  Result<std::string> call(const std::string& operation, const std::vector<std::string>& args);

  std::string currentDataSet() const { return currentDataSet_; }
  // Whether the session has opened or saved its current set (else it only proposes "default").
  bool currentDataSetStored() const { return currentStored_; }
  // What the data-source panel shows: the set's name first, the database's file after it.
  std::string dataSetCaption(const std::string& name) const;

  // --- hooks of an interactive host (headless sessions leave them unset)
  // The address the user enters; nullopt = cancelled. Headless: the address option.
  void setAddressProvider(std::function<std::optional<std::string>(const std::string& current)> provider) {
    addressProvider_ = std::move(provider);
  }
  // The data set the user picks (forSave: a name to save under); nullopt = cancelled.
  // Headless: the current data set, at first the database's default set.
  void setDataSetChooser(DataSetChooser chooser) { dataSetChooser_ = std::move(chooser); }
  // A scripted session's answer to the next data-set question without a chooser: the set to
  // open or save under, or nullopt for cancel. Without one the current set is taken.
  void queueDataSetAnswer(std::optional<std::string> name) { dataSetAnswers_.push_back(std::move(name)); }

 private:
  int32_t saveDataSet(const std::string& name);
  int32_t loadDataSet(const std::string& name);
  // Before the set is replaced by one from the database: 0 when it may be (not changed, or
  // saved, or the user lets the changes go), else the status that keeps it.
  int32_t keepChanges(bool reloading);
  // The ProgID a view is opened by: as given, or the one a bare class name stands for.
  std::string resolveProgId(const std::string& nameOrProgId) const;
  // The loaded window of an open view of the class, or null.
  platform::ui::Form* openWindowOf(const std::string& progId) const;

  HostSession& session_;
  const HostOptions& options_;
  const dd::DeviceData* data_;
  ItemStore* store_;
  HostScheduler* scheduler_;
  Rq4400Simulator* simulator_;
  SequenceEngine* sequences_;
  DataSetDatabase* database_;
  uint64_t connectJob_ = 0;
  std::string currentDataSet_;
  bool currentStored_ = false;
  std::function<std::optional<std::string>(const std::string&)> addressProvider_;
  DataSetChooser dataSetChooser_;
  std::deque<std::optional<std::string>> dataSetAnswers_;
};

}  // namespace tolvar::sim
