#include "tolvar/sim/rq4400_simulator.h"
#include "tolvar/sim/rq4400_simulator_units.h"

namespace tolvar::sim {

// The simulated meter's totalizers: what flowed, counted forward and reverse with an overflow
// counter each, published with the measured values and reset by commands 140 to 147.

using platform::com::Variant;
using rq4400::kTotalizerLimit;
using rq4400::massFactor;
using rq4400::volumeFactor;

void Rq4400Simulator::countTotalizers(double hours, double shownFlow) {
  const double vol = density_ > 0.1 ? shownFlow / density_ : 0.0;
  if (shownFlow > 0) {
    qmForward_ += shownFlow * hours;
    qvForward_ += vol * hours;
  } else {
    qmReverse_ += -shownFlow * hours;
    qvReverse_ += -vol * hours;
  }
  auto overflow = [](double& total, int64_t& counter, double factor) {
    const double limit = kTotalizerLimit * factor;
    while (total >= limit) {
      total -= limit;
      ++counter;
    }
  };
  overflow(qmForward_, qmOverflowF_, massFactor(codeNamed("UNITS_TOTALIZER_QM")));
  overflow(qmReverse_, qmOverflowR_, massFactor(codeNamed("UNITS_TOTALIZER_QM")));
  overflow(qvForward_, qvOverflowF_, volumeFactor(codeNamed("UNITS_TOTALIZER_QV")));
  overflow(qvReverse_, qvOverflowR_, volumeFactor(codeNamed("UNITS_TOTALIZER_QV")));
}

void Rq4400Simulator::publishTotalizers() {
  const auto totQm = codeNamed("UNITS_TOTALIZER_QM");
  const auto totQv = codeNamed("UNITS_TOTALIZER_QV");
  publishValue("TOTALIZER_QM_F_SET_VALUE", Variant(qmForward_ / massFactor(totQm)));
  publishValue("TOTALIZER_QM_R_SET_VALUE", Variant(qmReverse_ / massFactor(totQm)));
  publishValue("TOTALIZER_QV_F_SET_VALUE", Variant(qvForward_ / volumeFactor(totQv)));
  publishValue("TOTALIZER_QV_R_SET_VALUE", Variant(qvReverse_ / volumeFactor(totQv)));
  publishValue("TOTALIZER_QM_F_SET_UNIT", Variant(static_cast<double>(totQm)));
  publishValue("TOTALIZER_QM_R_SET_UNIT", Variant(static_cast<double>(totQm)));
  publishValue("TOTALIZER_QV_F_SET_UNIT", Variant(static_cast<double>(totQv)));
  publishValue("TOTALIZER_QV_R_SET_UNIT", Variant(static_cast<double>(totQv)));
  publishValue("TOTALIZER_QM_OVERFLOW_F", Variant(static_cast<double>(qmOverflowF_)));
  publishValue("TOTALIZER_QM_OVERFLOW_R", Variant(static_cast<double>(qmOverflowR_)));
  publishValue("TOTALIZER_QV_OVERFLOW_F", Variant(static_cast<double>(qvOverflowF_)));
  publishValue("TOTALIZER_QV_OVERFLOW_R", Variant(static_cast<double>(qvOverflowR_)));
}

void Rq4400Simulator::resetTotalizers(int command) {
  // Reads: the resets answer with the values they left.
  auto resetMass = [this](bool forward, bool total) {
    if (forward) {
      qmOverflowF_ = 0;
      if (total) qmForward_ = 0;
    } else {
      qmOverflowR_ = 0;
      if (total) qmReverse_ = 0;
    }
  };
  auto resetVolume = [this](bool forward, bool total) {
    if (forward) {
      qvOverflowF_ = 0;
      if (total) qvForward_ = 0;
    } else {
      qvOverflowR_ = 0;
      if (total) qvReverse_ = 0;
    }
  };
  switch (command) {
    case 140:
      resetMass(true, true);
      break;
    case 141:
      resetMass(false, true);
      break;
    case 142:
      resetMass(true, false);
      break;
    case 143:
      resetMass(false, false);
      break;
    case 144:
      resetVolume(true, true);
      break;
    case 145:
      resetVolume(false, true);
      break;
    case 146:
      resetVolume(true, false);
      break;
    case 147:
      resetVolume(false, false);
      break;
    default:
      break;
  }
  if (command >= 140 && command <= 147) totalizerWarning_ = false;
}

}  // namespace tolvar::sim
