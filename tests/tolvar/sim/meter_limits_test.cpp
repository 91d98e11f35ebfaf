// The simulated meter refuses a write the device would refuse: a value outside its item's
// range, range values outside the sensor limits or closer than the minimum span. It answers
// with the device's response code, names the values it refused and keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/event_loop.h"
#include "tolvar/sim/dd/device_data.h"
#include "tolvar/sim/host_scheduler.h"
#include "tolvar/sim/item_store.h"
#include "tolvar/sim/rq4400_simulator.h"

namespace {

using platform::com::Variant;
using tolvar::sim::Rq4400Simulator;
using Values = std::vector<std::pair<std::string, double>>;
using Names = std::vector<std::string>;

// The meter of the RQ4400 description (sensor limits 0 to 36000 kg/h, minimum span 360 kg/h),
// with the sensor's lower limit moved where a case needs one above zero.
class MeterLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EventLoop::instance().useManualClock();
    auto data = tolvar::dd::loadDeviceData(TOLVAR_SIM_DEVICE_FILE);
    ASSERT_TRUE(data.ok()) << data.text();
    data_ = std::make_shared<const tolvar::dd::DeviceData>(std::move(data.value()));
    scheduler_ = std::make_unique<tolvar::sim::HostScheduler>();
  }
  void TearDown() override {
    meter_.reset();
    scheduler_.reset();
    store_.reset();
    platform::ui::EventLoop::instance().drainPosted();
  }
  // A fresh meter with a fresh host beside it, as each case wants.
  Rq4400Simulator& meter(double lowerSensorLimit = 0.0) {
    meter_.reset();
    store_ = std::make_unique<tolvar::sim::ItemStore>(data_);
    store_->set("PRIMARY_SENSOR_LOW_LIMIT", Variant(lowerSensorLimit));
    meter_ = std::make_unique<Rq4400Simulator>(*store_, *scheduler_);
    return *meter_;
  }
  // The host writes `values` into its items and sends `record`, as a download does.
  uint8_t write(const std::string& record, const Values& values) {
    for (const auto& [name, v] : values) store_->set(name, Variant(v));
    const auto* def = data_->findRecord(record);
    EXPECT_NE(def, nullptr) << record;
    return def ? meter_->execute(*def) : 0xFF;
  }
  double device(const std::string& name) const { return meter_->deviceValue(name).toDouble(); }

  std::shared_ptr<const tolvar::dd::DeviceData> data_;
  std::unique_ptr<tolvar::sim::ItemStore> store_;
  std::unique_ptr<tolvar::sim::HostScheduler> scheduler_;
  std::unique_ptr<Rq4400Simulator> meter_;
};

constexpr char kRangeRecord[] = "HART_COMMAND_151_WRITE";
constexpr char kLower[] = "QM_MINIMUM_VALUE";
constexpr char kUpper[] = "QM_MAXIMUM_VALUE";
constexpr char kUnit[] = "QM_MAXIMUM_UNIT";
constexpr double kKgPerHour = 75, kKgPerMinute = 74, kTonnesPerHour = 78;

TEST_F(MeterLimits, RangeValuesAgainstTheSensorLimitsAndTheMinimumSpan) {
  struct Case {
    const char* what;
    double lowerSensorLimit;
    double unit;
    double lower, upper;
    uint8_t code;
    Names refused;  // beside the unit, which the record carries with the range values
  };
  constexpr uint8_t kHigh = Rq4400Simulator::kUpperRangeTooHigh, kLow = Rq4400Simulator::kLowerRangeTooLow,
                    kBoth = Rq4400Simulator::kRangeOutOfLimits, kSpan = Rq4400Simulator::kSpanTooSmall;
  const Names both = {kLower, kUpper};
  const Case cases[] = {
      {"the meter's own range", 0, kKgPerHour, 0, 25000, 0, {}},
      {"a span of 30 kg/h", 0, kKgPerHour, 0, 30, kSpan, both},
      {"exactly the minimum span", 0, kKgPerHour, 0, 360, 0, {}},
      {"just under the minimum span", 0, kKgPerHour, 0, 359.9, kSpan, both},
      {"the minimum span above zero", 0, kKgPerHour, 100, 460, 0, {}},
      {"just under it above zero", 0, kKgPerHour, 100.5, 460, kSpan, both},
      {"a reversed range", 0, kKgPerHour, 25000, 0, kSpan, both},
      {"the upper value at the upper limit", 0, kKgPerHour, 0, 36000, 0, {}},
      {"both at the upper limit: no span", 0, kKgPerHour, 36000, 36000, kSpan, both},
      {"the upper value just above it", 0, kKgPerHour, 0, 36000.01, kHigh, {kUpper}},
      {"40000 kg/h", 0, kKgPerHour, 0, 40000, kHigh, {kUpper}},
      {"both above the upper limit", 0, kKgPerHour, 37000, 40000, kBoth, both},
      {"the lower value at a lower limit of 100", 100, kKgPerHour, 100, 25000, 0, {}},
      {"the lower value just below it", 100, kKgPerHour, 99.99, 25000, kLow, {kLower}},
      {"one end below, one above", 100, kKgPerHour, 50, 36001, kBoth, both},
      // The device has no code of its own for a lower value too high or an upper one too low:
      // either end beyond the other limit reverses the range.
      {"the lower value above the upper limit", 0, kKgPerHour, 37000, 25000, kSpan, both},
      {"the upper value below the lower limit", 100, kKgPerHour, 100, 99, kSpan, both},
      // In another unit the values are judged in the sensor's: 36 t/h and 600 kg/min are 36000 kg/h.
      {"36 t/h", 0, kTonnesPerHour, 0, 36, 0, {}},
      {"36.5 t/h", 0, kTonnesPerHour, 0, 36.5, kHigh, {kUpper}},
      {"600 kg/min", 0, kKgPerMinute, 0, 600, 0, {}},
      {"5.9 kg/min of span (354 kg/h)", 0, kKgPerMinute, 0, 5.9, kSpan, both},
      {"the meter's 25000 read as t/h", 0, kTonnesPerHour, 0, 25000, kHigh, {kUpper}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rq4400Simulator& m = meter(c.lowerSensorLimit);
    const double lowerBefore = device(kLower), upperBefore = device(kUpper), unitBefore = device(kUnit);
    EXPECT_EQ(write(kRangeRecord, {{kLower, c.lower}, {kUpper, c.upper}, {kUnit, c.unit}}), c.code);
    if (c.code == 0) {
      EXPECT_TRUE(m.refusedItems().empty());
      EXPECT_EQ(device(kLower), c.lower);
      EXPECT_EQ(device(kUpper), c.upper);
      EXPECT_EQ(device(kUnit), c.unit);
      continue;
    }
    Names refused = c.refused;
    refused.push_back(kUnit);
    EXPECT_EQ(m.refusedItems(), refused);
    EXPECT_EQ(device(kLower), lowerBefore) << "a refused write changes nothing";
    EXPECT_EQ(device(kUpper), upperBefore);
    EXPECT_EQ(device(kUnit), unitBefore);
    EXPECT_FALSE(m.configChanged());
  }
}

TEST_F(MeterLimits, EveryRefusalIsACodeOfTheDevicesOwnTableWithItsMeaning) {
  // The response's text (and the supervision view's prompt) come from that table.
  const auto* codes = data_->findEnumeration("RESPONSE_CODE");
  ASSERT_NE(codes, nullptr);
  const std::pair<uint8_t, const char*> expected[] = {
      {Rq4400Simulator::kTooLarge, "Passed parameter too large"},
      {Rq4400Simulator::kTooSmall, "Passed parameter too small"},
      {Rq4400Simulator::kUpperRangeTooHigh, "Upper range value too high / in multidrop mode"},
      {Rq4400Simulator::kLowerRangeTooLow, "Lower range value too low"},
      {Rq4400Simulator::kRangeOutOfLimits, "Both range values out of limits"},
      {Rq4400Simulator::kSpanTooSmall, "Span too small"},
  };
  for (const auto& [code, text] : expected) {
    const auto* entry = codes->find(code);
    ASSERT_NE(entry, nullptr) << int{code};
    EXPECT_EQ(entry->text, text);
  }
}

TEST_F(MeterLimits, ValuesAgainstTheRangesOfTheirItems) {
  struct Case {
    const char* record;
    Values values;
    uint8_t code;
    Names refused;
  };
  constexpr uint8_t kLarge = Rq4400Simulator::kTooLarge, kSmall = Rq4400Simulator::kTooSmall;
  const Case cases[] = {
      {"HART_COMMAND_034_WRITE", {{"DAMPING_VALUE", 60}}, 0, {}},
      {"HART_COMMAND_034_WRITE", {{"DAMPING_VALUE", 60.1}}, kLarge, {"DAMPING_VALUE"}},
      {"HART_COMMAND_034_WRITE", {{"DAMPING_VALUE", 0}}, 0, {}},
      {"HART_COMMAND_034_WRITE", {{"DAMPING_VALUE", -0.1}}, kSmall, {"DAMPING_VALUE"}},
      {"HART_COMMAND_034_WRITE", {{"DAMPING_VALUE", std::nan("")}}, kLarge, {"DAMPING_VALUE"}},
      // Single precision: the limit as the item holds it is the limit.
      {"HART_COMMAND_155_WRITE", {{"PULSE_FACTOR_QM_VALUE", 0.001}}, 0, {}},
      {"HART_COMMAND_155_WRITE", {{"PULSE_FACTOR_QM_VALUE", 0.0009}}, kSmall, {"PULSE_FACTOR_QM_VALUE"}},
      {"HART_COMMAND_155_WRITE", {{"PULSE_WIDTH_VALUE", 2000}}, 0, {}},
      {"HART_COMMAND_155_WRITE", {{"PULSE_WIDTH_VALUE", 2000.5}}, kLarge, {"PULSE_WIDTH_VALUE"}},
      // The first value out of range gives the code; every one out of range is named.
      {"HART_COMMAND_155_WRITE",
       {{"PULSE_FACTOR_QM_VALUE", 0}, {"PULSE_WIDTH_VALUE", 3000}},
       kSmall,
       {"PULSE_FACTOR_QM_VALUE", "PULSE_WIDTH_VALUE"}},
      {"HART_COMMAND_137_WRITE", {{"LOW_FLOW_CUTOFF_VALUE", 10}}, 0, {}},
      {"HART_COMMAND_137_WRITE", {{"LOW_FLOW_CUTOFF_VALUE", 10.0000001}}, 0, {}},  // 10 as a Single
      {"HART_COMMAND_137_WRITE", {{"LOW_FLOW_CUTOFF_VALUE", 10.5}}, kLarge, {"LOW_FLOW_CUTOFF_VALUE"}},
      {"HART_COMMAND_151_WRITE", {{"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", 3.5}}, 0, {}},
      {"HART_COMMAND_151_WRITE",
       {{"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", 3.4}},
       kSmall,
       {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE"}},
      {"HART_COMMAND_153_WRITE",
       {{"CURRENT_OUTPUT_2_UPP_DENSITY_LIMIT_VALUE", 5001}},
       kLarge,
       {"CURRENT_OUTPUT_2_UPP_DENSITY_LIMIT_VALUE"}},
      // An item's own range comes before the range values: a lower value below zero is too small.
      {"HART_COMMAND_151_WRITE", {{kLower, -1}}, kSmall, {kLower}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record + (" " + c.values.front().first) + " " + std::to_string(c.values.front().second));
    Rq4400Simulator& m = meter();
    std::vector<double> before;
    for (const auto& [name, v] : c.values) before.push_back(device(name));
    EXPECT_EQ(write(c.record, c.values), c.code);
    EXPECT_EQ(m.refusedItems(), c.refused);
    for (size_t k = 0; k < c.values.size(); ++k)
      EXPECT_EQ(device(c.values[k].first), c.code == 0 ? c.values[k].second : before[k]) << c.values[k].first;
    EXPECT_EQ(m.configChanged(), c.code == 0);
  }
}

TEST_F(MeterLimits, ARefusedWriteKeepsEveryValueOfItsRecordAndTheNextCommandStartsClean) {
  Rq4400Simulator& m = meter();
  const double density = device("CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE");
  ASSERT_NE(density, 1800.0);
  EXPECT_EQ(write(kRangeRecord, {{"CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE", 1800}, {kUpper, 30}}),
            Rq4400Simulator::kSpanTooSmall);
  EXPECT_EQ(device("CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE"), density) << "the command is refused whole";
  EXPECT_FALSE(m.refusedItems().empty());
  // A read names nothing refused; the same write with a span the sensor allows is taken.
  EXPECT_EQ(write("HART_COMMAND_150_READ", {}), 0);
  EXPECT_TRUE(m.refusedItems().empty());
  EXPECT_EQ(write(kRangeRecord, {{"CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE", 1800}, {kUpper, 360}}), 0);
  EXPECT_EQ(device("CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE"), 1800.0);
  EXPECT_EQ(device(kUpper), 360.0);
}

}  // namespace
