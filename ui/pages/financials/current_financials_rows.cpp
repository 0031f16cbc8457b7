/*
 * Turns accounts, assets, debts and totals into the texts a reader sees, and an account deletion's
 * impact into sentences. Each result is built from the arguments alone. Cells carry no column
 * names, so their order is the contract with the table that shows them. Money and rates go through
 * shared helpers, which keeps asset and debt rows in the same format.
 */
#include "ui/pages/financials/current_financials_rows.h"

#include "app/shaping/formatting.h"
#include "app/state/plans/plan_checks.h"
#include "engine/api/loan_payment.h"
#include "engine/base/numbers.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/saving_account.h"
#include "ui/text/enum_labels.h"

namespace kestrova::ui {
namespace {

QString money(double value) {
  return QString::fromStdString(app::formatCurrency(value));
}

// Keeps order and duplicates: two entries named "Save" give "Save, Save". An empty list gives an
// empty text, so callers check for names first.
QString joined(const std::vector<std::string>& names) {
  QStringList list;
  for (const auto& name : names) list << QString::fromStdString(name);
  return list.join(QStringLiteral(", "));
}

const QString emDash = QStringLiteral("\u2014");

}  // namespace

RowCells cashAccountCells(const engine::SavingAccount& account) {
  return {QString::fromStdString(account.name), money(account.balance)};
}

RowCells investmentAccountCells(const engine::InvestmentAccount& account, const PlanOwnerOptions& owners) {
  const double balance = account.totalBalance();
  // Only a missing cost basis falls back to the balance; a stored 0 is a value and is shown as
  // such.
  return {QString::fromStdString(account.name),
          investmentAccountTypeLabel(account.type),
          money(balance),
          money(account.costBasis().value_or(balance)),
          account.reinvestDividends ? QStringLiteral("Yes") : QStringLiteral("No"),
          QString::fromStdString(owners.accountOwnerLabel(account.ownerIds))};
}

RowCells assetCells(const engine::Asset& asset, const engine::DateTime& asOf) {
  RowCells cells = {QString::fromStdString(asset.name), assetTypeLabel(asset.assetType), money(asset.currentValue)};
  if (!asset.loan) {
    // Three dashes take the place of the three loan cells, so a row has six cells with or without
    // a loan.
    cells.insert(cells.end(), {emDash, emDash, emDash});
  } else {
    // The balance is the asset's own loanBalance, the same figure assetMonthlyPayment spreads over
    // the months left.
    cells.insert(cells.end(), {money(asset.loanBalance), ratePercentText(asset.loan->annualInterestRate),
                               money(assetMonthlyPayment(asset, asOf))});
  }
  return cells;
}

RowCells debtCells(const engine::Debt& debt) {
  return {QString::fromStdString(debt.name), debtTypeLabel(debt.debtType), money(debt.currentBalance),
          ratePercentText(debt.interestRate), money(debt.monthlyPayment)};
}

double assetMonthlyPayment(const engine::Asset& asset, const engine::DateTime& asOf) {
  if (!asset.loan) return 0;
  const engine::AssetLoanTerms& loan = *asset.loan;
  // Tests whether a payment is present, not its size, so a stored payment of 0 is returned and
  // nothing is calculated.
  if (loan.monthlyPayment) return *loan.monthlyPayment;
  // Has to come before the schedule, which needs at least one month to spread the balance over.
  if (loan.termMonths < 1) return 0;
  return engine::scheduledLoanMonthlyPayment(asOf, loan.startDate, loan.termMonths, loan.annualInterestRate,
                                             asset.loanBalance);
}

QString ratePercentText(double rate) {
  // The rate must be a fraction: 0.0425 gives "4.25%", while 4.25 would give "425.00%".
  return QString::fromStdString(engine::fixedText(rate * 100, 2)) + QStringLiteral("%");
}

SnapshotTotalTexts snapshotTotalTexts(const engine::CurrentFinancialState& state) {
  const app::SnapshotTotals totals = app::calculateSnapshotTotals(state.toFinancialSnapshot());
  const auto compact = [](double value) { return QString::fromStdString(app::formatCurrencyCompact(value)); };
  // Each total is shortened on its own, so the shown texts need not add up: 500 less 1,400 reads
  // "$500", "$1K" and "-$900".
  return {compact(totals.assets), compact(totals.debts), compact(totals.netWorth)};
}

QStringList accountDeletionImpactLines(const app::PlanReferenceRepairImpact& impact) {
  QStringList lines;
  // The count only decides whether the line appears; two repairs read the same as one.
  if (impact.cashPolicyRepairs > 0) {
    lines << QStringLiteral(
        "Repair cash policy routes; unavailable sales retain income and unavailable surplus investments stop.");
  }
  if (impact.withdrawalReferencesRemoved > 0) {
    lines << QStringLiteral("Remove %1 withdrawal policy reference(s).").arg(impact.withdrawalReferencesRemoved);
  }
  if (impact.depositReferencesRemoved > 0) {
    lines << QStringLiteral("Remove %1 income deposit reference(s).").arg(impact.depositReferencesRemoved);
  }
  if (impact.rmdReferencesRemoved > 0) {
    lines << QStringLiteral("Remove %1 RMD reference(s).").arg(impact.rmdReferencesRemoved);
  }
  if (!impact.deletedAutoInvestmentNames.empty()) {
    lines << QStringLiteral("Delete auto-investments: ") + joined(impact.deletedAutoInvestmentNames) +
                 QStringLiteral(".");
  }
  if (!impact.deletedRothConversionNames.empty()) {
    lines << QStringLiteral("Delete Roth conversions: ") + joined(impact.deletedRothConversionNames) +
                 QStringLiteral(".");
  }
  // The sentence needs both the names and the count, so it is left out when either is missing.
  if (!impact.updatedRothConversionNames.empty() && impact.rothSourceReferencesRemoved > 0) {
    // arg() binds only to the last literal, so a strategy name that contains "%1" is left as it
    // is.
    lines << QStringLiteral("Update Roth conversions ") + joined(impact.updatedRothConversionNames) +
                 QStringLiteral(" and remove %1 source account reference(s).").arg(impact.rothSourceReferencesRemoved);
  }
  return lines;
}

}  // namespace kestrova::ui
