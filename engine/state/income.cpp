#include "engine/state/income.h"

#include <utility>

namespace kestrova::engine {

Income::Income(IncomeParams p)
    : FlowEntity(EntityKind::income, EntityType::income, std::move(p.flow)),
      type(p.type),
      withholdingRate(p.withholdingRate),
      sourceName(std::move(p.sourceName)),
      isNetInvestmentIncome(p.isNetInvestmentIncome) {}

EntityMeta Income::meta() const {
  static const auto descriptions = prefixedNames(incomeTypeNames, "Income: ");
  return {EntityType::income, descriptions[static_cast<size_t>(type)]};
}

Income Income::copyWith(const FlowPatch& patch) const {
  Income copy = *this;
  copy.applyPatch(patch);
  return copy;
}

}  // namespace kestrova::engine
