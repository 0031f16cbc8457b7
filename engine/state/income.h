#pragma once

#include <memory>

#include <optional>
#include <string>

#include "engine/state/flow_entity.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

struct IncomeParams {
  FlowParams flow;
  IncomeType type = IncomeType::salary;
  std::optional<double> withholdingRate;
  std::optional<std::string> sourceName;
  std::optional<bool> isNetInvestmentIncome;
};

// A recurring or one-time income of one household member.
class Income : public FlowEntity {
 public:
  explicit Income(IncomeParams params);

  IncomeType type = IncomeType::salary;
  // The fraction of each payment withheld for tax.
  std::optional<double> withholdingRate;
  std::optional<std::string> sourceName;
  // When absent, the income type decides.
  std::optional<bool> isNetInvestmentIncome;

  std::shared_ptr<Entity> clone() const override { return std::make_shared<Income>(*this); }
  EntityMeta meta() const override;
  Income copyWith(const FlowPatch& patch) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::income; }
};

}  // namespace kestrova::engine
