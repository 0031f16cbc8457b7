#include "engine/tax/us/us_tax_expense.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/state/expense.h"

namespace kestrova::engine {

EntityPtr usTaxExpense(const TaxRulePack& pack, std::string_view component, TaxFilingStatus filingStatus, int64_t year,
                       double amount, const Json& details, const DateTime& time, ExpenseType type) {
  const TaxExpenseDescriptor& descriptor = pack.descriptorFor(std::string(component));
  const std::string yearText = std::to_string(year);
  const std::string_view status = configKey(filingStatus);
  // Settlements that keep their entities make several a year: each text is allocated once.
  std::string id;
  id.reserve(descriptor.idPrefix.size() + status.size() + yearText.size() + 2);
  id.append(descriptor.idPrefix).append("_").append(status).append("_").append(yearText);
  std::string name;
  name.reserve(descriptor.label.size() + yearText.size() + 1);
  name.append(descriptor.label).append(" ").append(yearText);
  return std::make_shared<Expense>(ExpenseParams{
      .flow = {.id = std::move(id),
               .name = std::move(name),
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
