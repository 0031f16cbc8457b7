#include "engine/state/investment_summary_account.h"

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

struct HoldingKind {
  std::string_view marker;  // between the account id and the position
  std::string_view name;
  Frequency frequency;  // when the account gives none
};

HoldingKind holdingKind(EntityType type) {
  switch (type) {
    case EntityType::cash: return {"_cash_", "Cash", Frequency::monthly};
    case EntityType::bond: return {"_bond_", "Bond", Frequency::quarterly};
    case EntityType::stock: return {"_stock_", "Stock", Frequency::quarterly};
    case EntityType::dividend: return {"_dividend_", "Dividend", Frequency::quarterly};
    case EntityType::interest: return {"_interest_", "Interest", Frequency::monthly};
    case EntityType::capitalGain: return {"_capital_gain_", "Capital Gain", Frequency::annual};
    default:
      throw UnsupportedError(fmt::format("Entity type {} not supported in InvestmentSummaryAccount", textForm(type)));
  }
}

// One holding per allocated kind, numbered by its position in the allocation.
std::vector<EntityPtr> expandHoldings(const std::string& accountId, const EntityAllocation& allocation,
                                      std::optional<Frequency> defaultFrequency, double totalBalance) {
  std::vector<EntityPtr> holdings;
  size_t position = 0;
  for (const auto& [type, fraction] : allocation.percentages()) {
    const HoldingKind kind = holdingKind(type);
    const std::string id = fmt::format("{}{}{}", accountId, kind.marker, position++);
    holdings.push_back(std::make_shared<const BasicEntity>(type, id, std::string(kind.name), fraction * totalBalance,
                                                           defaultFrequency.value_or(kind.frequency)));
  }
  return holdings;
}

}  // namespace

InvestmentSummaryAccount::InvestmentSummaryAccount(InvestmentSummaryAccountParams p)
    : InvestmentAccount(AccountKind::investmentSummary),
      costBasisIsExplicit(p.costBasisIsExplicit),
      allocation(std::move(p.allocation)),
      totalBalance_(p.totalBalance),
      costBasis_(p.costBasis) {
  id = std::move(p.id);
  name = std::move(p.name);
  ownerIds = std::move(p.ownerIds);
  type = p.type;
  reinvestDividends = p.reinvestDividends;
  priorYearEndBalance = p.priorYearEndBalance;
  entities = expandHoldings(id, allocation, p.defaultFrequency, totalBalance_);
}

Frequency InvestmentSummaryAccount::defaultFrequency() const {
  if (!entities.empty()) {
    if (const auto* first = dynCast<BasicEntity>(entities.front().get())) return first->frequency();
  }
  return Frequency::quarterly;
}

Json InvestmentSummaryAccount::toJson() const {
  Json json = headJson();
  if (costBasis_) json["costBasis"] = *costBasis_;
  if (costBasisIsExplicit) json["costBasisIsExplicit"] = true;
  if (priorYearEndBalance) json["priorYearEndBalance"] = *priorYearEndBalance;
  json["reinvestDividends"] = reinvestDividends;
  Json percentages = Json::object();
  for (const auto& [type, fraction] : allocation.percentages()) percentages[std::string(jsonName(type))] = fraction;
  json["allocation"] = std::move(percentages);
  json["defaultFrequency"] = jsonName(defaultFrequency());
  writeOwners(json);
  return json;
}

}  // namespace kestrova::engine
