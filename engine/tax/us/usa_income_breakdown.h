#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/state/entity.h"
#include "engine/state/income_type.h"
#include "engine/tax/income_type_amounts.h"

namespace kestrova::engine {

// Amounts by owner id or by source id.
using UsaAmountsById = OrderedMap<std::string, double>;
// Amounts by owner id, then source id.
using UsaAmountsByOwnerAndSource = OrderedMap<std::string, UsaAmountsById>;
using UsaIncomeTypeAmounts = IncomeTypeAmounts;

// Every figure of a breakdown, as the yearly tax processor folds them from its records.
struct UsaIncomeTotals {
  double ordinaryIncome = 0;
  double earnedIncome = 0;
  double earnedIncomeForSocialSecurity = 0;
  UsaAmountsById earnedIncomeForSocialSecurityBySource;
  UsaAmountsById earnedIncomeForSocialSecurityByOwner;
  UsaAmountsByOwnerAndSource earnedIncomeForSocialSecurityByOwnerAndSource;
  double earnedIncomeForMedicare = 0;
  UsaAmountsById earnedIncomeForMedicareByOwner;
  UsaAmountsByOwnerAndSource earnedIncomeForMedicareByOwnerAndSource;
  // The two Medicare maps by owner are left empty and stand for the Social Security ones. Set by
  // addIncome when it adds an owned wage to totals without wages by owner: each type owes both
  // payroll taxes or neither, so from then on the maps would only be copies of each other.
  bool medicareWagesByOwnerAreSocialSecurityWages = false;
  double shortTermCapitalGains = 0;
  double preferentialIncome = 0;
  double qualifiedDividends = 0;
  double qualifiedSection199aDividends = 0;
  double nonQualifiedDividends = 0;
  double taxableInterest = 0;
  double netInvestmentIncomeFromIncomes = 0;
  UsaIncomeTypeAmounts incomeTypeAmounts;
  UsaAmountsById socialSecurityBenefitsByOwner;
  double retirementDistributions = 0;
  double earlyDistributionIncome = 0;

  // One income amount: `sourceId` names the wages subject to Social Security tax, `owner` may
  // be empty, and `netInvestmentIncome` overrides the type's own flag. Retirement distributions
  // are the caller's to count. Throws ArgumentError for a type without metadata.
  void addIncome(IncomeType type, double amount, std::string_view sourceId, std::string_view owner,
                 std::optional<bool> netInvestmentIncome);
  void addInterest(double amount);
  void addDividend(double amount, bool nonQualified, bool section199a);
  // Realised sale gains only: short-term is ordinary income, long-term preferential.
  void addRealizedGain(double amount, bool shortTerm);
};

// The amounts a settlement trial adds on top of its additional ordinary income.
struct UsaSettlementAdjustments {
  double shortTermCapitalGain = 0;
  double longTermCapitalGain = 0;
  double earlyDistributionIncome = 0;
};

// One tax year's income in the shape the US calculator consumes. Immutable and only ever held
// through a shared pointer: derived breakdowns share the maps they do not change, and an
// operation that changes nothing returns the very same breakdown.
class UsaIncomeBreakdown : public std::enable_shared_from_this<UsaIncomeBreakdown> {
  // Null for an empty map, so that a breakdown allocates only the maps it fills.
  template <typename Map>
  using Shared = std::shared_ptr<const Map>;
  // The map, or one empty map of its type that every breakdown reads.
  template <typename Map>
  static const Map& orEmpty(const Shared<Map>& map) {
    static const Map empty;
    return map ? *map : empty;
  }

  // No derived breakdown changes the wages, so they share one allocation.
  struct WageMaps {
    WageMaps() = default;
    WageMaps(const WageMaps&) = delete;
    WageMaps& operator=(const WageMaps&) = delete;

    UsaAmountsById socialSecurityBySource;
    UsaAmountsById socialSecurityByOwner;
    UsaAmountsByOwnerAndSource socialSecurityByOwnerAndSource;
    UsaAmountsById medicareByOwner;
    UsaAmountsByOwnerAndSource medicareByOwnerAndSource;
    // The totals' medicareWagesByOwnerAreSocialSecurityWages.
    bool medicareByOwnerIsSocialSecurity = false;
  };

  struct BenefitsByOwner {
    UsaAmountsById amounts;
  };

  struct Fields {
    double ordinaryIncome = 0;
    double earnedIncome = 0;
    double earnedIncomeForSocialSecurity = 0;
    double earnedIncomeForMedicare = 0;
    Shared<WageMaps> wages;
    double shortTermCapitalGains = 0;
    double preferentialIncome = 0;
    double qualifiedDividends = 0;
    double qualifiedSection199aDividends = 0;
    double nonQualifiedDividends = 0;
    double taxableInterest = 0;
    double netInvestmentIncomeFromIncomes = 0;
    // The amounts by type, held in place. A breakdown derived without changing them reads those
    // of `incomeTypeAmountsSource` instead, so that both read one value.
    UsaIncomeTypeAmounts ownIncomeTypeAmounts;
    std::shared_ptr<const UsaIncomeBreakdown> incomeTypeAmountsSource;
    Shared<BenefitsByOwner> socialSecurityBenefitsByOwner;
    double retirementDistributions = 0;
    double earlyDistributionIncome = 0;
  };
  // Keeps construction to the factories while letting std::allocate_shared call the constructor.
  struct Key {
    explicit Key() = default;
  };

 public:
  UsaIncomeBreakdown(Key, Fields fields) : f_(std::move(fields)) {}
  UsaIncomeBreakdown(const UsaIncomeBreakdown&) = delete;
  UsaIncomeBreakdown& operator=(const UsaIncomeBreakdown&) = delete;

  // The breakdown of a year's entities: incomes and holding flows count, every other kind is
  // passed over. Throws ArgumentError for an income type without metadata.
  static std::shared_ptr<const UsaIncomeBreakdown> fromEntities(
      const OrderedSet<std::string>& nonQualifiedDividendEntityIds, const std::vector<EntityPtr>& entities,
      const OrderedSet<std::string>& section199aQualifiedDividendEntityIds);
  // Takes the maps of `totals` over. By reference: every tax year's settlement makes one, and
  // an argument by value would move and destroy all of the totals' maps once more.
  static std::shared_ptr<const UsaIncomeBreakdown> fromTotals(UsaIncomeTotals&& totals);
  // Copies the maps of `totals`, for a caller that keeps them.
  static std::shared_ptr<const UsaIncomeBreakdown> fromTotals(const UsaIncomeTotals& totals) {
    return fromTotals(UsaIncomeTotals(totals));
  }

  // A trial of the year's settlement: `additionalOrdinaryIncome` stands for distributions from
  // tax-deferred accounts, so it also counts as custom income and as a retirement distribution.
  std::shared_ptr<const UsaIncomeBreakdown> withSettlementAdjustments(
      double additionalOrdinaryIncome, const UsaSettlementAdjustments& adjustments = {}) const;
  // This breakdown with the Social Security benefits taken out of ordinary income.
  std::shared_ptr<const UsaIncomeBreakdown> withoutSocialSecurityBenefits() const;

  // Taxed at ordinary rates: taxable incomes (Social Security benefits included), taxable
  // interest, non-qualified dividends and realised short-term sale gains.
  double ordinaryIncome() const { return f_.ordinaryIncome; }
  double earnedIncome() const { return f_.earnedIncome; }
  // Wages subject to Social Security tax, in total and by source (income id) and owner.
  double earnedIncomeForSocialSecurity() const { return f_.earnedIncomeForSocialSecurity; }
  const UsaAmountsById& earnedIncomeForSocialSecurityBySource() const {
    return orEmpty(f_.wages).socialSecurityBySource;
  }
  const UsaAmountsById& earnedIncomeForSocialSecurityByOwner() const { return orEmpty(f_.wages).socialSecurityByOwner; }
  const UsaAmountsByOwnerAndSource& earnedIncomeForSocialSecurityByOwnerAndSource() const {
    return orEmpty(f_.wages).socialSecurityByOwnerAndSource;
  }
  // Wages subject to Medicare tax, in total and by owner.
  double earnedIncomeForMedicare() const { return f_.earnedIncomeForMedicare; }
  const UsaAmountsById& earnedIncomeForMedicareByOwner() const {
    const WageMaps& wages = orEmpty(f_.wages);
    return wages.medicareByOwnerIsSocialSecurity ? wages.socialSecurityByOwner : wages.medicareByOwner;
  }
  const UsaAmountsByOwnerAndSource& earnedIncomeForMedicareByOwnerAndSource() const {
    const WageMaps& wages = orEmpty(f_.wages);
    return wages.medicareByOwnerIsSocialSecurity ? wages.socialSecurityByOwnerAndSource
                                                 : wages.medicareByOwnerAndSource;
  }
  double shortTermCapitalGains() const { return f_.shortTermCapitalGains; }
  // Qualified dividends plus realised long-term gains.
  double preferentialIncome() const { return f_.preferentialIncome; }
  double qualifiedDividends() const { return f_.qualifiedDividends; }
  double qualifiedSection199aDividends() const { return f_.qualifiedSection199aDividends; }
  double nonQualifiedDividends() const { return f_.nonQualifiedDividends; }
  double taxableInterest() const { return f_.taxableInterest; }
  double netInvestmentIncomeFromIncomes() const { return f_.netInvestmentIncomeFromIncomes; }
  // Every income's amount by type, taxable or not.
  const UsaIncomeTypeAmounts& incomeTypeAmounts() const { return incomeTypeAmountsHolder().f_.ownIncomeTypeAmounts; }
  // The same amounts for a reader that keeps them, such as a rule's facts.
  std::shared_ptr<const UsaIncomeTypeAmounts> sharedIncomeTypeAmounts() const;
  // The Social Security entry of the amounts by type; 0 when there is none.
  double socialSecurityBenefits() const;
  const UsaAmountsById& socialSecurityBenefitsByOwner() const {
    return orEmpty(f_.socialSecurityBenefitsByOwner).amounts;
  }
  double retirementDistributions() const { return f_.retirementDistributions; }
  double earlyDistributionIncome() const { return f_.earlyDistributionIncome; }

 private:
  // Takes the wage maps of `totals` over; null when every one is empty.
  static Shared<WageMaps> shareWages(UsaIncomeTotals& totals);
  // The breakdown whose own amounts by type this one reads.
  const UsaIncomeBreakdown& incomeTypeAmountsHolder() const {
    return f_.incomeTypeAmountsSource ? *f_.incomeTypeAmountsSource : *this;
  }
  // Fields of a breakdown derived from this one, with the amounts by type of `amounts` as its own.
  Fields derivedFields(const UsaIncomeTypeAmounts& amounts) const;

  Fields f_;
};

using UsaIncomeBreakdownPtr = std::shared_ptr<const UsaIncomeBreakdown>;

// Whether a capital-gain id names the gain of a sale rather than unrealised growth.
bool isRealizedSaleGainId(std::string_view id);

}  // namespace kestrova::engine
