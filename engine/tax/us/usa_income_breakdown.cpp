/*
 * Sums a year's incomes, interest, dividends and sale gains into running totals and freezes them
 * into an immutable breakdown. Entities pass through the add methods of the totals, which may
 * raise several figures for one amount, and fromTotals then moves the larger maps out. Settlement
 * trials and the removal of Social Security benefits start from a copy of the fields and change a
 * few of them. Wage maps are shared by all such copies, and the amounts by type are shared until
 * one of them has to change.
 */
#include "engine/tax/us/usa_income_breakdown.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

// If a type owed just one of the taxes, the shared maps would go wrong: a wage under Social
// Security alone would show up as a Medicare wage by owner, and one under Medicare alone would be
// left out of the maps by owner.
static_assert(std::ranges::all_of(incomeMetaRows,
                                  [](const IncomeMeta& meta) {
                                    return meta.isSocialSecurityEarnedIncome == meta.isMedicareEarnedIncome;
                                  }),
              "addIncome keeps one set of wage maps by owner for both payroll taxes");

// Amounts under one id add up: 100 and then 50 for the same id give 150.
void addTo(UsaAmountsById& map, std::string_view id, double amount) {
  map[id] += amount;
}

void addTo(UsaAmountsByOwnerAndSource& map, std::string_view owner, std::string_view source, double amount) {
  addTo(map[owner], source, amount);
}

// The type alone does not decide: a custom income without a source name is not a distribution, and
// the name is tested for presence before it is read.
bool isRetirementDistribution(const Income& income) {
  return income.type == IncomeType::customIncome && income.sourceName &&
         isRetirementDistributionSource(*income.sourceName);
}

// Holding flows in the entity form of a year: unrealised growth, price changes and summaries are
// capital-gain entities too, and only sales count.
void addHoldingFlow(UsaIncomeTotals& totals, const BasicEntity& entity,
                    const OrderedSet<std::string>& nonQualifiedDividendEntityIds,
                    const OrderedSet<std::string>& section199aQualifiedDividendEntityIds) {
  switch (entity.entityType()) {
    case EntityType::interest: totals.addInterest(entity.value); return;
    case EntityType::dividend:
      totals.addDividend(entity.value, nonQualifiedDividendEntityIds.contains(entity.id),
                         section199aQualifiedDividendEntityIds.contains(entity.id));
      return;
    case EntityType::capitalGain:
      // The sale marker may stand anywhere in the id, but the term is read from its end. An id
      // ending in "_capital_gain_from_sale_short_term" is short-term, and a sale with any other
      // ending counts as long-term.
      if (isRealizedSaleGainId(entity.id)) totals.addRealizedGain(entity.value, entity.id.ends_with("short_term"));
      return;
    default: return;
  }
}

}  // namespace

std::shared_ptr<const UsaIncomeBreakdown::WageMaps> UsaIncomeBreakdown::shareWages(UsaIncomeTotals& totals) {
  // Null stands for all five maps being empty, and the accessors then read one shared empty set.
  // The flag needs no test of its own, since addIncome fills the Social Security maps in the same
  // call that sets it.
  if (totals.earnedIncomeForSocialSecurityBySource.empty() && totals.earnedIncomeForSocialSecurityByOwner.empty() &&
      totals.earnedIncomeForSocialSecurityByOwnerAndSource.empty() && totals.earnedIncomeForMedicareByOwner.empty() &&
      totals.earnedIncomeForMedicareByOwnerAndSource.empty()) {
    return nullptr;
  }
  auto wages = std::make_shared<WageMaps>();
  wages->socialSecurityBySource = std::move(totals.earnedIncomeForSocialSecurityBySource);
  wages->socialSecurityByOwner = std::move(totals.earnedIncomeForSocialSecurityByOwner);
  wages->socialSecurityByOwnerAndSource = std::move(totals.earnedIncomeForSocialSecurityByOwnerAndSource);
  wages->medicareByOwner = std::move(totals.earnedIncomeForMedicareByOwner);
  wages->medicareByOwnerAndSource = std::move(totals.earnedIncomeForMedicareByOwnerAndSource);
  // Must travel with the maps: when it is set the Medicare maps by owner are empty, and the
  // accessors turn to the Social Security ones.
  wages->medicareByOwnerIsSocialSecurity = totals.medicareWagesByOwnerAreSocialSecurityWages;
  return wages;
}

bool isRealizedSaleGainId(std::string_view id) {
  return id.find("_capital_gain_from_sale") != std::string_view::npos;
}

void UsaIncomeTotals::addIncome(IncomeType type, double amount, std::string_view sourceId, std::string_view owner,
                                std::optional<bool> netInvestmentIncome) {
  const IncomeMeta& meta = IncomeMetaRegistry::getMeta(type);
  const bool owned = !owner.empty();
  // Counted before any flag is looked at, so untaxed types appear here too.
  incomeTypeAmounts[type] += amount;
  if (type == IncomeType::socialSecurity && owned) addTo(socialSecurityBenefitsByOwner, owner, amount);
  if (meta.isSocialSecurityEarnedIncome) {
    // Wages without an owner are still listed by source, so the amounts by owner can sum to less
    // than the total.
    addTo(earnedIncomeForSocialSecurityBySource, sourceId, amount);
    earnedIncomeForSocialSecurity += amount;
    if (owned) {
      // Tested before the wage is added, while the maps can still be empty. A first owned wage of
      // 1,000 sets the flag and goes into the Social Security maps alone. If a caller has already
      // filled one of the four maps, the flag stays false and both sets are written. Once set, it
      // is not cleared here.
      if (!medicareWagesByOwnerAreSocialSecurityWages) {
        medicareWagesByOwnerAreSocialSecurityWages =
            earnedIncomeForSocialSecurityByOwner.empty() && earnedIncomeForSocialSecurityByOwnerAndSource.empty() &&
            earnedIncomeForMedicareByOwner.empty() && earnedIncomeForMedicareByOwnerAndSource.empty();
      }
      addTo(earnedIncomeForSocialSecurityByOwner, owner, amount);
      addTo(earnedIncomeForSocialSecurityByOwnerAndSource, owner, sourceId, amount);
    }
  }
  if (meta.isMedicareEarnedIncome) {
    if (owned && !medicareWagesByOwnerAreSocialSecurityWages) {
      addTo(earnedIncomeForMedicareByOwner, owner, amount);
      addTo(earnedIncomeForMedicareByOwnerAndSource, owner, sourceId, amount);
    }
    // Outside the test above, as the total has to grow even when the maps by owner are left to
    // Social Security.
    earnedIncomeForMedicare += amount;
  }
  if (meta.isEarnedIncome) earnedIncome += amount;
  if (meta.isTaxable) {
    ordinaryIncome += amount;
    // The override matters only for a taxable type. A taxable 500 with an override of false adds
    // 500 to ordinary income and nothing here.
    if (netInvestmentIncome.value_or(meta.isNetInvestmentIncome)) netInvestmentIncomeFromIncomes += amount;
  }
}

void UsaIncomeTotals::addInterest(double amount) {
  // Interest is part of ordinary income as well as a figure of its own, so adding the two would
  // count it twice.
  taxableInterest += amount;
  ordinaryIncome += amount;
}

void UsaIncomeTotals::addDividend(double amount, bool nonQualified, bool section199a) {
  // Independent of the split below: a non-qualified dividend of 100 in this group adds 100 here,
  // 100 to the non-qualified dividends and 100 to ordinary income.
  if (section199a) qualifiedSection199aDividends += amount;
  if (nonQualified) {
    nonQualifiedDividends += amount;
    ordinaryIncome += amount;
  } else {
    qualifiedDividends += amount;
    preferentialIncome += amount;
  }
}

void UsaIncomeTotals::addRealizedGain(double amount, bool shortTerm) {
  if (shortTerm) {
    shortTermCapitalGains += amount;
    ordinaryIncome += amount;
  } else {
    // Long-term gains have no field of their own; they are what remains of preferential income
    // after qualified dividends. With 400 preferential and 100 of dividends, the gains are 300.
    preferentialIncome += amount;
  }
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::fromEntities(
    const OrderedSet<std::string>& nonQualifiedDividendEntityIds, const std::vector<EntityPtr>& entities,
    const OrderedSet<std::string>& section199aQualifiedDividendEntityIds) {
  UsaIncomeTotals totals;
  for (const EntityPtr& entity : entities) {
    if (const auto* income = dynCast<Income>(entity.get())) {
      // Skipped before the type's metadata is looked up, so a zero income leaves no entries in the
      // maps and cannot throw. Negative amounts beyond the threshold do count.
      if (income->value == 0 || std::abs(income->value) < 1e-9) continue;
      totals.addIncome(income->type, income->value, income->id,
                       income->ownerId ? std::string_view(*income->ownerId) : std::string_view(),
                       income->isNetInvestmentIncome);
      // Counted in addition to what addIncome recorded for the same amount, which leaves
      // distributions to its caller.
      if (isRetirementDistribution(*income)) totals.retirementDistributions += income->value;
    } else if (const auto* holding = dynCast<BasicEntity>(entity.get())) {
      addHoldingFlow(totals, *holding, nonQualifiedDividendEntityIds, section199aQualifiedDividendEntityIds);
    }
  }
  return fromTotals(std::move(totals));
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::fromTotals(UsaIncomeTotals&& totals) {
  // The wage maps and the benefits by owner are moved out of `totals`, so the caller must not rely
  // on them afterwards. The amounts by type are copied, and with no source set the new breakdown
  // reads its own.
  return std::make_shared<const UsaIncomeBreakdown>(
      Key{}, Fields{
                 .ordinaryIncome = totals.ordinaryIncome,
                 .earnedIncome = totals.earnedIncome,
                 .earnedIncomeForSocialSecurity = totals.earnedIncomeForSocialSecurity,
                 .earnedIncomeForMedicare = totals.earnedIncomeForMedicare,
                 .wages = shareWages(totals),
                 .shortTermCapitalGains = totals.shortTermCapitalGains,
                 .preferentialIncome = totals.preferentialIncome,
                 .qualifiedDividends = totals.qualifiedDividends,
                 .qualifiedSection199aDividends = totals.qualifiedSection199aDividends,
                 .nonQualifiedDividends = totals.nonQualifiedDividends,
                 .taxableInterest = totals.taxableInterest,
                 .netInvestmentIncomeFromIncomes = totals.netInvestmentIncomeFromIncomes,
                 .ownIncomeTypeAmounts = totals.incomeTypeAmounts,
                 .socialSecurityBenefitsByOwner =
                     totals.socialSecurityBenefitsByOwner.empty()
                         ? nullptr
                         : std::make_shared<BenefitsByOwner>(std::move(totals.socialSecurityBenefitsByOwner)),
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
  // Returning this same object spares a trial that adds nothing an allocation.
  if (x == 0 && s == 0 && l == 0 && e == 0) return shared_from_this();

  // Only additional income changes the amounts by type.
  Fields fields = x != 0 ? derivedFields(incomeTypeAmounts()) : f_;
  if (x != 0) {
    fields.ownIncomeTypeAmounts[IncomeType::customIncome] += x;
  } else if (!fields.incomeTypeAmountsSource) {
    fields.incomeTypeAmountsSource = shared_from_this();
  }
  // With 5,000 ordinary and 400 preferential income, a trial of x = 1,000, s = 200 and l = 300
  // gives 6,200 and 700. The early distribution income e is recorded below without raising either.
  fields.ordinaryIncome = f_.ordinaryIncome + x + s;
  fields.shortTermCapitalGains = f_.shortTermCapitalGains + s;
  fields.preferentialIncome = f_.preferentialIncome + l;
  fields.retirementDistributions = f_.retirementDistributions + x;
  fields.earlyDistributionIncome = f_.earlyDistributionIncome + e;
  return std::make_shared<const UsaIncomeBreakdown>(Key{}, std::move(fields));
}

UsaIncomeBreakdown::Fields UsaIncomeBreakdown::derivedFields(const UsaIncomeTypeAmounts& amounts) const {
  Fields fields = f_;
  // `amounts` comes from the accessor, which finds the holder. The source must be cleared too, or
  // changes made to the copy would never be read.
  fields.ownIncomeTypeAmounts = amounts;
  fields.incomeTypeAmountsSource = nullptr;
  return fields;
}

std::shared_ptr<const UsaIncomeTypeAmounts> UsaIncomeBreakdown::sharedIncomeTypeAmounts() const {
  const UsaIncomeBreakdown& holder = incomeTypeAmountsHolder();
  // The pointer leads to the amounts but owns the breakdown holding them, so nothing is copied and
  // they outlive a derived breakdown that merely reads them.
  return {holder.shared_from_this(), &holder.f_.ownIncomeTypeAmounts};
}

double UsaIncomeBreakdown::socialSecurityBenefits() const {
  // Benefits without an owner are included, so this can exceed the sum of the benefits by owner.
  const double* found = incomeTypeAmounts().find(IncomeType::socialSecurity);
  return found ? *found : 0.0;
}

std::shared_ptr<const UsaIncomeBreakdown> UsaIncomeBreakdown::withoutSocialSecurityBenefits() const {
  const double benefits = socialSecurityBenefits();
  if (benefits == 0) return shared_from_this();

  Fields fields = derivedFields(incomeTypeAmounts());
  // Relies on the benefits having been counted in ordinary income: 30,000 with 12,000 of benefits
  // leaves 18,000.
  fields.ordinaryIncome = f_.ordinaryIncome - benefits;
  // With the entry gone the benefits read as 0, so a second call returns the same breakdown
  // instead of subtracting again.
  fields.ownIncomeTypeAmounts.erase(IncomeType::socialSecurity);
  fields.socialSecurityBenefitsByOwner = nullptr;
  return std::make_shared<const UsaIncomeBreakdown>(Key{}, std::move(fields));
}

}  // namespace kestrova::engine
