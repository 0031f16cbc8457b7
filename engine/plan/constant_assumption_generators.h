#pragma once

#include <memory>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/financial_assumption_generator.h"

namespace kestrova::engine {

// Returns one fixed annual rate of kind K on every call. JSON form
// {"type": "constant", "params": {"value": rate}}.
template <AssumptionKind K>
class ConstantRateGenerator final : public JsonAssumptionGenerator {
  static_assert(isAnnualGrowthRateKind(K) && K != AssumptionKind::inflation,
                "inflation has a base date and the flag is no rate: both have their own generators");

 public:
  explicit ConstantRateGenerator(double rate) : rate_(rate) {}

  // Reads the number under "value", or under "annualRate" when "value" is absent or null;
  // anything else throws ArgumentError("<class name> requires value").
  static std::shared_ptr<ConstantRateGenerator> fromJson(const Json& params);

  double rate() const { return rate_; }

  // A bond kind throws here, not at construction, when the rate breaks its constraint.
  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return K; }
  // Unless its rate breaks the kind's constraint, and every call throws.
  bool isPure() const override { return FinancialAssumption::isValidRate(K, rate_); }
  bool isConstant() const override { return isPure(); }
  std::string_view generatorType() const override { return "constant"; }
  Json toJson() const override;

 private:
  double rate_;
};

using ConstantCapitalGrowthRateGenerator = ConstantRateGenerator<AssumptionKind::capitalGrowthRate>;
using ConstantDividendYieldGenerator = ConstantRateGenerator<AssumptionKind::dividendYield>;
using ConstantCashInterestRateGenerator = ConstantRateGenerator<AssumptionKind::cashInterestRate>;
using ConstantBondYieldGenerator = ConstantRateGenerator<AssumptionKind::bondYield>;
using ConstantBondInterestYieldGenerator = ConstantRateGenerator<AssumptionKind::bondInterestYield>;
using ConstantSalaryRaiseRateGenerator = ConstantRateGenerator<AssumptionKind::salaryRaiseRate>;

// A fixed inflation rate whose price index counts from `baseDate`. The base date is not part
// of the JSON form: a reader supplies it again.
class ConstantInflationGenerator final : public JsonAssumptionGenerator {
 public:
  ConstantInflationGenerator(double rate, const DateTime& baseDate) : rate_(rate), baseDate_(baseDate) {}

  // Reads the rate as ConstantRateGenerator does; throws
  // ArgumentError("ConstantInflationGenerator requires numeric value").
  static std::shared_ptr<ConstantInflationGenerator> fromJsonWithBase(const Json& params, const DateTime& baseDate);

  double rate() const { return rate_; }
  const DateTime& baseDate() const { return baseDate_; }

  // cumulativeIndex = (1 + rate) ^ (actual/actual years from the base date), 1.0 up to the base.
  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::inflation; }
  bool isPure() const override { return true; }
  std::string_view generatorType() const override { return "constant"; }
  Json toJson() const override;

 private:
  double rate_;
  DateTime baseDate_;
};

// Says on every call whether dividends are reinvested. JSON form
// {"type": "constant", "params": {"value": flag}}.
class ConstantDividendReinvestFlagGenerator final : public JsonAssumptionGenerator {
 public:
  explicit ConstantDividendReinvestFlagGenerator(bool isReinvested) : isReinvested_(isReinvested) {}

  // Reads the boolean under "value", or under "isReinvested" when "value" is absent or null;
  // anything else throws ArgumentError("ConstantDividendReinvestFlagGenerator requires value").
  static std::shared_ptr<ConstantDividendReinvestFlagGenerator> fromJson(const Json& params);

  bool isReinvested() const { return isReinvested_; }

  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::dividendReinvestFlag; }
  bool isPure() const override { return true; }
  bool isConstant() const override { return true; }
  std::string_view generatorType() const override { return "constant"; }
  Json toJson() const override;

 private:
  bool isReinvested_;
};

}  // namespace kestrova::engine
