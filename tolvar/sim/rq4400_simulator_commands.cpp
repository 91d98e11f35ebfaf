#include <cmath>

#include "tolvar/sim/item_values.h"
#include "tolvar/sim/rq4400_simulator.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

// The simulated meter's answers to the HART commands of the host's records: writes taken
// into its memory, reads brought back to the host's items, response codes on demand.

using platform::com::Variant;
using rq4400::isStatusItem;

void Rq4400Simulator::injectResponse(std::string_view record, uint8_t code) {
  injected_[dd::foldCase(record)] = code;
}

bool Rq4400Simulator::hasInjectedResponse(std::string_view record) const {
  return injected_.count(dd::foldCase(record)) != 0;
}

std::vector<uint8_t> Rq4400Simulator::response(const dd::RecordDef& record, uint8_t code) const {
  std::vector<uint8_t> out{code, fieldDeviceStatus()};
  if (record.command == 48) {
    const uint32_t count = variant_ == 1 ? 25u : 5u;
    out.push_back(static_cast<uint8_t>(count >> 24));
    out.push_back(static_cast<uint8_t>(count >> 16));
    out.push_back(static_cast<uint8_t>(count >> 8));
    out.push_back(static_cast<uint8_t>(count));
  }
  return out;
}

uint8_t Rq4400Simulator::execute(const dd::RecordDef& record) {
  refused_.clear();
  if (auto it = injected_.find(dd::foldCase(record.name)); it != injected_.end()) {
    const uint8_t code = it->second;
    injected_.erase(it);
    return code;  // the meter answers with the code and does nothing else
  }
  const bool write = record.direction == dd::Direction::Write;
  if (write) return executeWrite(record);
  return executeRead(record);
}

uint8_t Rq4400Simulator::executeWrite(const dd::RecordDef& record) {
  if (record.command != 38 && record.command != 40 && paramNamed("WRITE_PROTECTION") == 1.0)
    return kWriteProtected;
  switch (record.command) {
    case 6: {
      const int32_t i = store_.indexOf("INSTRUMENT_ADDRESS");
      const double a = i >= 0 ? numberOf(store_.value(i)).value_or(-1) : -1;
      if (a < 0 || a > 63 || a != std::floor(a)) return kInvalidSelection;
      setParam(i, Variant(a));
      pollingAddress_ = static_cast<int>(a);
      return 0;
    }
    case 38:
      configChanged_ = false;
      if (variant_ == 0)
        octets_[3] &= static_cast<uint8_t>(~0x02u);
      else
        octets_[17] &= static_cast<uint8_t>(~0x08u);
      return 0;
    case 40: {
      const int32_t i = store_.indexOf("PRIMARY_FIXED_CURRENT");
      const double mA = i >= 0 ? numberOf(store_.value(i)).value_or(0.0) : 0.0;
      // A current of 0 leaves fixed-current mode; others must be one the loop can carry.
      if (mA != 0.0 && mA > 22.5) return kTooLarge;
      if (mA != 0.0 && mA < 3.5) return kTooSmall;
      fixedCurrent_ = mA;
      setParam(i, Variant(mA));
      computeOutputs();
      return 0;
    }
    default:
      break;
  }
  if (const uint8_t code = checkWrite(record)) return code;
  for (const auto& name : record.items) {
    const int32_t i = store_.indexOf(name);
    if (i >= 0) setParam(i, store_.value(i));
  }
  if (!record.items.empty()) {
    configChanged_ = true;
    applyFaultBits();
  }
  computeOutputs();
  return 0;
}

uint8_t Rq4400Simulator::executeRead(const dd::RecordDef& record) {
  resetTotalizers(record.command);
  // Fresh measured values and status for what the command carries.
  step(0, false);
  publishMeasured();
  if (record.command == 48) fillStatusItems(record);
  deliver(record);
  return 0;
}

void Rq4400Simulator::deliver(const dd::RecordDef& record) {
  for (const auto& name : record.items) {
    const int32_t i = store_.indexOf(name);
    if (i < 0) continue;
    auto it = memory_.find(i);
    if (it == memory_.end()) continue;
    // A status read from the device is news to its views even when it did not change: a
    // window shows it again (the diagnosis rows after a connect).
    if (isStatusItem(name))
      store_.report(i, it->second);
    else
      store_.set(i, it->second);
  }
}

}  // namespace tolvar::sim
