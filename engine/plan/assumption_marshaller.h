#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/base/shared_random_source.h"
#include "engine/plan/financial_assumption_generator.h"

namespace kestrova::engine {

using AssumptionGeneratorPtr = std::shared_ptr<FinancialAssumptionGenerator>;

// Turns a stored "assumptions" object back into generators: per key, how to read a bare
// number, a bare flag or a typed object {"type": …, "params": {…}}.
class AssumptionMarshaller {
 public:
  using FieldParser = std::function<std::optional<AssumptionGeneratorPtr>(const Json& value, const std::string& key,
                                                                          const AssumptionMarshaller& marshaller)>;
  using TypeFactory = std::function<AssumptionGeneratorPtr(const Json& params, const std::string& key)>;

  void registerField(std::string key, FieldParser parser);

  // The generators of the object's entries, in its order; keys without a parser are skipped.
  // The first failing parser ends the call with its error.
  std::vector<AssumptionGeneratorPtr> parseAssumptions(const Json& assumptions) const;

  // The generator of a type id that no field parser knows; throws ArgumentError when no
  // factory is registered for it.
  AssumptionGeneratorPtr createFromType(std::string_view typeId, const Json& params, const std::string& key) const;

 private:
  std::unordered_map<std::string, FieldParser> fieldParsers_;
  std::unordered_map<std::string, TypeFactory> typeFactories_;
};

// The marshaller that reads plan documents; constant inflation is based at `startDate`, and
// random generators draw from `random`.
AssumptionMarshaller buildDefaultAssumptionMarshaller(const DateTime& startDate, const SharedRandomSourcePtr& random);

// The generators of a new plan: inflation 3 %, growth 6.5 %, dividends 3.5 %, cash 3 %, bonds 5 %,
// bond interest 3.5 %.
std::vector<AssumptionGeneratorPtr> defaultAssumptionGenerators(const DateTime& startDate);

// The default factory parameters of the resampled-history simulation.
Json defaultHistoricalSimulationFactoryParams();

}  // namespace kestrova::engine
