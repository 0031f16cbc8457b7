/*
 * Turns the record of one projected period into net worth figures, a short JSON summary and a
 * detailed JSON listing. The summary works out its tax, adjusted cash flow and per-type totals
 * from the entity lists, but writes the plain net cash flow and net worth change as stored. The
 * listing builds its entries from a shared head, followed by the keys that suit the entity's
 * class. Dates formatted here are ISO 8601 text, and amounts pass through moneyText.
 */
#include "engine/results/plan_projection_snapshot.h"

#include <fmt/format.h>

#include "engine/base/money_text.h"
#include "engine/base/numbers.h"
#include "engine/base/ordered_map.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

bool isInvestmentIncome(const Entity& entity) {
  // Class and type must both match: an entity of another class is not counted here, even if its
  // type is interest.
  if (!isa<BasicEntity>(entity)) return false;
  const EntityType type = entity.entityType();
  return type == EntityType::dividend || type == EntityType::interest;
}

// `select` is called with each entity by reference, so the list must hold no null pointer. An
// empty list gives 0.
template <typename Select>
double inflationAdjustedSum(const std::vector<EntityPtr>& entities, Select select) {
  double sum = 0;
  for (const auto& entity : entities) {
    if (select(*entity)) sum += entity->inflationAdjustedValue;
  }
  return sum;
}

Json assumptionsJson(const std::vector<FinancialAssumption>& assumptions) {
  Json list = Json::array();
  for (const auto& assumption : assumptions) list.push_back(assumption.toJson());
  return list;
}

// The dates, "appliedAt" and source that holdings and expenses write after their own keys.
void writeTimingAndSource(Json& json, const Entity& entity) {
  if (entity.startDate) json["startDate"] = entity.startDate->toIso8601String();
  if (entity.endDate) json["endDate"] = entity.endDate->toIso8601String();
  // The end date wins when both are set; with only a start date that one is used, and with neither
  // the key is left out.
  if (const auto applied = entity.endDate ? entity.endDate : entity.startDate) {
    json["appliedAt"] = applied->toIso8601String();
  }
  // Only the direct source is named, by id and type, so a reader follows a longer chain through
  // the ids.
  if (entity.generatedFrom) {
    json["generatedFrom"] = {{"id", entity.generatedFrom->id}, {"type", jsonName(entity.generatedFrom->entityType())}};
  }
}

// The type text is passed in because expenses write a fixed word there instead of the name of
// their entity type.
Json entityHead(const Entity& entity, std::string_view type) {
  Json json = Json::object();
  json["id"] = entity.id;
  json["name"] = entity.name;
  json["type"] = type;
  json["value"] = moneyText(entity.value);
  json["inflationAdjustedValue"] = moneyText(entity.inflationAdjustedValue);
  return json;
}

Json entityEntry(const Entity& entity) {
  Json json = entityHead(entity, jsonName(entity.entityType()));
  // Entities of other classes get the head alone, without frequency, dates or source.
  if (const auto* holding = dynCast<BasicEntity>(&entity)) {
    json["frequency"] = jsonName(holding->frequency());
    writeTimingAndSource(json, entity);
  }
  return json;
}

Json expenseEntry(const Expense& expense) {
  Json json = entityHead(expense, "expense");
  json["frequency"] = jsonName(expense.frequency());
  writeTimingAndSource(json, expense);
  return json;
}

Json entityEntries(const std::vector<EntityPtr>& entities) {
  Json list = Json::array();
  for (const auto& entity : entities) list.push_back(entityEntry(*entity));
  return list;
}

Json accountsDetails(const FinancialSnapshot& snapshot) {
  Json cash = Json::array();
  for (const auto& account : snapshot.cashAccounts) {
    cash.push_back({{"id", account->id},
                    {"name", account->name},
                    {"ownerIds", account->ownerIds},
                    {"balance", moneyText(account->balance)}});
  }
  Json investments = Json::array();
  for (const auto& account : snapshot.investmentAccounts) {
    const auto* summary = dynCast<InvestmentSummaryAccount>(account.get());
    // An account of another class, or one with no known basis, is written with 0, so a 0 in the
    // output does not prove that nothing was paid.
    const double costBasis = summary ? summary->costBasis().value_or(0.0) : 0.0;
    investments.push_back({{"id", account->id},
                           {"name", account->name},
                           {"ownerIds", account->ownerIds},
                           {"type", jsonName(account->type)},
                           {"balance", moneyText(account->totalBalance())},
                           {"costBasis", moneyText(costBasis)}});
  }
  Json assets = Json::array();
  for (const auto& asset : snapshot.assets) {
    Json json = {{"id", asset->id},
                 {"name", asset->name},
                 {"value", moneyText(asset->currentValue)},
                 {"inflationAdjustedValue", moneyText(asset->inflationAdjustedValue)}};
    // Without a loan both keys are absent. With one, a value of 300 and a loan of 200 give an
    // equity of 100; a loan above the value makes it negative.
    if (asset->loan) {
      json["loanBalance"] = moneyText(asset->loanBalance);
      json["equity"] = moneyText(asset->currentValue - asset->loanBalance);
    }
    assets.push_back(std::move(json));
  }
  Json debts = Json::array();
  for (const auto& debt : snapshot.debts) {
    debts.push_back({{"id", debt->id}, {"name", debt->name}, {"balance", moneyText(debt->currentBalance)}});
  }
  Json json = Json::object();
  json["date"] = snapshot.date.toIso8601String();
  json["cashAccounts"] = std::move(cash);
  json["investmentAccounts"] = std::move(investments);
  json["assets"] = std::move(assets);
  json["debts"] = std::move(debts);
  return json;
}

}  // namespace

std::string PlanProjectionSnapshot::notesFor(const Period& period) {
  return fmt::format("Projection snapshot for {}", period.start.year());
}

double PlanProjectionSnapshot::totalNetWorth() const {
  // The member pointer picks the field to sum, so the plain and adjusted net worth follow the same
  // rule for signs.
  return netWorthOf(endingEntities, &Entity::value);
}

double PlanProjectionSnapshot::totalNetWorthInflationAdjusted() const {
  return netWorthOf(endingEntities, &Entity::inflationAdjustedValue);
}

Json PlanProjectionSnapshot::toJson() const {
  double taxTotal = 0;
  double taxInflationAdjusted = 0;
  for (const auto& entity : taxEntities) {
    // Tax entities may include records that are no expense. They add nothing to these totals but
    // are still part of "taxEntitiesCount".
    if (isa<Expense>(*entity)) {
      taxTotal += entity->value;
      taxInflationAdjusted += entity->inflationAdjustedValue;
    }
  }
  // Incomes plus dividends and interest, less expenses and taxes. Adjusted amounts of 100, 10, 60
  // and 20 give 100 + 10 - 60 - 20 = 30. It is summed from the entities, not scaled from
  // netCashFlow.
  const double adjustedCashFlow = inflationAdjustedSum(derivedEntities, isa<Income, Entity>) +
                                  inflationAdjustedSum(derivedEntities, isInvestmentIncome) -
                                  inflationAdjustedSum(derivedEntities, isa<Expense, Entity>) - taxInflationAdjusted;

  double endingValues = 0;
  double endingAdjustedValues = 0;
  OrderedMap<EntityType, double> totalsByType;
  OrderedMap<EntityType, double> adjustedTotalsByType;
  for (const auto& entity : endingEntities) {
    // Values are added as they stand, debts included, because these sums only serve to find a
    // price index and not a net worth.
    endingValues += entity->value;
    endingAdjustedValues += entity->inflationAdjustedValue;
    // The first entity of a type creates its entry, and later ones add to it.
    totalsByType[entity->entityType()] += entity->value;
    adjustedTotalsByType[entity->entityType()] += entity->inflationAdjustedValue;
  }
  // The ratio of plain to adjusted values: 1300 over 1040 gives 1.25. With an adjusted sum of 0
  // the index is 1, which leaves the change below as it is.
  const double endingIndex = endingAdjustedValues == 0 ? 1.0 : endingValues / endingAdjustedValues;
  // Dividing brings the change to adjusted money: 500 at 1.25 becomes 400. Ending values that sum
  // to 0 give an index of 0, and the plain change is used to avoid dividing by it.
  const double adjustedNetWorthChange = endingIndex == 0 ? netWorthChange : netWorthChange / endingIndex;
  const auto moneyByType = [](const OrderedMap<EntityType, double>& totals) {
    Json json = Json::object();
    for (const auto& [type, total] : totals) json[std::string(jsonName(type))] = moneyText(total);
    return json;
  };

  Json json = Json::object();
  json["period"] = period.toJson();
  // The same counts as in the run's JSON, but with the date passed in as text instead of
  // milliseconds.
  json["projectedSnapshot"] = projectedSnapshot.countsJson(projectedSnapshot.date.toIso8601String());
  json["projectedIncomesCount"] = projectedIncomes.size();
  json["projectedExpensesCount"] = projectedExpenses.size();
  json["derivedEntitiesCount"] = derivedEntities.size();
  json["taxEntitiesCount"] = taxEntities.size();
  json["taxEntitiesTotal"] = moneyText(taxTotal);
  json["inflationAdjustedTaxEntitiesTotal"] = moneyText(taxInflationAdjusted);
  json["investmentIncomeEntitiesCount"] = investmentIncomeEntities.size();
  json["capitalGainEntitiesCount"] = capitalGainEntities.size();
  json["netCashFlow"] = moneyText(netCashFlow);
  json["inflationAdjustedNetCashFlow"] = moneyText(adjustedCashFlow);
  json["netWorthChange"] = moneyText(netWorthChange);
  json["inflationAdjustedNetWorthChange"] = moneyText(adjustedNetWorthChange);
  json["notes"] = notes;
  json["endingTotalsByType"] = moneyByType(totalsByType);
  json["inflationAdjustedEndingTotalsByType"] = moneyByType(adjustedTotalsByType);
  json["assumptions"] = assumptionsJson(assumptions);
  return json;
}

Json PlanProjectionSnapshot::toDetailsJson() const {
  Json taxes = Json::array();
  for (const auto& entity : taxEntities) {
    const auto* expense = dynCast<Expense>(entity.get());
    // Only tax expenses take the expense form. Expenses among the derived entities go through
    // entityEntry and keep the name of their own type.
    taxes.push_back(expense ? expenseEntry(*expense) : entityEntry(*entity));
  }
  Json json = Json::object();
  json["period"] = period.toJson();
  json["projectedSnapshot"] = accountsDetails(projectedSnapshot);
  json["projectedIncomes"] = Json::array();
  json["projectedExpenses"] = Json::array();
  json["derivedEntities"] = entityEntries(derivedEntities);
  json["taxEntities"] = std::move(taxes);
  json["investmentIncomeEntities"] = entityEntries(investmentIncomeEntities);
  json["capitalGainEntities"] = entityEntries(capitalGainEntities);
  json["netCashFlow"] = moneyText(netCashFlow);
  json["netWorthChange"] = moneyText(netWorthChange);
  json["notes"] = notes;
  json["assumptions"] = assumptionsJson(assumptions);
  return json;
}

std::string PlanProjectionSnapshot::toString() const {
  // A period ending at the first instant of the next year shows both years, such as 2030-2031.
  // Amounts take two decimals.
  return fmt::format("PlanProjectionSnapshot(period: {}-{}, netCashFlow: ${}, netWorthChange: ${})",
                     period.start.year(), period.end.year(), fixedText(netCashFlow, 2), fixedText(netWorthChange, 2));
}

}  // namespace kestrova::engine
