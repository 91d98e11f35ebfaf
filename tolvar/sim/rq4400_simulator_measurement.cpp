#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/event_loop.h"
#include "tolvar/sim/rq4400_simulator.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

// The simulated meter's process: flow, density and temperature moving on the clock, the
// outputs that follow from them, and the measured values the host reads cyclically.

using platform::com::Variant;
using rq4400::asFloat;
using rq4400::densityFactor;
using rq4400::kUnitHertz;
using rq4400::kUnitMilliampere;
using rq4400::massFactor;
using rq4400::massFlowFactor;
using rq4400::temperatureIn;
using rq4400::volumeFactor;
using rq4400::volumeFlowFactor;

void Rq4400Simulator::setOnline(bool online) {
  if (online == online_) return;
  online_ = online;
  if (cycleJob_) scheduler_.cancel(cycleJob_);
  cycleJob_ = 0;
  if (online_) {
    lastStepAt_ = platform::ui::EventLoop::instance().now();
    step(0, true);
    cycleJob_ = scheduler_.after(kCycleMs, [this] { cycle(); });
  }
}

void Rq4400Simulator::cycle() {
  cycleJob_ = 0;
  if (!online_) return;
  const int64_t now = platform::ui::EventLoop::instance().now();
  step(now - lastStepAt_, true);
  lastStepAt_ = now;
  cycleJob_ = scheduler_.after(kCycleMs, [this] { cycle(); });
}

double Rq4400Simulator::noise() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  return static_cast<double>(random_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
}

double Rq4400Simulator::volumeFlow() const {
  return density_ > 0.1 ? massFlow_ / density_ : 0.0;
}

void Rq4400Simulator::step(int64_t ms, bool publish) {
  const double dt = static_cast<double>(std::max<int64_t>(0, ms));
  processTimeMs_ += dt;
  const double t = processTimeMs_ / 1000.0;
  const double twoPi = 2.0 * std::numbers::pi;
  const double qmax = paramNamed("QMAX_METER_TUBE_VALUE") * massFlowFactor(codeNamed("QMAX_METER_TUBE_UNIT"));

  // The flow the tube sees.
  double raw = 12500.0 * (1.0 + 0.04 * std::sin(twoPi * t / 90.0) + 0.015 * std::sin(twoPi * t / 13.0)) +
               25.0 * noise();
  if (overrange_) raw = 1.25 * qmax + 50.0 * noise();
  if (emptyPipe_) raw = 40.0 * noise();
  if (sensorFault_) raw = 0.0;
  if (codeNamed("FLOW_DIRECTION") == 1) raw = -raw;

  // Damping: first order with the configured time constant.
  const double tau = paramNamed("DAMPING_VALUE") * 1000.0;
  if (tau > 0.0 && dt > 0.0)
    dampedFlow_ += (raw - dampedFlow_) * (1.0 - std::exp(-dt / tau));
  else if (tau <= 0.0)
    dampedFlow_ = raw;
  // Below the low-flow cut-off the meter shows and counts nothing.
  const double cutoff = paramNamed("LOW_FLOW_CUTOFF_VALUE") / 100.0 * qmax;
  massFlow_ = std::fabs(dampedFlow_) < cutoff ? 0.0 : dampedFlow_;
  const double shownFlow = massFlow_;

  density_ = emptyPipe_ ? 1.2 + 0.1 * std::fabs(noise())
                        : 998.2 + 0.6 * std::sin(twoPi * t / 240.0) + 0.05 * noise();
  temperature_ = 21.5 + 0.8 * std::sin(twoPi * t / 600.0) + 0.02 * noise();

  countTotalizers(dt / 3.6e6, shownFlow);
  computeOutputs();
  if (publish) publishMeasured();
}

double Rq4400Simulator::currentFor(int selection, const char* prefix, bool& saturated) const {
  const std::string p = prefix;
  double v = 0, lo = 0, hi = 1;
  switch (selection) {
    case 0: {
      const auto unit = codeNamed("QM_MAXIMUM_UNIT");
      v = massFlow_ / massFlowFactor(unit);
      lo = paramNamed("QM_MINIMUM_VALUE");
      hi = paramNamed("QM_MAXIMUM_VALUE");
      break;
    }
    case 1: {
      const auto unit = codeNamed(p + "QV_MAX_UNIT");
      v = volumeFlow() / volumeFlowFactor(unit);
      lo = paramNamed(p + "QV_MIN_VALUE");
      hi = paramNamed(p + "QV_MAX_VALUE");
      break;
    }
    case 2: {
      const auto unit = codeNamed(p + "UPP_DENSITY_LIMIT_UNIT");
      v = density_ / densityFactor(unit);
      lo = paramNamed(p + "LOW_DENSITY_LIMIT_VALUE");
      hi = paramNamed(p + "UPP_DENSITY_LIMIT_VALUE");
      break;
    }
    case 3: {
      v = temperatureIn(temperature_, codeNamed(p + "UPP_TEMP_LIMIT_UNIT"));
      lo = paramNamed(p + "LOW_TEMP_LIMIT_VALUE");
      hi = paramNamed(p + "UPP_TEMP_LIMIT_VALUE");
      break;
    }
    default:
      break;
  }
  double mA = hi > lo ? 4.0 + 16.0 * (v - lo) / (hi - lo) : 4.0;
  const double clamped = std::clamp(mA, 3.8, 20.5);
  saturated = clamped != mA;
  return clamped;
}

void Rq4400Simulator::computeOutputs() {
  bool sat1 = false, sat2 = false;
  const double normal1 = currentFor(codeNamed("CURRENT_OUTPUT_1_OUTPUT_VARIABLE"), "CURRENT_OUTPUT_1_", sat1);
  const double normal2 = currentFor(codeNamed("CURRENT_OUTPUT_2_OUTPUT_VARIABLE"), "CURRENT_OUTPUT_2_", sat2);
  auto alarm = [this](const char* prefix, double held) {
    const std::string p = prefix;
    switch (codeNamed(p + "ALARM")) {
      case 1:
        return paramNamed(p + "UPP_ALARM_LIMIT_VALUE");
      case 2:
        return held;
      default:
        return paramNamed(p + "LOW_ALARM_LIMIT_VALUE");
    }
  };
  if (fixedCurrent_ != 0.0) {
    loopCurrent_ = fixedCurrent_;
    saturated_ = false;
  } else if (sensorFault_) {
    loopCurrent_ = alarm("CURRENT_OUTPUT_1_", heldCurrent_);
    saturated_ = false;
  } else {
    loopCurrent_ = normal1;
    heldCurrent_ = normal1;
    saturated_ = sat1;
  }
  loopCurrent2_ = sensorFault_ ? alarm("CURRENT_OUTPUT_2_", loopCurrent2_) : normal2;
}

double Rq4400Simulator::channelValue(int selection, int32_t& unit) const {
  switch (selection) {
    case 0:
      unit = codeNamed("UNITS_QM");
      return massFlow_ / massFlowFactor(unit);
    case 1:
      unit = codeNamed("UNITS_QV");
      return volumeFlow() / volumeFlowFactor(unit);
    case 2:
      unit = codeNamed("UNITS_DENSITY");
      return density_ / densityFactor(unit);
    case 3:
      unit = codeNamed("UNITS_TEMPERATURE");
      return temperatureIn(temperature_, unit);
    default:
      unit = codeNamed("UNITS_QM");
      return 0.0;
  }
}

double Rq4400Simulator::displayValue(int selection, int32_t& unit) const {
  const auto totQm = codeNamed("UNITS_TOTALIZER_QM");
  const auto totQv = codeNamed("UNITS_TOTALIZER_QV");
  switch (selection) {
    case 1:
      return channelValue(0, unit);
    case 2:
      return channelValue(1, unit);
    case 3:
      unit = totQm;
      return qmForward_ / massFactor(totQm);
    case 4:
      unit = totQm;
      return qmReverse_ / massFactor(totQm);
    case 5:
      unit = totQv;
      return qvForward_ / volumeFactor(totQv);
    case 6:
      unit = totQv;
      return qvReverse_ / volumeFactor(totQv);
    case 7:
      unit = kUnitMilliampere;
      return loopCurrent_;
    case 8:
      unit = kUnitMilliampere;
      return loopCurrent2_;
    case 9: {
      // Pulses per second: the flow in the pulse unit per second times the pulses per unit.
      unit = kUnitHertz;
      const int mode = codeNamed("PULSE_OUTPUT_MODE");
      if (mode == 0)
        return std::fabs(massFlow_) / 3600.0 / massFactor(codeNamed("PULSE_FACTOR_QM_UNIT")) *
               paramNamed("PULSE_FACTOR_QM_VALUE");
      if (mode == 1)
        return std::fabs(volumeFlow()) / 3600.0 / volumeFactor(codeNamed("PULSE_FACTOR_QV_UNIT")) *
               paramNamed("PULSE_FACTOR_QV_VALUE");
      return 0.0;
    }
    case 10:
      return channelValue(2, unit);
    case 11:
      return channelValue(3, unit);
    default:
      unit = 0;
      return 0.0;
  }
}

void Rq4400Simulator::publishMeasured() {
  int32_t unit = 0;
  double v = channelValue(codeNamed("CURRENT_OUTPUT_1_OUTPUT_VARIABLE"), unit);
  publishValue("PRIMARY_VALUE", Variant(asFloat(v)));
  publishValue("PRIMARY_UNITS", Variant(static_cast<double>(unit)));
  v = channelValue(codeNamed("CURRENT_OUTPUT_2_OUTPUT_VARIABLE"), unit);
  publishValue("SECOND_VALUE", Variant(asFloat(v)));
  publishValue("SECOND_UNITS", Variant(static_cast<double>(unit)));
  const int pulse = codeNamed("PULSE_OUTPUT_MODE");
  v = pulse == 0 || pulse == 1 ? channelValue(pulse, unit) : channelValue(-1, unit);
  publishValue("THIRD_VALUE", Variant(asFloat(v)));
  publishValue("THIRD_UNITS", Variant(static_cast<double>(unit)));
  v = displayValue(codeNamed("DISPLAY_2ND_LINE"), unit);
  publishValue("FOURTH_VALUE", Variant(asFloat(v)));
  publishValue("FOURTH_UNITS", Variant(static_cast<double>(unit)));
  publishValue("PRIMARY_CURR", Variant(asFloat(loopCurrent_)));
  publishValue("PRIMARY_PER_RANGE", Variant(asFloat((loopCurrent_ - 4.0) / 16.0 * 100.0)));
  publishTotalizers();
}

void Rq4400Simulator::publishValue(std::string_view name, const Variant& v) {
  const int32_t i = store_.indexOf(name);
  if (i < 0) return;
  setParam(i, v);
  store_.set(i, v);
}

}  // namespace tolvar::sim
