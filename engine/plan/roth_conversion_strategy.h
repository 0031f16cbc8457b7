#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::engine {

// The fields every Roth conversion strategy has.
struct RothConversionParams {
  // Identity within the plan; not blank and unique when the plan is written.
  std::string strategyId;
  std::string name;
  // The pre-tax accounts converted from.
  std::vector<std::string> sourceAccountIds;
  // The Roth account converted into.
  std::string destinationAccountId;
  // Both inclusive.
  std::optional<int64_t> startYear;
  std::optional<int64_t> endYear;
  // The strategy's money amounts grow with inflation.
  bool inflationAdjusted = false;
  bool disabled = false;
};

// Moves money from pre-tax accounts into a Roth account once a year. The plan holds its
// strategies as std::shared_ptr<const RothConversionStrategy>, in the user's order, and compares
// them by identity: in each year only the first active one acts.
class RothConversionStrategy {
 public:
  virtual ~RothConversionStrategy() = default;

  std::string strategyId;
  std::string name;
  std::vector<std::string> sourceAccountIds;
  std::string destinationAccountId;
  std::optional<int64_t> startYear;
  std::optional<int64_t> endYear;
  bool inflationAdjusted = false;
  bool disabled = false;

  // "effectiveRate", "fillBracket" or "scheduled", also the "strategy" of the JSON object.
  virtual std::string_view strategyType() const = 0;
  // Never for a disabled strategy or one whose end year is before its start year.
  bool isActiveInYear(int64_t year) const;
  // The element of the plan's "rothConversions".
  Json toJson() const;

 protected:
  explicit RothConversionStrategy(RothConversionParams params);
  RothConversionStrategy(const RothConversionStrategy&) = default;
  RothConversionStrategy& operator=(const RothConversionStrategy&) = default;

  // Appends the keys of the kind after the common ones.
  virtual void writeKindFields(Json& json) const = 0;
};

// Converts up to the year's effective tax rate (tax over income) of `targetEffectiveRate`.
class EffectiveRateRothConversion final : public RothConversionStrategy {
 public:
  static constexpr std::string_view strategyName = "effectiveRate";

  EffectiveRateRothConversion(RothConversionParams common, double targetEffectiveRate,
                              std::optional<double> maxAnnualConversion = std::nullopt);

  // A fraction.
  double targetEffectiveRate = 0;
  std::optional<double> maxAnnualConversion;

  std::string_view strategyType() const override { return strategyName; }

 private:
  void writeKindFields(Json& json) const override;
};

// Converts until the brackets up to the rate `targetTopRate` are filled.
class FillBracketRothConversion final : public RothConversionStrategy {
 public:
  static constexpr std::string_view strategyName = "fillBracket";

  FillBracketRothConversion(RothConversionParams common, double targetTopRate,
                            std::optional<double> maxAnnualConversion = std::nullopt);

  // A fraction.
  double targetTopRate = 0;
  std::optional<double> maxAnnualConversion;

  std::string_view strategyType() const override { return strategyName; }

 private:
  void writeKindFields(Json& json) const override;
};

struct RothConversionScheduleEntry {
  int64_t year = 0;
  double amount = 0;

  bool operator==(const RothConversionScheduleEntry&) const = default;
};

// Converts fixed amounts by year.
class ScheduledRothConversion final : public RothConversionStrategy {
 public:
  static constexpr std::string_view strategyName = "scheduled";

  ScheduledRothConversion(RothConversionParams common, std::vector<RothConversionScheduleEntry> schedule);

  std::vector<RothConversionScheduleEntry> schedule;

  std::string_view strategyType() const override { return strategyName; }
  // The amount of the first entry of `year`; none when the schedule has no such entry.
  std::optional<double> amountForYear(int64_t year) const;

 private:
  void writeKindFields(Json& json) const override;
};

}  // namespace kestrova::engine
