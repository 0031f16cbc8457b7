#include "engine/tax/us/us_tax_expense.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/state/expense.h"

namespace kestrova::engine {

EntityPtr usTaxExpense(const TaxRulePack& pack, std::string_view component, TaxFilingStatus filingStatus, int64_t year,
                       double amount, const Json& details, const DateTime& time, ExpenseType type) {
  const TaxExpenseDescriptor& descriptor = pack.descriptorFor(std::string(component));
  const std::string yearText = std::to_string(year);
  return std::make_shared<Expense>(ExpenseParams{
      .flow = {.id = descriptor.idPrefix + "_" + std::string(configKey(filingStatus)) + "_" + yearText,
               .name = descriptor.label + " " + yearText,
               .value = amount,
               .annualAmount = amount,
               .frequency = Frequency::annual,
               .inflationAdjustedValue = amount,
               .startDate = time},
      .type = type,
      .notes = details.is_null() ? std::nullopt : std::optional<std::string>(details.dump()),
  });
}

}  // namespace kestrova::engine
