#pragma once

#include <string_view>

#include "engine/state/income_type.h"

namespace kestrova::engine {

// How the tax side treats an income type.
struct IncomeMeta {
  IncomeType type;
  std::string_view description;
  bool isTaxable;
  // Earnings subject to the Social Security payroll tax, per owner.
  bool isSocialSecurityEarnedIncome;
  // Earnings subject to the Medicare payroll tax, per owner.
  bool isMedicareEarnedIncome;
  bool isEarnedIncome;
  // Default for incomes that do not say whether they are net investment income.
  bool isNetInvestmentIncome;
};

struct IncomeMetaRegistry {
  // The row of `type`; every type has one.
  static const IncomeMeta& getMeta(IncomeType type);
};

}  // namespace kestrova::engine
