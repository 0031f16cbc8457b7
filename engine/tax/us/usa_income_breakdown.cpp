#include "engine/tax/us/usa_income_breakdown.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"

namespace kestrova::engine {
namespace {

// Source names of the custom incomes that stand for distributions from tax-deferred accounts.
constexpr std::array<std::string_view, 5> retirementDistributionSourceNames{
    "taxDeferredWithdrawal", "requiredMinimumDistribution", "rothConversion", "taxFunding",
    "inheritedTaxDeferredDistribution"};

const std::shared_ptr<const UsaAmountsById>& sharedEmptyAmounts() {
  static const auto empty = std::make_shared<const UsaAmountsById>();
  return empty;
}

template <typename Map>
std::shared_ptr<const Map> share(Map&& map) {
  return std::make_shared<const Map>(std::forward<Map>(map));
}

bool hasOwner(const Income& income) { return income.ownerId && !income.ownerId->empty(); }

bool isRetirementDistribution(const Income& income) {
  if (income.type != IncomeType::customIncome || !income.sourceName) return false;
  for (std::string_view name : retirementDistributionSourceNames) {
    if (*income.sourceName == name) return true;
  }
  return false;
}

void addIncome(UsaIncomeTotals& totals, const Income& income) {
  const double amount = income.value;
  if (amount == 0 || std::abs(amount) < 1e-9) return;
  const IncomeMeta& meta = IncomeMetaRegistry::getMeta(income.type);
  const bool owned = hasOwner(income);

  totals.incomeTypeAmounts[income.type] += amount;
  if (income.type == IncomeType::socialSecurity && owned) {
    totals.socialSecurityBenefitsByOwner[*income.ownerId] += amount;
  }
  if (meta.isSocialSecurityEarnedIncome) {
    totals.earnedIncomeForSocialSecurityBySource[income.id] += amount;
    totals.earnedIncomeForSocialSecurity += amount;
    if (owned) {
      totals.earnedIncomeForSocialSecurityByOwner[*income.ownerId] += amount;
      totals.earnedIncomeForSocialSecurityByOwnerAndSource[*income.ownerId][income.id] += amount;
    }
  }
  if (meta.isMedicareEarnedIncome) {
    if (owned) {
      totals.earnedIncomeForMedicareByOwner[*income.ownerId] += amount;
      totals.earnedIncomeForMedicareByOwnerAndSource[*income.ownerId][income.id] += amount;
    }
    totals.earnedIncomeForMedicare += amount;
  }
  if (meta.isEarnedIncome) totals.earnedIncome += amount;
  if (isRetirementDistribution(income)) totals.retirementDistributions += amount;
  if (meta.isTaxable) {
    totals.ordinaryIncome += amount;
    if (income.isNetInvestmentIncome.value_or(meta.isNetInvestmentIncome)) {
      totals.netInvestmentIncomeFromIncomes += amount;
    }
  }
}

void addHoldingFlow(UsaIncomeTotals& totals, const BasicEntity& entity,
                    const OrderedSet<std::string>& nonQualifiedDividendEntityIds,
                    const OrderedSet<std::string>& section199aQualifiedDividendEntityIds) {
  const double amount = entity.value;
  switch (entity.entityType()) {
    case EntityType::interest:
      totals.taxableInterest += amount;
      totals.ordinaryIncome += amount;
      return;
    case EntityType::dividend:
      if (section199aQualifiedDividendEntityIds.contains(entity.id)) totals.qualifiedSection199aDividends += amount;
      if (nonQualifiedDividendEntityIds.contains(entity.id)) {
        totals.nonQualifiedDividends += amount;
        totals.ordinaryIncome += amount;
      } else {
        totals.qualifiedDividends += amount;
        totals.preferentialIncome += amount;
      }
      return;
    case EntityType::capitalGain: {
      // Unrealised growth, price changes and summaries are capital-gain entities too.
      const std::string_view id = entity.id;
      if (id.find("_capital_gain_from_sale") == std::string_view::npos) return;
      if (id.ends_with("short_term")) {
        totals.shortTermCapitalGains += amount;
        totals.ordinaryIncome += amount;
      } else {
        totals.preferentialIncome += amount;
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::fromEntities(
    const OrderedSet<std::string>& nonQualifiedDividendEntityIds, const std::vector<EntityPtr>& entities,
    const OrderedSet<std::string>& section199aQualifiedDividendEntityIds) {
  UsaIncomeTotals totals;
  for (const EntityPtr& entity : entities) {
    if (const auto* income = dynCast<Income>(entity.get())) {
      addIncome(totals, *income);
    } else if (const auto* holding = dynCast<BasicEntity>(entity.get())) {
      addHoldingFlow(totals, *holding, nonQualifiedDividendEntityIds, section199aQualifiedDividendEntityIds);
    }
  }
  return fromOwnedTotals(std::move(totals));
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::fromTotals(const UsaIncomeTotals& totals) {
  return fromOwnedTotals(totals);
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::fromOwnedTotals(UsaIncomeTotals totals) {
  return std::make_shared<const UsaIncomeBreakdown>(
      Key{}, Fields{
                 .ordinaryIncome = totals.ordinaryIncome,
                 .earnedIncome = totals.earnedIncome,
                 .earnedIncomeForSocialSecurity = totals.earnedIncomeForSocialSecurity,
                 .earnedIncomeForSocialSecurityBySource = share(std::move(totals.earnedIncomeForSocialSecurityBySource)),
                 .earnedIncomeForSocialSecurityByOwner = share(std::move(totals.earnedIncomeForSocialSecurityByOwner)),
                 .earnedIncomeForSocialSecurityByOwnerAndSource =
                     share(std::move(totals.earnedIncomeForSocialSecurityByOwnerAndSource)),
                 .earnedIncomeForMedicare = totals.earnedIncomeForMedicare,
                 .earnedIncomeForMedicareByOwner = share(std::move(totals.earnedIncomeForMedicareByOwner)),
                 .earnedIncomeForMedicareByOwnerAndSource =
                     share(std::move(totals.earnedIncomeForMedicareByOwnerAndSource)),
                 .shortTermCapitalGains = totals.shortTermCapitalGains,
                 .preferentialIncome = totals.preferentialIncome,
                 .qualifiedDividends = totals.qualifiedDividends,
                 .qualifiedSection199aDividends = totals.qualifiedSection199aDividends,
                 .nonQualifiedDividends = totals.nonQualifiedDividends,
                 .taxableInterest = totals.taxableInterest,
                 .netInvestmentIncomeFromIncomes = totals.netInvestmentIncomeFromIncomes,
                 .incomeTypeAmounts = share(std::move(totals.incomeTypeAmounts)),
                 .socialSecurityBenefitsByOwner = totals.socialSecurityBenefitsByOwner.empty()
                                                      ? sharedEmptyAmounts()
                                                      : share(std::move(totals.socialSecurityBenefitsByOwner)),
                 .retirementDistributions = totals.retirementDistributions,
                 .earlyDistributionIncome = totals.earlyDistributionIncome,
             });
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::withSettlementAdjustments(
    double additionalOrdinaryIncome, const UsaSettlementAdjustments& adjustments) const {
  const double x = additionalOrdinaryIncome;
  const double s = adjustments.shortTermCapitalGain;
  const double l = adjustments.longTermCapitalGain;
  const double e = adjustments.earlyDistributionIncome;
  if (x == 0 && s == 0 && l == 0 && e == 0) return shared_from_this();

  Fields fields = f_;
  fields.ordinaryIncome = f_.ordinaryIncome + x + s;
  fields.shortTermCapitalGains = f_.shortTermCapitalGains + s;
  fields.preferentialIncome = f_.preferentialIncome + l;
  fields.retirementDistributions = f_.retirementDistributions + x;
  fields.earlyDistributionIncome = f_.earlyDistributionIncome + e;
  if (x != 0) {
    UsaIncomeTypeAmounts amounts = *f_.incomeTypeAmounts;
    amounts[IncomeType::customIncome] += x;
    fields.incomeTypeAmounts = share(std::move(amounts));
  }
  return std::make_shared<const UsaIncomeBreakdown>(Key{}, std::move(fields));
}

double UsaIncomeBreakdown::socialSecurityBenefits() const {
  const double* found = f_.incomeTypeAmounts->find(IncomeType::socialSecurity);
  return found ? *found : 0.0;
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::withoutSocialSecurityBenefits() const {
  const double benefits = socialSecurityBenefits();
  if (benefits == 0) return shared_from_this();

  Fields fields = f_;
  fields.ordinaryIncome = f_.ordinaryIncome - benefits;
  UsaIncomeTypeAmounts amounts = *f_.incomeTypeAmounts;
  amounts.erase(IncomeType::socialSecurity);
  fields.incomeTypeAmounts = share(std::move(amounts));
  fields.socialSecurityBenefitsByOwner = sharedEmptyAmounts();
  return std::make_shared<const UsaIncomeBreakdown>(Key{}, std::move(fields));
}

}  // namespace kestrova::engine
