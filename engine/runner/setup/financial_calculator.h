#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/time_span.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class ValuationSteps;

// A balance held over a span: the new balance and the growth (negative for a loss).
struct CompoundResult {
  double balance = 0;
  double growth = 0;

  bool operator==(const CompoundResult&) const = default;
};

// What computeCompoundBalance works out from the span and the rate before it looks at the value:
// the same for every value held over that span at that rate. The empty step is the one of an
// empty year span at 0 %, which multiplies by 1.
struct CompoundStep {
  enum class Kind : uint8_t { factor, simpleInterest, totalLoss };

  Kind kind = Kind::factor;
  // What the value is multiplied by (factor only).
  double factor = 1;
  // The rate and the years it runs without compounding (simpleInterest only).
  double rate = 0;
  double years = 0;

  CompoundResult applyTo(double value) const {
    switch (kind) {
      case Kind::totalLoss: return {0, -value};
      case Kind::simpleInterest: {
        const double growth = value * rate * years;
        return {value + growth, growth};
      }
      case Kind::factor: break;
    }
    const double balance = value * factor;
    return {balance, balance - value};
  }
};

// Values one kind of account holding over an accrual span. Stateless; instances are constants.
class FinancialCalculator {
 public:
  virtual ~FinancialCalculator() = default;

  // The holding advanced over `span` (from `from` to `to`) at `assumptions`, followed by the
  // entities derived from it; empty when the entity is not of this calculator's kind. The steps
  // are the run's.
  virtual std::vector<EntityPtr> transformWithTime(ValuationSteps& steps, const EntityPtr& entity, const TimeSpan& span,
                                                   const std::vector<FinancialAssumption>& assumptions,
                                                   const DateTime& to, const DateTime& from) const = 0;

  // `value` held over `span` at the yearly rate `annualRate`. Spans shorter than 32 days earn
  // simple interest at rates within ±10 %; a rate at or below -100 % loses everything.
  static CompoundResult computeCompoundBalance(const TimeSpan& span, double value, double annualRate);
  // The step computeCompoundBalance takes over `span` at `annualRate`.
  static CompoundStep compoundStepOf(const TimeSpan& span, double annualRate);
  // base^exponent, except that for an exponent of at least 1 and a base of at most 1.5 the
  // whole units compound and the fractional remainder accrues linearly.
  static double growthPow(double base, double exponent);
  // Below 1e-9 in absolute value; false for NaN.
  static bool isCloseToZero(double x) { return std::fabs(x) < 1e-9; }

 protected:
  // `entity` when it is a holding of `type`, else null.
  static const BasicEntity* holdingOfType(const EntityPtr& entity, EntityType type);
  // The argument error of valuing `holdingId`: the argument's name, its message, the value it
  // had and the holding, so that a failed run says which holding it could not value.
  static ArgumentError holdingArgumentError(std::string_view name, std::string_view message, std::string_view value,
                                            std::string_view holdingId);
};

}  // namespace kestrova::engine
