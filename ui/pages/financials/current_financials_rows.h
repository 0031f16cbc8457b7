#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/plan/plan_account_repair.h"
#include "engine/state/current_financial_state.h"
#include "ui/controls/owner_selector.h"

// What the Current Financials page shows of today's finances, as texts: the cells of each
// table's rows, the totals and the lines of an account deletion's impact. Pure.
namespace kestrova::ui {

using RowCells = std::vector<QString>;

RowCells cashAccountCells(const engine::SavingAccount& account);
// An account without a cost basis shows its balance as the cost basis.
RowCells investmentAccountCells(const engine::InvestmentAccount& account, const PlanOwnerOptions& owners);
// An asset without a loan shows an em dash for its loan balance, rate and payment.
RowCells assetCells(const engine::Asset& asset, const engine::DateTime& asOf);
RowCells debtCells(const engine::Debt& debt);

// The loan's own payment; else 0 for a term under a month; else the level payment of the loan
// balance over the months of the term left at `asOf`.
double assetMonthlyPayment(const engine::Asset& asset, const engine::DateTime& asOf);
// A fraction as a percentage with exactly two decimals: 0.05 gives "5.00%".
QString ratePercentText(double rate);

// "Total assets", "Debts" and "Current net worth" in compact money.
struct SnapshotTotalTexts {
  QString assets;
  QString debts;
  QString netWorth;
  bool operator==(const SnapshotTotalTexts&) const = default;
};
SnapshotTotalTexts snapshotTotalTexts(const engine::CurrentFinancialState& state);

// What the plans would lose, one line per kind of loss, in a fixed order; empty when nothing.
QStringList accountDeletionImpactLines(const app::PlanReferenceRepairImpact& impact);

}  // namespace kestrova::ui
