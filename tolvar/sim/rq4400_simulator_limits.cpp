#include <algorithm>
#include <optional>

#include "tolvar/sim/item_values.h"
#include "tolvar/sim/rq4400_simulator.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

// The simulated meter's checks of a write, as the device makes them before it takes anything
// over: a refused write answers with its response code and leaves every value as it was.

using rq4400::asFloat;
using rq4400::massFlowFactor;

namespace {

// The primary variable's range (current output 1's mass flow at 4 and 20 mA) and its unit;
// the sensor limits and the minimum span it must keep are in the sensor's own unit.
constexpr char kLowerRangeItem[] = "QM_MINIMUM_VALUE";
constexpr char kUpperRangeItem[] = "QM_MAXIMUM_VALUE";
constexpr char kRangeUnitItem[] = "QM_MAXIMUM_UNIT";

// The meter keeps single-precision items as such: it judges the value it would store, so a
// limit typed exactly is accepted whatever decimal fraction it has.
double asStored(const dd::VariableDef& def, double v) {
  return def.type == dd::ValueType::Float ? asFloat(v) : v;
}

bool carries(const dd::RecordDef& record, std::string_view name) {
  return std::any_of(record.items.begin(), record.items.end(),
                     [&](const std::string& item) { return dd::foldCase(item) == dd::foldCase(name); });
}

}  // namespace

uint8_t Rq4400Simulator::checkWrite(const dd::RecordDef& record) {
  // Every value against its item's range; the first one out of range gives the code.
  uint8_t code = 0;
  for (const auto& name : record.items) {
    const int32_t i = store_.indexOf(name);
    if (i < 0) continue;
    const auto& def = store_.def(i);
    if (!def.minimum && !def.maximum) continue;
    const std::optional<double> number = numberOf(store_.value(i));
    if (!number) continue;
    const double v = asStored(def, *number);
    // Written so that NaN fails the comparison and is refused.
    uint8_t refusal = 0;
    if (def.maximum && !(v <= asStored(def, *def.maximum)))
      refusal = kTooLarge;
    else if (def.minimum && !(v >= asStored(def, *def.minimum)))
      refusal = kTooSmall;
    if (refusal == 0) continue;
    if (code == 0) code = refusal;
    refused_.push_back(def.name);
  }
  return code != 0 ? code : checkRangeValues(record);
}

uint8_t Rq4400Simulator::checkRangeValues(const dd::RecordDef& record) {
  const bool lowerWritten = carries(record, kLowerRangeItem);
  const bool upperWritten = carries(record, kUpperRangeItem);
  if (!lowerWritten && !upperWritten) return 0;
  // What the meter would hold after the write: the record's values, its own for the rest.
  auto after = [&](const char* name, bool written) {
    if (!written) return paramNamed(name);
    const int32_t i = store_.indexOf(name);
    return i < 0 ? 0.0 : numberOf(store_.value(i)).value_or(0.0);
  };
  const bool unitWritten = carries(record, kRangeUnitItem);
  const double toSensor = massFlowFactor(codeOf(after(kRangeUnitItem, unitWritten))) /
                          massFlowFactor(codeNamed("PRIMARY_SENSOR_UNITS"));
  // The device compares in single precision, as it holds the values.
  const auto lower = static_cast<float>(asFloat(after(kLowerRangeItem, lowerWritten) * toSensor));
  const auto upper = static_cast<float>(asFloat(after(kUpperRangeItem, upperWritten) * toSensor));
  const auto low = static_cast<float>(paramNamed("PRIMARY_SENSOR_LOW_LIMIT"));
  const auto high = static_cast<float>(paramNamed("PRIMARY_SENSOR_HIGH_LIMIT"));
  const auto minSpan = static_cast<float>(paramNamed("PRIMARY_SENSOR_MIN_SPAN"));

  // The device has a code for an upper value too high and a lower one too low; an end beyond
  // the other limit leaves the range reversed, which is a span too small.
  const bool lowerOut = !(lower >= low && lower <= high);
  const bool upperOut = !(upper >= low && upper <= high);
  uint8_t code = 0;
  if (lowerOut && upperOut)
    code = kRangeOutOfLimits;
  else if (!(upper <= high))
    code = kUpperRangeTooHigh;
  else if (!(lower >= low))
    code = kLowerRangeTooLow;
  else if (!(upper - lower >= minSpan))
    code = kSpanTooSmall;
  if (code == 0) return 0;
  // Each end is refused for its own limit, both for the span and for both limits; the unit
  // written with them gives them their meaning.
  auto refuse = [this](const char* name) { refused_.push_back(store_.def(store_.indexOf(name)).name); };
  if (lowerWritten && code != kUpperRangeTooHigh) refuse(kLowerRangeItem);
  if (upperWritten && code != kLowerRangeTooLow) refuse(kUpperRangeItem);
  if (unitWritten) refuse(kRangeUnitItem);
  return code;
}

}  // namespace tolvar::sim
