#pragma once

#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/time_span.h"

namespace kestrova::engine {

// Produces the value of one assumption kind for the period that starts at a date.
class FinancialAssumptionGenerator {
 public:
  virtual ~FinancialAssumptionGenerator() = default;

  // Not const: a random generator remembers the rate it drew for each year.
  virtual FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) = 0;
  // The kind every generate call produces; never draws from the random source.
  virtual AssumptionKind assumptionType() const = 0;
  // Whether generate gives the same value for the same date and span, never throws and changes
  // nothing: then a caller may leave out a call whose value it does not read.
  virtual bool isPure() const { return false; }
  // Whether generate gives one value whatever the date and span, never throws and changes
  // nothing: then a caller may ask once and keep the value.
  virtual bool isConstant() const { return false; }
  // Whether generate remembers what it gives and gives it again, or throws again, when asked for
  // the same date and span: a memory in front of it then changes nothing, draws included.
  virtual bool keepsItsValues() const { return false; }
  // Whether generate gives every UTC date of one calendar year the same value whatever the span,
  // and gives it again, or throws again, at every ask: then a caller may ask once a year.
  virtual bool keepsOneValueAYear() const { return isConstant(); }
};

// A generator that a plan document stores: {"type": generatorType(), "params": {...}}.
class JsonAssumptionGenerator : public FinancialAssumptionGenerator {
 public:
  // "constant" or "random".
  virtual std::string_view generatorType() const = 0;
  virtual Json toJson() const = 0;
};

// The class name of a stored generator, such as "ConstantCapitalGrowthRateGenerator" for the
// family "Constant"; readers name it in their messages.
inline std::string generatorClassName(std::string_view family, AssumptionKind kind) {
  std::string name(family);
  name += assumptionTypeName(kind);
  name += "Generator";
  return name;
}

}  // namespace kestrova::engine
