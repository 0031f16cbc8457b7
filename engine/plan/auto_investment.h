#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/base/json.h"
#include "engine/state/date_anchor.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

class Income;

// The fields every automatic investment has.
struct AutoInvestmentParams {
  std::string id;
  std::string name;
  std::string sourceCashEntityId;
  std::string targetInvestmentAccountId;
  Frequency frequency = Frequency::monthly;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;
};

// The concrete class of an automatic investment, for checked down-casts without type information.
enum class AutoInvestmentKind { fixedAmount, incomePercentage };

// Buys into an investment account from a cash entity on a schedule. The plan holds its
// investments as std::shared_ptr<const AutoInvestment> and compares them by identity.
class AutoInvestment {
 public:
  virtual ~AutoInvestment() = default;

  std::string id;
  std::string name;
  // The cash entity the money comes from.
  std::string sourceCashEntityId;
  // The investment account that receives it.
  std::string targetInvestmentAccountId;
  Frequency frequency = Frequency::monthly;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  // Stand for the window's dates until they are resolved against the household.
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;

  AutoInvestmentKind kind() const { return kind_; }
  // "fixedAmount" or "incomePercentage", also the "strategy" of the JSON object.
  virtual std::string_view strategyType() const = 0;
  // Only investments for which this holds get events.
  virtual bool shouldSchedule() const;
  // The element of the plan's "autoInvestments"; dates as epoch milliseconds.
  Json toJson() const;
  // A new investment of the same kind with these dates and every other field, the anchors
  // included, carried over.
  virtual std::shared_ptr<const AutoInvestment> withDates(std::optional<DateTime> start,
                                                          std::optional<DateTime> end) const = 0;

 protected:
  AutoInvestment(AutoInvestmentKind kind, AutoInvestmentParams params);
  AutoInvestment(const AutoInvestment&) = default;
  AutoInvestment& operator=(const AutoInvestment&) = default;

  // Appends the keys of the kind after the common ones.
  virtual void writeKindFields(Json& json) const = 0;

 private:
  AutoInvestmentKind kind_;
};

// Invests the same amount at every occurrence.
class FixedAmountAutoInvestment final : public AutoInvestment {
 public:
  struct Params {
    double amount = 0;
    bool inflationAdjusted = false;
    std::optional<DateTime> inflationBaseDate;
  };

  static constexpr std::string_view strategyName = "fixedAmount";

  FixedAmountAutoInvestment(AutoInvestmentParams common, Params params);
  FixedAmountAutoInvestment(const FixedAmountAutoInvestment&) = default;

  // Per occurrence.
  double amount = 0;
  // The amount grows with inflation from inflationBaseDate.
  bool inflationAdjusted = false;
  std::optional<DateTime> inflationBaseDate;

  static bool classof(const AutoInvestment& investment) { return investment.kind() == AutoInvestmentKind::fixedAmount; }
  std::string_view strategyType() const override { return strategyName; }
  // An amount of zero or less is never scheduled.
  bool shouldSchedule() const override;
  std::shared_ptr<const AutoInvestment> withDates(std::optional<DateTime> start,
                                                  std::optional<DateTime> end) const override;

 private:
  void writeKindFields(Json& json) const override;
};

// Invests a share of the matching incomes as they arrive.
class IncomePercentageAutoInvestment final : public AutoInvestment {
 public:
  struct Params {
    double incomePercentage = 0;
    std::vector<std::string> incomeSourceIds;
    std::vector<IncomeType> incomeSourceTypes;
  };

  static constexpr std::string_view strategyName = "incomePercentage";

  IncomePercentageAutoInvestment(AutoInvestmentParams common, Params params);
  IncomePercentageAutoInvestment(const IncomePercentageAutoInvestment&) = default;

  // A fraction (0.1 for ten percent), unrestricted: the runner and the editors decide what a
  // negative share or one above 1 means.
  double incomePercentage = 0;
  std::vector<std::string> incomeSourceIds;
  std::vector<IncomeType> incomeSourceTypes;

  static bool classof(const AutoInvestment& investment) {
    return investment.kind() == AutoInvestmentKind::incomePercentage;
  }
  std::string_view strategyType() const override { return strategyName; }
  // Named ids win over types; with neither, every income matches.
  bool appliesToIncome(const Income& income) const;
  std::shared_ptr<const AutoInvestment> withDates(std::optional<DateTime> start,
                                                  std::optional<DateTime> end) const override;

 private:
  void writeKindFields(Json& json) const override;
};

}  // namespace kestrova::engine
