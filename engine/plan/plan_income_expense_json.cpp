/*
 * Converts incomes and expenses to and from their plan JSON. Writing puts down a shared head of
 * six keys and then the optional fields that are set. Decoding takes two passes: a tolerant one
 * repairs a copy of the element and records warnings in the context, then a strict one reads that
 * copy into the parameters of an immutable object. The strict pass relies on the repairs having
 * run, and what it still cannot read makes it throw, which rejects the entry.
 */
#include "engine/plan/plan_income_expense_json.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/base/enum_names.h"
#include "engine/base/json_read.h"
#include "engine/plan/decoder_field_readers.h"
#include "engine/plan/inflation_adjusted_flag.h"
#include "engine/state/value_ranges.h"

namespace kestrova::engine {
namespace {

// ---- writing

Json planValue(const DateTime& date) {
  // Dates are stored as a number of milliseconds since the epoch, so midnight UTC on 2025-01-15
  // becomes 1736899200000.
  return date.millisecondsSinceEpoch();
}
Json planValue(const DateAnchor& anchor) {
  return anchor.toJson();
}
template <typename T>
Json planValue(const T& value) {
  return value;
}

template <typename T>
void putIfSet(Json& json, const char* key, const std::optional<T>& value) {
  // The test is whether the optional holds something, not whether that value is truthy: a stored
  // false or 0 is written, and an empty optional leaves no key at all instead of a null.
  if (value) json[key] = planValue(*value);
}

// The keys every income and expense element starts with.
template <typename Type>
Json flowHead(const FlowEntity& flow, Type type) {
  // Keys appear in the output in the order they are assigned here, and the tests compare the
  // dumped text, so moving a line changes the document.
  Json json = Json::object();
  json["id"] = flow.id;
  json["name"] = flow.name;
  json["type"] = std::string(jsonName(type));
  json["annualAmount"] = flow.annualAmount;
  json["frequency"] = std::string(jsonName(flow.frequency()));
  json["inflationAdjusted"] = flow.isInflationAdjusted;
  return json;
}

// ---- decoding

// The optional keys whose repair differs between incomes and expenses.
struct OptionalFlowKeys {
  // The three lists are walked in order, numbers first, then texts, then bools, so their order is
  // also the order in which warnings are recorded.
  std::vector<std::string_view> numbers;
  std::vector<std::string_view> texts;
  std::vector<std::string_view> bools;
};

// Both spellings of the inflation flag are listed so that a bad value under either is dropped on
// its own, leaving the other to decide.
const OptionalFlowKeys incomeKeys{{"withholdingRate", "annualGrowthRate"},
                                  {"sourceName", "ownerId"},
                                  {"isInflationAdjusted", "inflationAdjusted", "isNetInvestmentIncome"}};

const OptionalFlowKeys expenseKeys{{"paymentDay", "annualGrowthRate"},
                                   {"vendorName", "ownerId", "notes"},
                                   {"isReimbursable", "isInflationAdjusted", "inflationAdjusted"}};

constexpr std::array<std::string_view, 3> dateKeys{"startDate", "endDate", "inflationBaseDate"};
constexpr std::array<std::string_view, 2> anchorKeys{"startAnchor", "endAnchor"};

// A repaired copy of one income or expense element; throws when the entry cannot be kept.
template <typename E, size_t N>
Json repairedFlow(const Json& element, const std::string& path, PlanDecodeContext& context,
                  const EnumNames<E, N>& typeNames, E customType, std::string_view customTypeMessage,
                  const OptionalFlowKeys& keys) {
  // Repairs are made on this copy, so the caller's element stays as it was.
  Json object = plandecode::stringKeyedObject(element);
  // The identifier has to be settled before the name, because a missing or blank name falls back
  // to it. An id of "  i1 " is stored as "i1", and that becomes the name too.
  object["id"] = plandecode::requiredIdentifier(object, "id");
  plandecode::defaultName(object, path, context);

  const Json* type = plandecode::present(object, "type");
  // The string check must come before get_ref, which needs a string. An absent or null type
  // becomes the custom type quietly, while an unknown name, wrong case or a number does so with a
  // warning.
  if (type == nullptr || !type->is_string() || !typeNames.parse(type->get_ref<const std::string&>())) {
    if (type != nullptr) context.warn(plandecode::fieldPath(path, "type"), customTypeMessage);
    object["type"] = std::string(typeNames.name(customType));
  }

  plandecode::defaultFiniteNumber(object, "annualAmount", path, context);
  plandecode::defaultFrequency(object, path, context);
  // From here on a bad value is removed from the copy, so the strict pass sees the field as absent
  // and does not fail on it.
  for (const auto key : dateKeys) plandecode::dropInvalidOptionalDate(object, key, path, context);
  for (const auto key : keys.numbers) plandecode::dropInvalidOptionalNumber(object, key, path, context);
  for (const auto key : keys.texts) plandecode::dropInvalidOptionalString(object, key, path, context);
  for (const auto key : keys.bools) plandecode::dropInvalidOptionalBool(object, key, path, context);
  for (const auto key : anchorKeys) plandecode::dropInvalidOptionalAnchor(object, key, path, context);
  return object;
}

// The fields incomes and expenses share, read strictly from a repaired element. `kind` names
// the anchors in failure messages.
template <typename Params, typename E, size_t N>
Params readFlowFields(const Json& object, const EnumNames<E, N>& typeNames, E customType, std::string_view kind) {
  Params params;
  FlowParams& flow = params.flow;
  flow.id = jsonread::requiredString(object, "id");
  flow.name = jsonread::requiredString(object, "name");
  const auto typeName = jsonread::optionalString(object, "type");
  // After a repair the type parses. The fallback covers a missing or unknown name if this is given
  // an element that was not repaired.
  params.type = (typeName ? typeNames.parse(*typeName) : std::nullopt).value_or(customType);
  flow.annualAmount = jsonread::optionalNumber(object, "annualAmount").value_or(0.0);
  // The current value is not part of the document, so a decoded flow starts out worth its yearly
  // amount.
  flow.value = flow.annualAmount;
  flow.frequency = plandecode::parseFrequency(plandecode::present(object, "frequency"));
  flow.startDate = plandecode::parseOptionalDate(plandecode::present(object, "startDate"));
  flow.endDate = plandecode::parseOptionalDate(plandecode::present(object, "endDate"));
  flow.inflationBaseDate = plandecode::parseOptionalDate(plandecode::present(object, "inflationBaseDate"));
  flow.annualGrowthRate = jsonread::optionalNumber(object, "annualGrowthRate");
  flow.ownerId = jsonread::optionalString(object, "ownerId");
  // Two keys can carry this flag. isInflationAdjusted wins when it holds a bool, otherwise
  // inflationAdjusted is used, so "yes" and true together give true.
  flow.isInflationAdjusted = plandecode::inflationAdjustedFlag(object);
  flow.startAnchor =
      plandecode::parseDateAnchor(plandecode::present(object, "startAnchor"), fmt::format("{}.startAnchor", kind));
  flow.endAnchor =
      plandecode::parseDateAnchor(plandecode::present(object, "endAnchor"), fmt::format("{}.endAnchor", kind));
  return params;
}

}  // namespace

// The order of the optional keys is part of the written form and differs from that of expenses:
// here inflationBaseDate comes near the end, there it directly follows the head.
Json incomeToPlanJson(const Income& income) {
  Json json = flowHead(income, income.type);
  putIfSet(json, "startDate", income.startDate);
  putIfSet(json, "endDate", income.endDate);
  putIfSet(json, "startAnchor", income.startAnchor);
  putIfSet(json, "endAnchor", income.endAnchor);
  putIfSet(json, "withholdingRate", income.withholdingRate);
  putIfSet(json, "sourceName", income.sourceName);
  putIfSet(json, "ownerId", income.ownerId);
  putIfSet(json, "annualGrowthRate", income.annualGrowthRate);
  putIfSet(json, "inflationBaseDate", income.inflationBaseDate);
  putIfSet(json, "isNetInvestmentIncome", income.isNetInvestmentIncome);
  return json;
}

Json expenseToPlanJson(const Expense& expense) {
  Json json = flowHead(expense, expense.type);
  putIfSet(json, "inflationBaseDate", expense.inflationBaseDate);
  putIfSet(json, "startDate", expense.startDate);
  putIfSet(json, "endDate", expense.endDate);
  putIfSet(json, "startAnchor", expense.startAnchor);
  putIfSet(json, "endAnchor", expense.endAnchor);
  putIfSet(json, "annualGrowthRate", expense.annualGrowthRate);
  putIfSet(json, "paymentDay", expense.paymentDay);
  putIfSet(json, "vendorName", expense.vendorName);
  putIfSet(json, "ownerId", expense.ownerId);
  // A plain bool with no unset state, so false is written too.
  json["isReimbursable"] = expense.isReimbursable;
  putIfSet(json, "notes", expense.notes);
  return json;
}

std::shared_ptr<const Income> decodePlanIncome(const Json& element, const std::string& path,
                                               PlanDecodeContext& context) {
  Json object = repairedFlow(element, path, context, incomeTypeNames, IncomeType::customIncome,
                             decodemsg::customIncomeType, incomeKeys);
  // Runs after the general repairs, which have already removed a rate that is not a number, so a
  // bad rate is warned about once. Rates of 0 and 1 are kept, while 1.5 and -0.1 are dropped and
  // leave the income without a rate.
  plandecode::dropOptionalNumberOutOfRange(object, "withholdingRate", &isWithholdingRate, path, context);
  auto params = readFlowFields<IncomeParams>(object, incomeTypeNames, IncomeType::customIncome, "income");
  params.withholdingRate = jsonread::optionalNumber(object, "withholdingRate");
  params.sourceName = jsonread::optionalString(object, "sourceName");
  params.isNetInvestmentIncome = jsonread::optionalBool(object, "isNetInvestmentIncome");
  return std::make_shared<const Income>(std::move(params));
}

std::shared_ptr<const Expense> decodePlanExpense(const Json& element, const std::string& path,
                                                 PlanDecodeContext& context) {
  // The repair checks that paymentDay is a number, not that it fits a whole number. A value such
  // as 1e300 therefore gets through to the strict read below, which throws and loses the entire
  // entry.
  const Json object = repairedFlow(element, path, context, expenseTypeNames, ExpenseType::customExpense,
                                   decodemsg::customExpenseType, expenseKeys);
  auto params = readFlowFields<ExpenseParams>(object, expenseTypeNames, ExpenseType::customExpense, "expense");
  // Cut toward zero; the day is not range-checked.
  params.paymentDay = jsonread::optionalWholeNumber(object, "paymentDay");
  params.vendorName = jsonread::optionalString(object, "vendorName");
  params.notes = jsonread::optionalString(object, "notes");
  // By now a value that is not a bool has been dropped with a warning, so it ends up as false just
  // as an absent one does.
  params.isReimbursable = jsonread::optionalBool(object, "isReimbursable").value_or(false);
  return std::make_shared<const Expense>(std::move(params));
}

}  // namespace kestrova::engine
