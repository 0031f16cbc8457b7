/*
 * Implements the two kinds of automatic investment: whether they are scheduled, which incomes a
 * percentage applies to, how they are copied with new dates and how they are written as JSON. The
 * base class writes the common keys and then calls a virtual hook for those of the kind. Re-dating
 * goes through one template that copies the concrete type, so the original, which others may
 * share, is left unchanged.
 */
#include "engine/plan/auto_investment.h"

#include <algorithm>
#include <utility>

#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// Kind is the concrete class, so the copy keeps the fields of its kind. Both dates are
// overwritten: passing nullopt clears a date, it does not keep the old one.
template <typename Kind>
std::shared_ptr<const AutoInvestment> copyWithDates(const Kind& investment, std::optional<DateTime> start,
                                                    std::optional<DateTime> end) {
  auto copy = std::make_shared<Kind>(investment);
  copy->startDate = start;
  copy->endDate = end;
  return copy;
}

template <typename T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

AutoInvestment::AutoInvestment(AutoInvestmentKind kind, AutoInvestmentParams params)
    : id(std::move(params.id)),
      name(std::move(params.name)),
      sourceCashEntityId(std::move(params.sourceCashEntityId)),
      targetInvestmentAccountId(std::move(params.targetInvestmentAccountId)),
      frequency(params.frequency),
      startDate(params.startDate),
      endDate(params.endDate),
      startAnchor(std::move(params.startAnchor)),
      endAnchor(std::move(params.endAnchor)),
      kind_(kind) {}

bool AutoInvestment::shouldSchedule() const {
  return frequency != Frequency::never;
}

Json AutoInvestment::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  json["strategy"] = strategyType();
  json["sourceCashEntityId"] = sourceCashEntityId;
  json["targetInvestmentAccountId"] = targetInvestmentAccountId;
  json["frequency"] = jsonName(frequency);
  // Unset optionals leave their key out instead of writing null.
  if (startDate) json["startDate"] = startDate->millisecondsSinceEpoch();
  if (endDate) json["endDate"] = endDate->millisecondsSinceEpoch();
  if (startAnchor) json["startAnchor"] = startAnchor->toJson();
  if (endAnchor) json["endAnchor"] = endAnchor->toJson();
  writeKindFields(json);
  return json;
}

FixedAmountAutoInvestment::FixedAmountAutoInvestment(AutoInvestmentParams common, Params params)
    : AutoInvestment(AutoInvestmentKind::fixedAmount, std::move(common)),
      amount(params.amount),
      inflationAdjusted(params.inflationAdjusted),
      inflationBaseDate(params.inflationBaseDate) {}

bool FixedAmountAutoInvestment::shouldSchedule() const {
  // The comparison is also false for NaN, so such an amount gets no events either.
  return AutoInvestment::shouldSchedule() && amount > 0;
}

std::shared_ptr<const AutoInvestment> FixedAmountAutoInvestment::withDates(std::optional<DateTime> start,
                                                                           std::optional<DateTime> end) const {
  return copyWithDates(*this, start, end);
}

void FixedAmountAutoInvestment::writeKindFields(Json& json) const {
  json["amount"] = amount;
  // Written only when true; a document without the key stands for false.
  if (inflationAdjusted) json["inflationAdjusted"] = true;
  if (inflationBaseDate) json["inflationBaseDate"] = inflationBaseDate->millisecondsSinceEpoch();
}

IncomePercentageAutoInvestment::IncomePercentageAutoInvestment(AutoInvestmentParams common, Params params)
    : AutoInvestment(AutoInvestmentKind::incomePercentage, std::move(common)),
      incomePercentage(params.incomePercentage),
      incomeSourceIds(std::move(params.incomeSourceIds)),
      incomeSourceTypes(std::move(params.incomeSourceTypes)) {}

bool IncomePercentageAutoInvestment::appliesToIncome(const Income& income) const {
  // With ids {"i1"} and types {salary}, income i1 matches whatever its type, i2 matches if it is a
  // salary, and another i2 does not. With the ids alone, i2 falls through to the last line and is
  // refused, since that line accepts an income only when both lists are empty.
  if (!incomeSourceIds.empty() && contains(incomeSourceIds, income.id)) return true;
  if (!incomeSourceTypes.empty()) return contains(incomeSourceTypes, income.type);
  return incomeSourceIds.empty();
}

std::shared_ptr<const AutoInvestment> IncomePercentageAutoInvestment::withDates(std::optional<DateTime> start,
                                                                                std::optional<DateTime> end) const {
  return copyWithDates(*this, start, end);
}

void IncomePercentageAutoInvestment::writeKindFields(Json& json) const {
  json["incomePercentage"] = incomePercentage;
  // An empty list means no restriction, and so does a missing key, so nothing is lost by leaving
  // it out.
  if (!incomeSourceIds.empty()) json["incomeSourceIds"] = incomeSourceIds;
  if (!incomeSourceTypes.empty()) {
    Json types = Json::array();
    for (const IncomeType type : incomeSourceTypes) types.push_back(jsonName(type));
    json["incomeSourceTypes"] = std::move(types);
  }
}

}  // namespace kestrova::engine
