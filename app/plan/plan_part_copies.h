#pragma once

#include <memory>

#include "engine/plan/auto_investment.h"
#include "engine/plan/roth_conversion_strategy.h"

namespace kestrova::app {

// A plan holds its automatic investments and Roth conversion strategies as shared immutable
// objects of several kinds; a changed one is a new object of the same kind, every field copied
// and then changed by `edit`.

namespace detail {
template <typename Kind, typename Base, typename Edit>
std::shared_ptr<const Base> editedCopyAs(const Base& part, Edit&& edit) {
  auto copy = std::make_shared<Kind>(static_cast<const Kind&>(part));
  edit(static_cast<Base&>(*copy));
  return copy;
}
}  // namespace detail

template <typename Edit>
std::shared_ptr<const engine::AutoInvestment> editedCopy(const engine::AutoInvestment& investment, Edit&& edit) {
  using namespace engine;
  if (investment.strategyType() == FixedAmountAutoInvestment::strategyName) {
    return detail::editedCopyAs<FixedAmountAutoInvestment>(investment, edit);
  }
  return detail::editedCopyAs<IncomePercentageAutoInvestment>(investment, edit);
}

template <typename Edit>
std::shared_ptr<const engine::RothConversionStrategy> editedCopy(const engine::RothConversionStrategy& strategy,
                                                                 Edit&& edit) {
  using namespace engine;
  if (strategy.strategyType() == ScheduledRothConversion::strategyName) {
    return detail::editedCopyAs<ScheduledRothConversion>(strategy, edit);
  }
  if (strategy.strategyType() == FillBracketRothConversion::strategyName) {
    return detail::editedCopyAs<FillBracketRothConversion>(strategy, edit);
  }
  return detail::editedCopyAs<EffectiveRateRothConversion>(strategy, edit);
}

}  // namespace kestrova::app
