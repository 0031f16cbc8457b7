#pragma once

#include <QString>

#include "engine/base/frequency.h"
#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/state/asset_type.h"
#include "engine/state/debt.h"
#include "engine/state/entity_type.h"
#include "engine/state/income_type.h"
#include "engine/state/investment_account_type.h"
#include "engine/state/tax_filing_status.h"

class QFontMetrics;

// The English labels of the engine's enums, as the forms, tables and drop-downs show them.
namespace kestrova::ui {

QString frequencyLabel(engine::Frequency value);
QString incomeTypeLabel(engine::IncomeType value);
QString expenseTypeLabel(engine::ExpenseType value);
QString assetTypeLabel(engine::AssetType value);
QString debtTypeLabel(engine::DebtType value);
QString investmentAccountTypeLabel(engine::InvestmentAccountType value);
QString entityTypeLabel(engine::EntityType value);
QString withdrawalAccountBucketLabel(engine::WithdrawalAccountBucket value);
QString taxFilingStatusLabel(engine::TaxFilingStatus value);

// A drop-down item's label: the text on one line, cut with an ellipsis where it does not fit.
QString localizedDropdownText(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace kestrova::ui
