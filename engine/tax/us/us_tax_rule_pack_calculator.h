#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/entity.h"
#include "engine/tax/retirement_contribution_limit_source.h"
#include "engine/tax/rules/projected_tax_rule_packs.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_calculator.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/tax_year_context.h"
#include "engine/tax/us/us_federal_surtaxes.h"
#include "engine/tax/us/us_household_year.h"
#include "engine/tax/us/us_tax_calculator_caches.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/us_tax_law.h"
#include "engine/tax/us/us_tax_year.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The United States calculator: federal, state and local income tax, payroll taxes and the
// Medicare surcharge of one tax context, from the rule packs of its repository. It composes the
// steps of tax/us; one calculator serves one context on one thread, and its caches only grow.
class UsTaxRulePackCalculator : public TaxCalculator, public RetirementContributionLimitSource {
 public:
  // Calculators of one household's other years and contexts may share `projectedPacks`.
  UsTaxRulePackCalculator(
      TaxContext context, TaxRulePackRepository repository,
      std::shared_ptr<ProjectedTaxRulePacks> projectedPacks = std::make_shared<ProjectedTaxRulePacks>());
  // A calculator of `context` under `law` when `context` has the law's inflation, since the
  // projection of a pack depends on nothing else, and reads no filing status the law leaves out;
  // else under a new law of the same repository and shared packs. `householdYear`, when given, holds the figures of the
  // context's household in its year, which the calculator then reads instead of working them out. `context` is taken as
  // an rvalue: runs make one of these every tax year, and a context taken by value moves twice.
  UsTaxRulePackCalculator(TaxContext&& context, std::shared_ptr<const UsTaxLaw> law,
                          std::shared_ptr<const UsHouseholdYear> householdYear = nullptr);
  // The same of the context taxContextForYear(base, facts, household), made in place: a run
  // under random inflation makes one or two of these every tax year. The Medicare coverage it
  // assesses is kept in `irmaaCoverages`, which the calculators of the household's other runs
  // may share.
  UsTaxRulePackCalculator(const TaxContext& base, const TaxYearContextFacts& facts,
                          const std::optional<UserAccountContext>& household, std::shared_ptr<const UsTaxLaw> law,
                          std::shared_ptr<const UsHouseholdYear> householdYear,
                          std::shared_ptr<IrmaaCoverages> irmaaCoverages = std::make_shared<IrmaaCoverages>());
  // The same from the context householdContextForYear(base, household) gave, which the
  // calculators of that household's year in every run may start from.
  UsTaxRulePackCalculator(const TaxContext& householdContext, const TaxYearContextFacts& facts,
                          std::shared_ptr<const UsTaxLaw> law, std::shared_ptr<const UsHouseholdYear> householdYear,
                          std::shared_ptr<IrmaaCoverages> irmaaCoverages);

  const TaxContext& context() const override { return context_; }
  const std::shared_ptr<const UsTaxLaw>& law() const { return law_; }
  const TaxRulePackRepository& repository() const { return law_->repository(); }
  const std::shared_ptr<ProjectedTaxRulePacks>& projectedPacks() const { return law_->projectedPacks(); }
  const RetirementContributionLimitSource* contributionLimits() const override { return this; }
  // Each tax year's calculator is this one on the year's household and facts.
  std::unique_ptr<const YearTaxCalculatorSource> yearCalculatorSource() const override;

  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override;
  // Only to name dividends by id.
  bool readsRecordTexts() const override {
    return !context_.nonQualifiedDividendEntityIds.empty() || !context_.section199aQualifiedDividendEntityIds.empty();
  }
  std::vector<EntityPtr> calculateFromBreakdown(const UsaIncomeBreakdown& breakdown, const DateTime& time) const;
  // The figures without building entities: the settlement loop's fast path.
  UsTaxLiabilityQuote calculateSettlementQuoteFromBreakdown(std::shared_ptr<const UsaIncomeBreakdown> breakdown,
                                                            const DateTime& time) const;
  // The same figures with the entities built, without their details, or the expenses kept as
  // figures, in the same evaluation: for a settlement that keeps them and would otherwise
  // evaluate its quote again.
  UsTaxCalculationResult calculateSettlementFromBreakdown(
      const UsaIncomeBreakdown& breakdown, const DateTime& time,
      UsTaxEntityOutput output = UsTaxEntityOutput::withBareEntities) const;

  // The trial priced over the breakdown of the year's records with the trial's additions, by a
  // calculator of this one's context with the trial's contribution added when it made one.
  TaxSettlementQuote quoteSettlement(const TaxSettlementRequest& request) const override;
  std::vector<EntityPtr> settlementEntities(const TaxSettlementQuote& quote, const DateTime& time,
                                            bool withDetails) const override;
  TaxExpenseFigures settlementExpenseFigures(const TaxSettlementQuote& quote, const DateTime& time) const override;
  bool keepsExpenseFigures() const override { return true; }
  bool remembersQuotes() const override { return true; }
  std::optional<FederalOrdinaryBracketRoomPreview> ordinaryBracketRoom(const TaxYearRecords& records,
                                                                       TaxYearRecordsMemory& memory, int64_t year,
                                                                       double targetRate) const override;
  // The breakdown of the year's records, kept in `memory` until another record arrives or the
  // memory's dividend id sets are not this calculator's.
  UsaIncomeBreakdownPtr yearBreakdown(const TaxYearRecords& records, TaxYearRecordsMemory& memory) const;

  // How much more ordinary income fits below the top of the federal bracket of `targetRate`.
  FederalOrdinaryBracketRoomPreview previewAdditionalOrdinaryIncomeToBracketTop(
      const std::shared_ptr<const UsaIncomeBreakdown>& breakdown, int64_t year, double targetRate) const;
  std::optional<double> retirementContributionLimitFor(int64_t age, int64_t year) const override;

  // The pack of a jurisdiction and year, carried into the year when it is older.
  std::shared_ptr<const TaxRulePack> rulePackForYear(
      int64_t year, const std::optional<std::string>& regionCode = std::nullopt,
      const std::optional<std::string>& localityCode = std::nullopt) const;

 private:
  // Takes a law of the context's inflation for every filing status in place of one of another
  // inflation or one that leaves out a status the context reads.
  void keepLawOfContext();
  UsTaxCalculationResult evaluate(const UsaIncomeBreakdown& breakdown, const DateTime& time,
                                  UsTaxEntityOutput output) const;
  // A calculator of this one's context with `amount` more traditional 401(k) contributions for
  // `userId`. It shares the year's law: the contributions leave the inflation as it is.
  std::shared_ptr<const UsTaxRulePackCalculator> withContribution(const std::string& userId, double amount) const;
  // The year's pack and household figures, built on first use.
  const UsTaxYear& taxYearFor(int64_t year) const;
  // The pack of the context's region for the year, kept on first use.
  const TaxRulePack& statePackFor(int64_t year) const;
  // The pack of the context's locality for the year, kept on first use; null when the context
  // has no locality of its state or the repository taxes none there.
  const TaxRulePack* localPackFor(int64_t year) const;

  TaxContext context_;
  std::shared_ptr<const UsTaxLaw> law_;
  std::shared_ptr<const UsHouseholdYear> householdYear_;
  mutable UsTaxCalculatorCaches caches_;
};

}  // namespace kestrova::engine
