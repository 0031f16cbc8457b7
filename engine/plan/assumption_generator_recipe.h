#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/base/shared_random_source.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/financial_assumption_generator.h"

namespace kestrova::engine {

// What a stored generator is, without what it remembers while it runs: read once from a
// document, it makes a fresh generator for every run that needs one.
class AssumptionGeneratorRecipe {
 public:
  struct ConstantRate {
    double rate = 0;
  };
  // Its price index counts from the base date.
  struct ConstantInflation {
    double rate = 0;
    DateTime baseDate;
  };
  struct ConstantFlag {
    bool isReinvested = false;
  };
  struct RandomRate {
    double mean = 0;
    double stdDev = 0;
    std::optional<double> minAnnualRate;
    std::optional<double> maxAnnualRate;
  };
  using Form = std::variant<ConstantRate, ConstantInflation, ConstantFlag, RandomRate>;

  AssumptionGeneratorRecipe(AssumptionKind kind, Form form) : kind_(kind), form_(std::move(form)) {}

  // The recipe of a generator the assumption marshaller makes; ArgumentError for any other.
  static AssumptionGeneratorRecipe of(const FinancialAssumptionGenerator& generator);

  AssumptionKind kind() const { return kind_; }
  const Form& form() const { return form_; }
  bool isRandom() const { return std::holds_alternative<RandomRate>(form_); }

  // A new generator, with nothing drawn yet; a random one draws from `random`.
  std::shared_ptr<FinancialAssumptionGenerator> make(const SharedRandomSourcePtr& random) const;

 private:
  AssumptionKind kind_;
  Form form_;
};

// The recipes of the generators `marshaller` reads from `assumptions`, in their order, with its
// errors.
std::vector<AssumptionGeneratorRecipe> readAssumptionRecipes(const AssumptionMarshaller& marshaller,
                                                             const Json& assumptions);

}  // namespace kestrova::engine
