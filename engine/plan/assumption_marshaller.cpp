/*
 * Turns an assumptions object into generators. parseAssumptions looks up a parser for each key,
 * and that parser accepts either a bare value or an object with a type and params. It handles the
 * built-in types itself and passes other type names back to the marshaller's createFromType, which
 * searches typeFactories_. buildDefaultAssumptionMarshaller registers the known fields, and its
 * random readers all hold the same random source, so their generators share one sequence of draws.
 */
#include "engine/plan/assumption_marshaller.h"

#include <cctype>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::engine {
namespace {

using Factory = std::function<AssumptionGeneratorPtr(const Json& params)>;

std::string lowerAscii(std::string text) {
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A missing type, one that is not a string and one that is blank all end in the same error.
// Otherwise " Random " comes back as "random", ready for the comparisons in the field parsers.
std::string readTypeId(const Json& object, const std::string& key) {
  const Json* type = jsonread::find(object, "type");
  if (type != nullptr && type->is_string()) {
    const std::string trimmed = trim(type->get<std::string>());
    if (!trimmed.empty()) return lowerAscii(trimmed);
  }
  throw ArgumentError("assumptions." + key + " must include a type");
}

// The value of the first key that reads "params" in any case.
Json readParams(const Json& object, const std::string& key) {
  for (const auto& [name, value] : object.items()) {
    if (lowerAscii(name) != "params") continue;
    // A null counts as absent params, and both give an empty object, so it is left to the
    // generator's own reader to say what is missing.
    if (value.is_null()) return Json::object();
    if (value.is_object()) return value;
    throw ArgumentError("assumptions." + key + ".params must be an object");
  }
  return Json::object();
}

AssumptionMarshaller::FieldParser annualRateFieldParser(Factory constant, Factory random) {
  // The parser receives the marshaller at each call and does not capture it. A marshaller can
  // therefore be returned by value or copied without its parsers pointing at the old one.
  return [constant = std::move(constant), random = std::move(random)](
             const Json& value, const std::string& key,
             const AssumptionMarshaller& marshaller) -> std::optional<AssumptionGeneratorPtr> {
    // A null field means no generator, which is neither an error nor a request for a default.
    if (value.is_null()) return std::nullopt;
    // A bare 0.07 is wrapped as {"value": 0.07} so that it goes through the same reader as the
    // object form, whose params are passed on as they stand.
    if (value.is_number()) return constant(Json{{"value", jsonread::toDouble(value)}});
    if (!value.is_object()) throw ArgumentError("assumptions." + key + " must be a number or an object");
    const std::string typeId = readTypeId(value, key);
    const Json params = readParams(value, key);
    // The built-in names are tested first, so a type registered as "constant" or "random" would
    // not be reached from here.
    if (typeId == "constant") return constant(params);
    if (typeId == "random") return random(params);
    return marshaller.createFromType(typeId, params, key);
  };
}

AssumptionMarshaller::FieldParser boolFlagFieldParser() {
  return [](const Json& value, const std::string& key,
            const AssumptionMarshaller& marshaller) -> std::optional<AssumptionGeneratorPtr> {
    if (value.is_null()) return std::nullopt;
    if (value.is_boolean()) return ConstantDividendReinvestFlagGenerator::fromJson(Json{{"value", value}});
    if (!value.is_object()) throw ArgumentError("assumptions." + key + " must be a boolean or an object");
    const std::string typeId = readTypeId(value, key);
    const Json params = readParams(value, key);
    if (typeId == "constant") return ConstantDividendReinvestFlagGenerator::fromJson(params);
    // There is no built-in random flag, so "random" is looked up like any other name and throws if
    // nobody registered it.
    return marshaller.createFromType(typeId, params, key);
  };
}

template <typename Generator>
Factory reader() {
  return [](const Json& params) -> AssumptionGeneratorPtr { return Generator::fromJson(params); };
}

template <typename Generator>
Factory randomReader(const SharedRandomSourcePtr& random) {
  // The closure holds its own share of the source, which stays alive as long as the factory does.
  return [random](const Json& params) -> AssumptionGeneratorPtr { return Generator::fromJson(params, random); };
}

}  // namespace

void AssumptionMarshaller::registerField(std::string key, FieldParser parser) {
  // A second registration under the same key replaces the first, so a default field can be
  // overridden after the marshaller is built.
  fieldParsers_.insert_or_assign(std::move(key), std::move(parser));
}

std::vector<AssumptionGeneratorPtr> AssumptionMarshaller::parseAssumptions(const Json& assumptions) const {
  std::vector<AssumptionGeneratorPtr> generators;
  // Anything but an object, null included, gives an empty list. No defaults are filled in here.
  if (!assumptions.is_object()) return generators;
  for (const auto& [key, value] : assumptions.items()) {
    const auto parser = fieldParsers_.find(key);
    // Unknown keys are skipped without an error, so a misspelt field simply yields no generator.
    if (parser == fieldParsers_.end()) continue;
    if (auto generator = parser->second(value, key, *this)) generators.push_back(std::move(*generator));
  }
  return generators;
}

AssumptionGeneratorPtr AssumptionMarshaller::createFromType(std::string_view typeId, const Json& params,
                                                            const std::string& key) const {
  // The field parsers already pass a lower-case name, but a direct caller may not. A factory is
  // found only if it is stored under a lower-case name.
  const std::string id = lowerAscii(std::string(typeId));
  const auto factory = typeFactories_.find(id);
  if (factory == typeFactories_.end()) {
    throw ArgumentError("assumptions." + key + " type \"" + id + "\" is not registered");
  }
  return factory->second(params, key);
}

AssumptionMarshaller buildDefaultAssumptionMarshaller(const DateTime& startDate, const SharedRandomSourcePtr& random) {
  AssumptionMarshaller marshaller;
  marshaller.registerField("cashInterestRate",
                           annualRateFieldParser(reader<ConstantCashInterestRateGenerator>(),
                                                 randomReader<RandomCashInterestRateGenerator>(random)));
  marshaller.registerField("dividendYield", annualRateFieldParser(reader<ConstantDividendYieldGenerator>(),
                                                                  randomReader<RandomDividendYieldGenerator>(random)));
  marshaller.registerField("capitalGrowthRate",
                           annualRateFieldParser(reader<ConstantCapitalGrowthRateGenerator>(),
                                                 randomReader<RandomCapitalGrowthRateGenerator>(random)));
  marshaller.registerField("bondYield", annualRateFieldParser(reader<ConstantBondYieldGenerator>(),
                                                              randomReader<RandomBondYieldGenerator>(random)));
  marshaller.registerField("bondInterestYield",
                           annualRateFieldParser(reader<ConstantBondInterestYieldGenerator>(),
                                                 randomReader<RandomBondInterestYieldGenerator>(random)));
  // The base date is not part of the params, so inflation needs a closure of its own in place of
  // reader. It captures startDate by value because the parser outlives the reference passed in.
  marshaller.registerField("inflation", annualRateFieldParser(
                                            [startDate](const Json& params) -> AssumptionGeneratorPtr {
                                              return ConstantInflationGenerator::fromJsonWithBase(params, startDate);
                                            },
                                            randomReader<RandomInflationGenerator>(random)));
  marshaller.registerField("salaryRaiseRate",
                           annualRateFieldParser(reader<ConstantSalaryRaiseRateGenerator>(),
                                                 randomReader<RandomSalaryRaiseRateGenerator>(random)));
  marshaller.registerField("dividendReinvest", boolFlagFieldParser());
  return marshaller;
}

std::vector<AssumptionGeneratorPtr> defaultAssumptionGenerators(const DateTime& startDate) {
  // Salary raises and dividend reinvestment have no entry here, so a caller that needs them must
  // supply its own. Inflation alone depends on startDate.
  return {
      std::make_shared<ConstantInflationGenerator>(0.03, startDate),
      std::make_shared<ConstantCapitalGrowthRateGenerator>(0.065),
      std::make_shared<ConstantDividendYieldGenerator>(0.035),
      std::make_shared<ConstantCashInterestRateGenerator>(0.03),
      std::make_shared<ConstantBondYieldGenerator>(0.05),
      std::make_shared<ConstantBondInterestYieldGenerator>(0.035),
  };
}

Json defaultHistoricalSimulationFactoryParams() {
  Json params = Json::object();
  params["includeInflation"] = true;
  params["includeCapitalGrowth"] = true;
  params["includeBondYield"] = true;
  // Each list has a single entry with the full weight of 1.0. Json::array keeps it a list even
  // with one element.
  params["stockInvestmentCombos"] = Json::array({Json{{"columnName", "sp500"}, {"weight", 1.0}}});
  params["bondInvestmentCombos"] = Json::array({Json{{"columnName", "bond_10y"}, {"weight", 1.0}}});
  return params;
}

}  // namespace kestrova::engine
