#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/investment_account_type.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

class RunContext;

// The type of the account holding `entity`, following its sources over at most four entities.
std::optional<InvestmentAccountType> accountTypeForEntity(RunContext& run, const Entity& entity);
// The id of the account holding `entity`, following its sources over at most six entities.
std::optional<std::string> resolveAccountIdForEntity(RunContext& run, const Entity& entity);
// Whether resolveAccountIdForEntity finds `accountId`, or any account, without copying the id.
bool isHeldInAccount(RunContext& run, const Entity& entity, const std::string& accountId);
bool isHeldInAnAccount(RunContext& run, const Entity& entity);
// The treatment of the account holding `entity`; unknown without one.
TaxTreatment resolveTaxTreatmentForEntity(RunContext& run, const Entity& entity);
// The sum of the values of the run's entities held in `account`.
double accountBalance(RunContext& run, const NumberedAccount& account, const RunState& state);

// The household's cash: the start snapshot's cash holdings, then the run-made cash. May be
// negative.
double totalCashValue(RunContext& run, const RunState& state);
// The cash, stock and bond holdings sum to less than -0.01.
bool holdingsOverdrawn(const RunState& state);
// holdingsOverdrawn, answered without a call while no value is below zero: a sum of values none
// of which is negative is not negative, and this runs after every event.
inline bool isOutOfFunds(const RunState& state) {
  return state.entities.anyValueBelowZero() && holdingsOverdrawn(state);
}

// The period's derived entities that count toward taxable income.
std::vector<EntityPtr> filterTaxableIncomeEntities(RunContext& run, const std::vector<EntityPtr>& entities);
// The capital gains among `entities`.
double summarizeTaxableInvestmentIncome(const std::vector<EntityPtr>& entities);
// Appends the year's "Taxable Capital Gains" entity when `total` is above 0.01.
void appendInvestmentIncomeSummaries(const DateTime& eventTime, const DateTime& periodStart, double total,
                                     std::vector<EntityPtr>& taxEntities);

}  // namespace kestrova::engine
