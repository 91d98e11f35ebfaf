#include "tolvar/sim/rq4400_simulator.h"

#include "tolvar/sim/item_values.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

using platform::com::Variant;
using rq4400::massFactor;
using rq4400::volumeFactor;

Rq4400Simulator::Rq4400Simulator(ItemStore& store, HostScheduler& scheduler)
    : store_(store), scheduler_(scheduler) {
  const auto& data = store_.data();
  for (const auto& rec : data.records) {
    for (const auto& name : rec.items) {
      const int32_t i = store_.indexOf(name);
      if (i >= 0) memory_[i] = store_.value(i);
    }
  }
  // A fresh meter starts from what its description says it holds.
  const int32_t status = store_.indexOf("ADD_TRANSMITTER_STATE");
  if (status >= 0 && store_.value(status).type() == platform::com::VarType::ByteArray) {
    const auto& a = store_.value(status).byteArray();
    for (size_t k = 0; k < a.data.size(); ++k) {
      const int64_t n = a.lowerBound + static_cast<int64_t>(k);
      if (n >= 0 && n < static_cast<int64_t>(kStatusOctets)) octets_[static_cast<size_t>(n)] = a.data[k];
    }
  }
  const int32_t hart = store_.indexOf("HartRevision");
  if (hart >= 0) variant_ = store_.value(hart).toDouble() >= 0.5 ? 1 : 0;
  pollingAddress_ = codeNamed("INSTRUMENT_ADDRESS");
  qmForward_ = paramNamed("TOTALIZER_QM_F_SET_VALUE") * massFactor(codeNamed("TOTALIZER_QM_F_SET_UNIT"));
  qmReverse_ = paramNamed("TOTALIZER_QM_R_SET_VALUE") * massFactor(codeNamed("TOTALIZER_QM_R_SET_UNIT"));
  qvForward_ = paramNamed("TOTALIZER_QV_F_SET_VALUE") * volumeFactor(codeNamed("TOTALIZER_QV_F_SET_UNIT"));
  qvReverse_ = paramNamed("TOTALIZER_QV_R_SET_VALUE") * volumeFactor(codeNamed("TOTALIZER_QV_R_SET_UNIT"));
  qmOverflowF_ = countNamed("TOTALIZER_QM_OVERFLOW_F");
  qmOverflowR_ = countNamed("TOTALIZER_QM_OVERFLOW_R");
  qvOverflowF_ = countNamed("TOTALIZER_QV_OVERFLOW_F");
  qvOverflowR_ = countNamed("TOTALIZER_QV_OVERFLOW_R");
  computeOutputs();
}

Rq4400Simulator::~Rq4400Simulator() {
  if (cycleJob_) scheduler_.cancel(cycleJob_);
}

// ------------------------------------------------------------------ parameters

double Rq4400Simulator::param(int32_t index) const {
  auto it = memory_.find(index);
  const Variant& v = it != memory_.end() ? it->second : store_.value(index);
  return numberOf(v).value_or(0.0);
}

double Rq4400Simulator::paramNamed(std::string_view name) const {
  const int32_t i = store_.indexOf(name);
  return i < 0 ? 0.0 : param(i);
}

int32_t Rq4400Simulator::codeOf(double d) {
  return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int32_t>(d) : -1;
}

int32_t Rq4400Simulator::codeNamed(std::string_view name) const {
  return codeOf(paramNamed(name));
}

int64_t Rq4400Simulator::countNamed(std::string_view name) const {
  const double d = paramNamed(name);
  return d > -9.2e18 && d < 9.2e18 ? static_cast<int64_t>(d) : 0;
}

void Rq4400Simulator::setParam(int32_t index, const Variant& v) {
  if (index >= 0) memory_[index] = v;
}

Variant Rq4400Simulator::deviceValue(std::string_view name) const {
  const int32_t i = store_.indexOf(name);
  if (i < 0) return Variant();
  auto it = memory_.find(i);
  return it != memory_.end() ? it->second : store_.value(i);
}

}  // namespace tolvar::sim
