/*
 * Turns a plan's automatic investments into rows of display text. A caller first merges the names
 * with accountNameMap, then hands the map to autoInvestmentRows, which looks up both ends of each
 * rule in it. The summary needs only the number of rules. Nothing is kept between calls, and rows
 * compare by value, so a caller can tell whether a table needs filling again.
 */
#include "ui/pages/plansettings/auto_investment_rows.h"

#include "app/shaping/account_display_names.h"
#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "ui/text/enum_labels.h"

namespace kestrova::ui {

namespace {

QString nameOf(const std::string& id, const AccountNames& names) {
  const std::string* name = names.find(id);
  return QString::fromStdString(name ? *name : id);
}

}  // namespace

AccountNames accountNameMap(const AccountNames& known, const engine::CurrentFinancialState& today) {
  AccountNames names = known;
  std::vector<engine::InvestmentAccountPtr> accounts(today.cashAccounts.begin(), today.cashAccounts.end());
  accounts.insert(accounts.end(), today.investmentAccounts.begin(), today.investmentAccounts.end());
  // Today's names go in last and replace a known name under the same id; ids found only in `known`
  // stay, so a deleted account keeps its name.
  for (const auto& [id, name] : app::accountDisplayNamesByAnyId(accounts)) names.insertOrAssign(id, name);
  return names;
}

std::vector<AutoInvestmentRow> autoInvestmentRows(const engine::FinancialPlan& plan, const AccountNames& names) {
  std::vector<AutoInvestmentRow> rows;
  for (const engine::AutoInvestmentPtr& rule : plan.autoInvestments) {
    QString strategy;
    QString amount;
    // A rule of neither kind still gets a row, with strategy and amount left empty.
    if (const auto* fixed = dynamic_cast<const engine::FixedAmountAutoInvestment*>(rule.get())) {
      strategy = QStringLiteral("Fixed Amount");
      amount = QString::fromStdString(app::formatCurrency(fixed->amount));
    } else if (const auto* share = dynamic_cast<const engine::IncomePercentageAutoInvestment*>(rule.get())) {
      strategy = QStringLiteral("Income Percentage");
      // The share is stored as a fraction: 0.125 becomes 12.5 and shows as "12.5%".
      amount = QString::fromStdString(engine::fixedText(share->incomePercentage * 100, 1)) + QStringLiteral("%");
    }
    rows.push_back({rule->id,
                    {QString::fromStdString(rule->name), strategy, amount, frequencyLabel(rule->frequency),
                     nameOf(rule->sourceCashEntityId, names) + QStringLiteral(" → ") +
                         nameOf(rule->targetInvestmentAccountId, names)}});
  }
  return rows;
}

QString autoInvestmentsSummary(size_t count) {
  if (count == 0) return QStringLiteral("No automatic contributions set up");
  return QString::number(count) + (count == 1 ? QStringLiteral(" rule") : QStringLiteral(" rules"));
}

}  // namespace kestrova::ui
