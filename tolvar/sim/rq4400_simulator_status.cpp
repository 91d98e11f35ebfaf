#include <cmath>

#include "tolvar/sim/rq4400_simulator.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

// The simulated meter's status: the additional status octets in both device variants, the
// field device status, the named scenarios that set them, and their report to the host.

using platform::com::ByteArray;
using platform::com::Variant;
using rq4400::isStatusItem;
using rq4400::massFlowFactor;

std::array<uint8_t, Rq4400Simulator::kStatusOctets> Rq4400Simulator::statusOctets() const {
  auto out = octets_;
  if (variant_ == 1) {
    // The A10 variant reports its operating mode and output state in octets of their own.
    out[7] = static_cast<uint8_t>(fixedCurrent_ != 0.0 ? 0x01 : 0x00);
    out[10] = static_cast<uint8_t>(saturated_ ? 0x01 : 0x00);
    out[13] = static_cast<uint8_t>(fixedCurrent_ != 0.0 ? 0x01 : 0x00);
  }
  return out;
}

uint8_t Rq4400Simulator::fieldDeviceStatus() const {
  uint8_t s = 0;
  if (sensorFault_) s |= kMalfunction;
  if (configChanged_) s |= kConfigChanged;
  if (fixedCurrent_ != 0.0) s |= kLoopCurrentFixed;
  if (saturated_) s |= kOutputSaturated;
  if (emptyPipe_) s |= kNonPrimaryOutOfLimits;
  const double high =
      paramNamed("PRIMARY_SENSOR_HIGH_LIMIT") * massFlowFactor(codeNamed("PRIMARY_SENSOR_UNITS"));
  if (overrange_ || (high > 0 && std::fabs(massFlow_) > high)) s |= kPrimaryOutOfLimits;
  const auto octets = statusOctets();
  const size_t reported = variant_ == 1 ? kStatusOctets : 5;
  for (size_t i = 0; i < reported; ++i) {
    if (variant_ == 1 && (i == 7 || i == 13)) continue;  // the output state is not "more status"
    if (octets[i]) s |= kMoreStatus;
  }
  return s;
}

void Rq4400Simulator::applyFaultBits() {
  if (variant_ == 0) {
    if (sensorFault_) octets_[0] |= 0x08;    // Sensor 1 (E 0)
    if (emptyPipe_) octets_[0] |= 0x40;      // Value 0 (E 9b)
    if (overrange_) octets_[1] |= 0x04;      // Output 0 (E 8a)
    if (configChanged_) octets_[3] |= 0x02;  // Config 1 (W 1)
    if (warnings_) octets_[3] |= 0x01;       // Config 0 (function test on)
  } else {
    if (sensorFault_) octets_[0] |= 0x20;  // Sensor 1 (E 0)
    if (emptyPipe_) octets_[1] |= 0x02;    // Value 0 (E 9b)
    if (overrange_) {
      octets_[1] |= 0x20;   // Output 0 (E 8a)
      octets_[16] |= 0x02;  // Alarm 0 (W 6a)
    }
    if (totalizerWarning_) octets_[16] |= 0x01;  // Totalizer 0 (W 2)
    if (configChanged_) octets_[17] |= 0x08;     // Config 1 (W 1)
    if (warnings_) {
      octets_[14] |= 0x01;  // Config 0 (function test on)
      octets_[16] |= 0x08;  // Alarm 2 (W 6b)
      octets_[17] |= 0x01;  // Memory 2 (W 7)
    }
  }
}

void Rq4400Simulator::setVariant(int variant) {
  variant_ = variant == 1 ? 1 : 0;
  octets_.fill(0);
  applyFaultBits();
}

void Rq4400Simulator::publishStatus() {
  const auto octets = statusOctets();
  const auto& data = store_.data();
  for (const auto& v : data.variables) {
    if (v.type != dd::ValueType::Bytes || !isStatusItem(v.name)) continue;
    const int32_t i = store_.indexOf(v.name);
    std::vector<uint8_t> part;
    for (int k = 0; k < v.octets; ++k) {
      const int n = v.firstOctet + k;
      part.push_back(n >= 0 && n < static_cast<int>(kStatusOctets) ? octets[static_cast<size_t>(n)] : 0);
    }
    const Variant value(ByteArray{v.firstOctet, part});
    setParam(i, value);
    store_.set(i, value);
  }
  store_.set("LastFieldDeviceStatus", Variant(static_cast<double>(fieldDeviceStatus())));
  if (const auto* rec = data.findRecord("HART_COMMAND_048_ReadOctets")) {
    const int32_t i = store_.indexOf(dd::recordResponseItem(rec->name));
    if (i >= 0) store_.set(i, Variant(ByteArray{1, response(*rec, 0)}));
  }
  store_.set("HartRevision", Variant(static_cast<double>(variant_)));
}

void Rq4400Simulator::reportStatus() {
  if (const auto* rec = store_.data().findRecord("HART_COMMAND_048_ReadOctets")) {
    // The process does not move for it: only the status is read.
    fillStatusItems(*rec);
    deliver(*rec);
    const int32_t i = store_.indexOf(dd::recordResponseItem(rec->name));
    if (i >= 0) store_.set(i, Variant(ByteArray{1, response(*rec, 0)}));
  }
  store_.report(store_.indexOf("LastFieldDeviceStatus"), Variant(static_cast<double>(fieldDeviceStatus())));
}

void Rq4400Simulator::hostItemWritten(int32_t index) {
  if (!store_.validIndex(index)) return;
  const auto& def = store_.def(index);
  if (def.type != dd::ValueType::Bytes || !isStatusItem(def.name)) return;
  const Variant& v = store_.value(index);
  if (v.type() != platform::com::VarType::ByteArray) return;
  const auto& a = v.byteArray();
  for (size_t k = 0; k < a.data.size(); ++k) {
    const int64_t n = def.firstOctet + static_cast<int64_t>(k);
    if (n >= 0 && n < static_cast<int64_t>(kStatusOctets)) octets_[static_cast<size_t>(n)] = a.data[k];
  }
  setParam(index, v);
}

const std::vector<std::string>& Rq4400Simulator::scenarioNames() {
  static const std::vector<std::string> names = {
      "normal",         "sensor-fault",  "empty-pipe",      "overrange",   "totalizer-overflow",
      "config-changed", "fixed-current", "write-protected", "variant-a10", "variant-standard",
      "warnings"};
  return names;
}

Status Rq4400Simulator::scenario(std::string_view name) {
  const std::string n = dd::foldCase(name);
  if (n == "normal") {
    sensorFault_ = emptyPipe_ = overrange_ = totalizerWarning_ = configChanged_ = warnings_ = false;
    fixedCurrent_ = 0.0;
    setParam(store_.indexOf("PRIMARY_FIXED_CURRENT"), Variant(0.0));
    setParam(store_.indexOf("WRITE_PROTECTION"), Variant(0.0));
    octets_.fill(0);
  } else if (n == "sensor-fault") {
    sensorFault_ = true;
  } else if (n == "empty-pipe") {
    emptyPipe_ = true;
  } else if (n == "overrange") {
    overrange_ = true;
  } else if (n == "totalizer-overflow") {
    ++qmOverflowF_;
    ++qvOverflowF_;
    totalizerWarning_ = true;
  } else if (n == "config-changed") {
    configChanged_ = true;
  } else if (n == "fixed-current") {
    fixedCurrent_ = 12.0;
    setParam(store_.indexOf("PRIMARY_FIXED_CURRENT"), Variant(12.0));
  } else if (n == "write-protected") {
    setParam(store_.indexOf("WRITE_PROTECTION"), Variant(1.0));
  } else if (n == "warnings") {
    warnings_ = true;
  } else if (n == "variant-a10") {
    setVariant(1);
  } else if (n == "variant-standard") {
    setVariant(0);
  } else {
    std::string list;
    for (const auto& s : scenarioNames()) list += (list.empty() ? "" : ", ") + s;
    return Status::fail(Reason::NotFound,
                        "Unknown scenario \"" + std::string(name) + "\" (known: " + list + ")");
  }
  applyFaultBits();
  step(0, false);
  publishMeasured();
  publishStatus();
  return {};
}

void Rq4400Simulator::fillStatusItems(const dd::RecordDef& record) {
  const auto octets = statusOctets();
  for (const auto& name : record.items) {
    const int32_t i = store_.indexOf(name);
    if (i < 0) continue;
    const auto& def = store_.def(i);
    if (def.type != dd::ValueType::Bytes) continue;
    std::vector<uint8_t> part;
    for (int k = 0; k < def.octets; ++k) {
      const int n = def.firstOctet + k;
      part.push_back(n >= 0 && n < static_cast<int>(kStatusOctets) ? octets[static_cast<size_t>(n)] : 0);
    }
    setParam(i, Variant(ByteArray{def.firstOctet, part}));
  }
}

}  // namespace tolvar::sim
