/*
 * Decodes stored automatic investments in two passes per entry. The first repairs a copy,
 * recording a warning in the shared context for a value it has to replace or drop, and throws when
 * a required part is unusable. The second builds the investment from that repaired copy, so it can
 * read strictly. The list decoder runs both passes on the elements and tells the list helper how
 * to find an entry's id, by which duplicates are recognised.
 */
#include "engine/plan/auto_investment_decoder.h"

#include <optional>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/plan/decoder_field_readers.h"
#include "engine/plan/inflation_adjusted_flag.h"

namespace kestrova::engine::plandecode {
namespace {

// Stores the trimmed identifier under `key`; throws when there is none.
void keepRequiredIdentifier(Json& object, const char* key) {
  object[key] = requiredIdentifier(object, key);
}

// The repaired copy of an element; throws where the entry must be dropped.
Json sanitizeAutoInvestment(const Json& element, const std::string& path, PlanDecodeContext& context) {
  Json object = stringKeyedObject(element);
  // Must come before the name is defaulted, because a missing or unusable name is replaced by this
  // identifier, already trimmed.
  keepRequiredIdentifier(object, "id");
  defaultName(object, path, context);
  // Matched exactly, capitals included. A missing strategy equals neither name and ends in the
  // throw below; a warning about the name has been recorded by then and stays.
  const std::string strategy = jsonread::optionalString(object, "strategy").value_or("");
  const bool fixedAmount = strategy == FixedAmountAutoInvestment::strategyName;
  if (!fixedAmount && strategy != IncomePercentageAutoInvestment::strategyName) {
    throw FormatError("Unknown automatic investment strategy.");
  }
  keepRequiredIdentifier(object, "sourceCashEntityId");
  keepRequiredIdentifier(object, "targetInvestmentAccountId");
  defaultFrequency(object, path, context);
  for (const char* key : {"startDate", "endDate"}) dropInvalidOptionalDate(object, key, path, context);
  for (const char* key : {"startAnchor", "endAnchor"}) dropInvalidOptionalAnchor(object, key, path, context);
  if (fixedAmount) {
    defaultFiniteNumber(object, "amount", path, context);
    // The flag has two accepted keys. They are checked separately, so a bad value under one is
    // dropped without losing a good one under the other.
    for (const char* key : {"isInflationAdjusted", "inflationAdjusted"}) {
      dropInvalidOptionalBool(object, key, path, context);
    }
    dropInvalidOptionalDate(object, "inflationBaseDate", path, context);
  } else {
    defaultFiniteNumber(object, "incomePercentage", path, context);
    for (const char* key : {"incomeSourceIds", "incomeSourceTypes"})
      dropInvalidOptionalList(object, key, path, context);
  }
  return object;
}

// The text form of each element of the list under `key`; empty when absent.
std::vector<std::string> elementTexts(const Json& object, const char* key) {
  std::vector<std::string> texts;
  if (const Json* list = present(object, key)) {
    // Elements that are not strings are converted, not rejected: 7 becomes "7" and true becomes
    // "true". Strings keep their blanks.
    for (const auto& element : *list) texts.push_back(jsonread::valueText(element));
  }
  return texts;
}

// Expects the output of sanitizeAutoInvestment; on a raw element the strict readers could throw
// for values that the first pass would have repaired.
std::shared_ptr<const AutoInvestment> parseAutoInvestment(const Json& object) {
  std::string id = jsonread::requiredString(object, "id");
  // Copies the id as the fallback, so this has to happen before the id is moved into the common
  // fields.
  std::string name = jsonread::optionalString(object, "name").value_or(id);
  AutoInvestmentParams common{
      .id = std::move(id),
      .name = std::move(name),
      .sourceCashEntityId = jsonread::requiredString(object, "sourceCashEntityId"),
      .targetInvestmentAccountId = jsonread::requiredString(object, "targetInvestmentAccountId"),
      .frequency = parseFrequency(present(object, "frequency")),
      .startDate = parseOptionalDate(present(object, "startDate")),
      .endDate = parseOptionalDate(present(object, "endDate")),
      .startAnchor = parseDateAnchor(present(object, "startAnchor"), "autoInvestment.startAnchor"),
      .endAnchor = parseDateAnchor(present(object, "endAnchor"), "autoInvestment.endAnchor"),
  };
  // Whatever is not a fixed amount is built as an income percentage, which holds because the first
  // pass lets just these two strategies through.
  if (jsonread::requiredString(object, "strategy") == FixedAmountAutoInvestment::strategyName) {
    return std::make_shared<const FixedAmountAutoInvestment>(
        std::move(common), FixedAmountAutoInvestment::Params{
                               .amount = jsonread::optionalNumber(object, "amount").value_or(0.0),
                               .inflationAdjusted = inflationAdjustedFlag(object),
                               .inflationBaseDate = parseOptionalDate(present(object, "inflationBaseDate")),
                           });
  }
  std::vector<IncomeType> types;
  for (const auto& name : elementTexts(object, "incomeSourceTypes")) {
    // An unknown type is replaced, not left out. Dropping it from a list such as {"lottery"} would
    // leave the list empty, and without ids an empty list matches every income.
    types.push_back(parseIncomeType(name).value_or(IncomeType::customIncome));
  }
  return std::make_shared<const IncomePercentageAutoInvestment>(
      std::move(common), IncomePercentageAutoInvestment::Params{
                             .incomePercentage = jsonread::optionalNumber(object, "incomePercentage").value_or(0.0),
                             .incomeSourceIds = elementTexts(object, "incomeSourceIds"),
                             .incomeSourceTypes = std::move(types),
                         });
}

}  // namespace

std::shared_ptr<const AutoInvestment> readAutoInvestmentEntry(const Json& element, const std::string& path,
                                                              PlanDecodeContext& context) {
  return parseAutoInvestment(sanitizeAutoInvestment(element, path, context));
}

std::vector<std::shared_ptr<const AutoInvestment>> decodeAutoInvestments(const Json* value,
                                                                         PlanDecodeContext& context) {
  return parseListItems<std::shared_ptr<const AutoInvestment>>(
      value, "plan.autoInvestments", context,
      [&context](const Json& element, const std::string& path) {
        // An exception from here is what makes the list helper drop the entry.
        return readAutoInvestmentEntry(element, path, context);
      },
      [](const std::shared_ptr<const AutoInvestment>& investment) {
        // This is the trimmed id, so " ai1 " and "ai1" count as duplicates.
        return std::optional<std::string>(investment->id);
      });
}

}  // namespace kestrova::engine::plandecode
