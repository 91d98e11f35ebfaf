#pragma once
// What the simulated RQ4400's parts share: the conversion of its units to the base units it
// computes in, and which of its items are status octets.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tolvar::sim::rq4400 {

// Conversion factors to the base units (kg/h, m³/h, kg/m³, kg, m³) by HART unit code.
constexpr double kLb = 0.45359237;
constexpr double kGal = 0.003785411784;
constexpr double kFt3 = 0.028316846592;
constexpr double kImpGal = 0.00454609;

inline double massFlowFactor(int32_t code) {
  switch (code) {
    case 70:
      return 3.6;
    case 71:
      return 0.06;
    case 72:
      return 0.001;
    case 73:
      return 3600.0;
    case 74:
      return 60.0;
    case 76:
      return 1.0 / 24.0;
    case 77:
      return 60000.0;
    case 78:
      return 1000.0;
    case 79:
      return 1000.0 / 24.0;
    case 80:
      return kLb * 3600.0;
    case 81:
      return kLb * 60.0;
    case 82:
      return kLb;
    case 83:
      return kLb / 24.0;
    default:
      return 1.0;  // 75 kg/h
  }
}

inline double volumeFlowFactor(int32_t code) {
  switch (code) {
    case 15:
      return kFt3 * 60.0;
    case 16:
      return kGal * 60.0;
    case 17:
      return 0.06;
    case 18:
      return kImpGal * 60.0;
    case 22:
      return kGal * 3600.0;
    case 24:
      return 3.6;
    case 26:
      return kFt3 * 3600.0;
    case 28:
      return 3600.0;
    case 29:
      return 1.0 / 24.0;
    case 131:
      return 60.0;
    case 136:
      return kGal;
    case 138:
      return 0.001;
    default:
      return 1.0;  // 19 m³/h
  }
}

inline double densityFactor(int32_t code) {
  switch (code) {
    case 91:
    case 95:
    case 96:
      return 1000.0;
    case 93:
      return 119.826427;
    case 94:
      return 16.018463;
    default:
      return 1.0;  // 92 kg/m³, 97 g/l
  }
}

inline double massFactor(int32_t code) {
  switch (code) {
    case 60:
      return 0.001;
    case 62:
      return 1000.0;
    case 63:
      return kLb;
    case 64:
      return 907.18474;
    default:
      return 1.0;  // 61 kg
  }
}

inline double volumeFactor(int32_t code) {
  switch (code) {
    case 40:
      return kGal;
    case 41:
      return 0.001;
    case 112:
      return kFt3;
    default:
      return 1.0;  // 43 m³
  }
}

inline double temperatureIn(double celsius, int32_t code) {
  if (code == 33) return celsius * 9.0 / 5.0 + 32.0;
  if (code == 35) return celsius + 273.15;
  return celsius;
}

// Values the device transfers as single precision arrive as such.
inline double asFloat(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return v;
  return static_cast<double>(static_cast<float>(v));
}

constexpr double kTotalizerLimit = 1.0e7;  // a totalizer overflows into its counter here
constexpr int32_t kUnitMilliampere = 39;
constexpr int32_t kUnitHertz = 38;

inline bool isStatusItem(std::string_view name) {
  return name.rfind("ADD_TRANSMITTER_STATE", 0) == 0 || name.rfind("A10_", 0) == 0;
}

}  // namespace tolvar::sim::rq4400
