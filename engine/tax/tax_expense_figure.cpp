#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

std::string taxExpenseId(std::string_view idPrefix, TaxFilingStatus filingStatus, int64_t year) {
  const std::string yearText = std::to_string(year);
  const std::string_view status = configKey(filingStatus);
  // Allocated once: settlements that keep their expenses make several a year.
  std::string id;
  id.reserve(idPrefix.size() + status.size() + yearText.size() + 2);
  id.append(idPrefix).append("_").append(status).append("_").append(yearText);
  return id;
}

}  // namespace kestrova::engine
