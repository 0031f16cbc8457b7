/*
 * Turns a questionnaire, a saved financial state and an optional saved household into a full plan,
 * together with a record of the values used and where they came from. build() validates first,
 * then settles household members, location, savings, rates and accounts; only then does it resolve
 * each person, whose salary, contributions, milestone and benefit go into the plan. Accounts have
 * to come before contributions, since a contribution names its target account by id. A single
 * table of market rates drives the defaults, the JSON of the rates and their source entries, which
 * keeps the three in step.
 */
#include "engine/solver/quick_plan_inputs.h"

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/social_security_benefit_estimator.h"
#include "engine/solver/quick_plan_build_result.h"
#include "engine/solver/quick_plan_financial_state.h"
#include "engine/solver/us_state_codes.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/locality_code.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {
namespace {

// The nine market rates a quick plan runs on, each given or defaulted.
struct QuickPlanRates {
  // The zeros last only until resolvedRates assigns each field. Rates are fractions, so 0.03 means
  // 3% a year.
  double inflationRate = 0;
  double capitalGrowthRate = 0;
  double dividendYield = 0;
  double cashInterestRate = 0;
  double bondYield = 0;
  double bondInterestYield = 0;
  double capitalGrowthStandardDeviation = 0;
  double bondYieldStandardDeviation = 0;
  double inflationStandardDeviation = 0;
};

// Ties a rate's JSON name to its optional input, its resolved field and its default through
// pointers to members, so one loop can treat the rates alike.
struct RateField {
  std::string_view name;
  std::optional<double> QuickPlanAssumptions::*given;
  double QuickPlanRates::*resolved;
  double fallback;
};

// The order here becomes the key order of the rates' JSON and of the "assumptions." source
// entries. The array size must change with the entries: a missing entry would still compile, as an
// empty name with null member pointers.
constexpr std::array<RateField, 9> rateFields{{
    {"inflationRate", &QuickPlanAssumptions::inflationRate, &QuickPlanRates::inflationRate, 0.03},
    {"capitalGrowthRate", &QuickPlanAssumptions::capitalGrowthRate, &QuickPlanRates::capitalGrowthRate, 0.065},
    {"dividendYield", &QuickPlanAssumptions::dividendYield, &QuickPlanRates::dividendYield, 0.035},
    {"cashInterestRate", &QuickPlanAssumptions::cashInterestRate, &QuickPlanRates::cashInterestRate, 0.03},
    {"bondYield", &QuickPlanAssumptions::bondYield, &QuickPlanRates::bondYield, 0.05},
    {"bondInterestYield", &QuickPlanAssumptions::bondInterestYield, &QuickPlanRates::bondInterestYield, 0.035},
    {"capitalGrowthStandardDeviation", &QuickPlanAssumptions::capitalGrowthStandardDeviation,
     &QuickPlanRates::capitalGrowthStandardDeviation, 0.19},
    {"bondYieldStandardDeviation", &QuickPlanAssumptions::bondYieldStandardDeviation,
     &QuickPlanRates::bondYieldStandardDeviation, 0.095},
    {"inflationStandardDeviation", &QuickPlanAssumptions::inflationStandardDeviation,
     &QuickPlanRates::inflationStandardDeviation, 0.04},
}};

QuickPlanRates resolvedRates(const QuickPlanAssumptions& assumptions) {
  QuickPlanRates rates;
  // Only a missing rate takes the fallback; a given 0 is kept. With capitalGrowthRate given as
  // 0.07 and nothing else, growth is 0.07 and inflation 0.03.
  for (const auto& field : rateFields) rates.*field.resolved = (assumptions.*field.given).value_or(field.fallback);
  return rates;
}

Json ratesJson(const QuickPlanRates& rates) {
  Json json = Json::object();
  for (const auto& field : rateFields) json[std::string(field.name)] = rates.*field.resolved;
  return json;
}

// Uses six of the nine rates; the three standard deviations matter only to randomFactoryParams.
// Inflation alone also takes the plan start, as its base date.
std::vector<AssumptionGeneratorPtr> constantGenerators(const QuickPlanRates& rates, const DateTime& planStart) {
  return {std::make_shared<ConstantInflationGenerator>(rates.inflationRate, planStart),
          std::make_shared<ConstantCapitalGrowthRateGenerator>(rates.capitalGrowthRate),
          std::make_shared<ConstantDividendYieldGenerator>(rates.dividendYield),
          std::make_shared<ConstantCashInterestRateGenerator>(rates.cashInterestRate),
          std::make_shared<ConstantBondYieldGenerator>(rates.bondYield),
          std::make_shared<ConstantBondInterestYieldGenerator>(rates.bondInterestYield)};
}

// A random yearly rate within three standard deviations of its mean; a compounded rate takes
// its bounds on the logarithmic scale, so they stay above -100%.
Json randomRateJson(double mean, double stdDev, bool compoundTarget = false) {
  const double spread = 3 * stdDev;
  // With mean 0.065 and deviation 0.19 the spread is 0.57, and exp(0.063 - 0.57) - 1 is about
  // -0.398. Plain subtraction can pass a total loss: a deviation of 0.4 would give 0.065 - 1.2 =
  // -1.135, where the logarithmic form gives about -0.68. The mean itself must be above -1 for
  // log1p.
  const double minRate = compoundTarget ? std::exp(std::log1p(mean) - spread) - 1 : mean - spread;
  const double maxRate = compoundTarget ? std::exp(std::log1p(mean) + spread) - 1 : mean + spread;
  return Json{{"type", "random"},
              {"params", {{"mean", mean}, {"stdDev", stdDev}, {"minAnnualRate", minRate}, {"maxAnnualRate", maxRate}}}};
}

// Growth, bond yield and inflation vary at random, while bond interest is passed as a fixed
// number. Only growth is marked as compounded.
Json randomFactoryParams(const QuickPlanRates& rates) {
  return Json{
      {"assumptions",
       {{"capitalGrowthRate", randomRateJson(rates.capitalGrowthRate, rates.capitalGrowthStandardDeviation, true)},
        {"bondYield", randomRateJson(rates.bondYield, rates.bondYieldStandardDeviation)},
        {"bondInterestYield", rates.bondInterestYield},
        {"inflation", randomRateJson(rates.inflationRate, rates.inflationStandardDeviation)}}}};
}

// The saved members, primary first, when there are any; else members made up from the ages.
std::vector<UserProfile> householdMembers(const std::vector<const QuickPlanPersonInputs*>& persons,
                                          const std::optional<UserAccountContext>& userContext, const DateTime& asOf) {
  std::vector<UserProfile> members;
  if (userContext && !userContext->users.empty()) {
    // The primary is copied to the front, and the loop then skips that id, so the saved order does
    // not matter. Members are told apart by id alone: a second user with the primary's id is
    // dropped and not counted.
    const UserProfile primary = *userContext->primaryUser();
    members.push_back(primary);
    for (const auto& user : userContext->users) {
      if (user.id != primary.id) members.push_back(user);
    }
    // Has to come before the age check, which indexes members by the position of the person.
    if (members.size() != persons.size()) {
      throw ArgumentError(fmt::format("quickInputs household has {} person(s), but the saved user context has {}",
                                      persons.size(), members.size()));
    }
  } else {
    // Made-up ids come from the role, giving "quick-primary" and "quick-spouse"; accounts and
    // flows refer to these ids as owners.
    for (size_t index = 0; index < persons.size(); ++index) {
      members.push_back(
          quickPlanUserProfile(persons[index]->currentAge, asOf, fmt::format("quick-{}", quickPlanRole(index).key)));
    }
  }
  // Made-up members pass because their birth month is derived from the same age and date. A saved
  // member born in September 1985 is 40 on 15 March 2026, so a questionnaire saying 41 is refused.
  for (size_t index = 0; index < persons.size(); ++index) {
    if (members[index].ageOn(asOf) != persons[index]->currentAge) {
      throw ArgumentError(
          fmt::format("quickInputs.{}.currentAge does not match the saved user profile", quickPlanRole(index).key));
    }
  }
  // Index 0 is the primary and index 1 the spouse, the same order as persons; build() pairs the
  // two lists by index.
  return members;
}

std::string resolvedStateCode(const std::optional<std::string>& given,
                              const std::optional<UserAccountContext>& userContext) {
  // A state in the inputs is the only one considered; the household is consulted just when the
  // inputs leave it out. Either way the code is normalised, so a saved " ny" becomes "NY".
  const std::optional<std::string> state =
      given ? normalizedOptionalCode(given)
            : nonEmptyNormalizedCode(userContext ? userContext->stateCode : std::nullopt);
  if (!state || state->empty()) {
    throw ArgumentError("quickInputs.stateCode is required when saved global settings do not supply one");
  }
  // Checked for saved codes too, so a household saved with "PR" is refused here.
  if (!isSupportedUsStateCode(*state)) throw ArgumentError("quickInputs.stateCode is not a supported U.S. state");
  return *state;
}

// None for "NONE".
std::optional<std::string> resolvedLocalityCode(std::string_view given, const std::string& state) {
  // Normalising comes before the comparison, so "none" counts as "NONE".
  const std::string locality = normalizedCode(given);
  if (locality == "NONE") return std::nullopt;
  // The first part of the parsed code is its state, which must equal the state already resolved:
  // NY-NYC passes with NY and throws with NJ.
  const auto parsed = LocalityCode::tryParse(locality);
  if (!parsed || parsed->first != state) {
    throw ArgumentError(fmt::format("quickInputs.localityCode {} is not in {}", locality, state));
  }
  return locality;
}

// Without a saved household there is nothing to contradict the "USA" that build() fills in.
void requireUnitedStates(const std::optional<UserAccountContext>& userContext) {
  if (userContext && !isUnitedStatesCode(userContext->countryCode)) {
    throw ArgumentError("quickInputs supports only USA in v1");
  }
}

// One person of the questionnaire with its household member and every value it resolves to.
struct ResolvedPerson {
  // This and member are references, so a ResolvedPerson is valid only while the questionnaire and
  // the members vector in build() stay alive and in place.
  const QuickPlanPersonInputs& inputs;
  const UserProfile& member;
  QuickPlanRole role;
  // Members are initialised in the order declared here. claimAge must stay above
  // annualSocialSecurity and retirementAge above retirementDate, because the later initialisers
  // read the earlier fields.
  int64_t retirementAge;
  int64_t longevityAge;
  int64_t claimAge;
  // A given amount wins, even 0; the estimator runs only when none was given.
  double annualSocialSecurity;
  // The first day of the birth month in the year the age is reached: born in September 1985 and
  // retiring at 65 gives 1 September 2050.
  DateTime retirementDate;

  ResolvedPerson(const QuickPlanPersonInputs& person, const UserProfile& profile, QuickPlanRole memberRole)
      : inputs(person),
        member(profile),
        role(memberRole),
        retirementAge(person.resolvedRetirementAge()),
        longevityAge(person.resolvedLongevityAge()),
        claimAge(person.resolvedSocialSecurityClaimAge()),
        annualSocialSecurity(person.annualSocialSecurity ? *person.annualSocialSecurity
                                                         : SocialSecurityBenefitEstimator::estimateAnnualBenefit(
                                                               profile.birthYear, claimAge, person.annualIncome)),
        retirementDate(DateTime::utc(profile.birthYear + retirementAge, profile.birthMonth, 1)) {}

  RetirementAnchor retirement() const { return {member.id, 0}; }

  // A flow's name, with "Spouse " in front for the spouse.
  std::string flowName(std::string_view name) const {
    // The whole name is lowered before the prefix goes on, so "Pre-tax savings" becomes "Spouse
    // pre-tax savings" and "Roth savings" becomes "Spouse roth savings".
    return role.key == "primary" ? std::string(name) : fmt::format("Spouse {}", lowerCased(name));
  }

  // Starts from the inputs as given and writes the resolved values over them, so ages and benefits
  // that were left out still appear.
  Json toJson() const {
    Json json = inputs.toJson();
    json["retirementAge"] = retirementAge;
    json["longevityAge"] = longevityAge;
    json["socialSecurityClaimAge"] = claimAge;
    json["annualSocialSecurity"] = annualSocialSecurity;
    return json;
  }

 private:
  static std::string lowerCased(std::string_view name) {
    std::string lowered(name);
    // The cast to unsigned char is required, since tolower is undefined for negative values other
    // than EOF.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
  }
};

// value and annualAmount both hold the yearly income although the frequency is monthly. The end is
// given twice, as a date and as an anchor to the member's retirement.
Income salary(const ResolvedPerson& person, const DateTime& planStart) {
  return Income(IncomeParams{
      .flow = {.id = fmt::format("quick-salary-{}", person.role.key),
               .name = person.flowName("Salary"),
               .value = person.inputs.annualIncome,
               .annualAmount = person.inputs.annualIncome,
               .frequency = Frequency::monthly,
               .inflationAdjustedValue = person.inputs.annualIncome,
               .startDate = planStart,
               .endDate = person.retirementDate,
               .ownerId = person.member.id,
               .isInflationAdjusted = true,
               .inflationBaseDate = planStart,
               .endAnchor = person.retirement()},
      .type = IncomeType::salary,
  });
}

// A monthly, inflation-adjusted contribution that runs until the person retires.
struct Contribution {
  std::string_view suffix;
  std::string_view name;
  // The share of the person's yearly savings that goes to this target, from 0 to 1.
  double fraction;
  std::string targetAccountId;
};

// The person's pre-tax, Roth and taxable contributions, leaving out those without an amount.
void appendContributions(std::vector<AutoInvestmentPtr>& investments, const ResolvedPerson& person,
                         const SavingsTaxSplit& split, const QuickPlanMemberAccounts& accounts,
                         const std::string& taxableAccountId, const std::string& cashEntityId,
                         const DateTime& planStart) {
  // Pre-tax and Roth money goes to the person's own accounts, taxable money to the one account the
  // household shares. This order is also the order of the entries in the plan.
  const Contribution contributions[] = {{"pretax", "Pre-tax savings", split.taxDeferred, accounts.traditional401kId},
                                        {"roth", "Roth savings", split.taxFree, accounts.rothIraId},
                                        {"taxable", "Taxable savings", split.taxable, taxableAccountId}};
  for (const auto& contribution : contributions) {
    // Savings of 12,000 a year are 1,000 a month; a split of 0.1, 0 and 0.9 turns that into 100
    // pre-tax, no Roth entry and 900 taxable.
    const double monthlyAmount = person.inputs.annualSavings / 12 * contribution.fraction;
    // The negated test also skips NaN, which "monthlyAmount <= 0" would let through.
    if (!(monthlyAmount > 0)) continue;
    investments.push_back(std::make_shared<const FixedAmountAutoInvestment>(
        AutoInvestmentParams{
            .id = fmt::format("quick-contribution-{}-{}", person.role.key, contribution.suffix),
            .name = person.flowName(contribution.name),
            .sourceCashEntityId = cashEntityId,
            .targetInvestmentAccountId = contribution.targetAccountId,
            .frequency = Frequency::monthly,
            .startDate = planStart,
            .endDate = person.retirementDate,
            .endAnchor = person.retirement(),
        },
        FixedAmountAutoInvestment::Params{
            .amount = monthlyAmount, .inflationAdjusted = true, .inflationBaseDate = planStart}));
  }
}

ExpenseWithdrawalPolicy withdrawalPolicy(bool usePreTaxBefore59AndPayPenalty) {
  ExpenseWithdrawalPolicy policy;
  // Cash is drawn first, then taxable, tax-deferred and tax-free accounts. The caller's flag
  // changes only the early retirement mode below, not this order.
  policy.withdrawStrategy =
      ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable,
                                   WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::taxFree}};
  policy.allowUseAllCashProportionally = true;
  policy.allowSellNonCashIfInsufficient = true;
  policy.nonCashSellOrder = {EntityType::cash, EntityType::stock, EntityType::bond};
  policy.earlyRetirementWithdrawalMode = usePreTaxBefore59AndPayPenalty
                                             ? EarlyRetirementWithdrawalMode::preTaxWithPenalty
                                             : EarlyRetirementWithdrawalMode::blocked;
  return policy;
}

// Unlike a salary it has no owner, no retirement anchor and no inflation base date, and it runs to
// the end of the plan, so planEnd must be known before the call.
ExpensePtr livingExpense(double annualSpending, const DateTime& planStart, const DateTime& planEnd) {
  return std::make_shared<const Expense>(ExpenseParams{
      .flow = {.id = "quick-living-expense",
               .name = "Living expenses",
               .value = annualSpending,
               .annualAmount = annualSpending,
               .frequency = Frequency::monthly,
               .startDate = planStart,
               .endDate = planEnd,
               .isInflationAdjusted = true},
      .type = ExpenseType::livingExpense,
  });
}

QuickPlanValueSource providedOr(bool isProvided, QuickPlanValueSource otherwise) {
  return isProvided ? QuickPlanValueSource::provided : otherwise;
}

// Keys look like "primary.retirementAge". The person's Social Security amount is not recorded
// here; build() adds it at the end, because its fallback is derived, not a product default.
void addPersonSources(OrderedMap<std::string, QuickPlanValueSource>& sources, std::string_view role,
                      const QuickPlanPersonInputs& person) {
  const auto add = [&](std::string_view field, QuickPlanValueSource source) {
    sources.insertOrAssign(fmt::format("{}.{}", role, field), source);
  };
  add("currentAge", QuickPlanValueSource::provided);
  add("annualIncome", QuickPlanValueSource::provided);
  add("annualSavings", QuickPlanValueSource::provided);
  add("retirementAge", providedOr(person.retirementAge.has_value(), QuickPlanValueSource::productDefault));
  add("longevityAge", providedOr(person.longevityAge.has_value(), QuickPlanValueSource::productDefault));
  add("socialSecurityClaimAge",
      providedOr(person.socialSecurityClaimAge.has_value(), QuickPlanValueSource::productDefault));
}

}  // namespace

QuickPlanBirthDate quickPlanBirthDate(int64_t currentAge, const DateTime& asOf) {
  const int64_t month = asOf.month();
  // Going back six months from January to June lands in the previous year, hence the extra 1. At
  // age 40, March 2026 gives September 1985 and August 2026 gives February 1986.
  if (month <= 6) return {asOf.year() - currentAge - 1, month + 6};
  return {asOf.year() - currentAge, month - 6};
}

UserProfile quickPlanUserProfile(int64_t currentAge, const DateTime& asOf, std::string id) {
  const QuickPlanBirthDate birth = quickPlanBirthDate(currentAge, asOf);
  return UserProfile{.id = std::move(id), .name = std::nullopt, .birthYear = birth.year, .birthMonth = birth.month};
}

QuickPlanBuildResult QuickPlanInputs::build(const CurrentFinancialState& currentFinancialState,
                                            const std::optional<UserAccountContext>& userContext) const {
  // Runs before any lookup, so an age out of range is reported ahead of a household mismatch.
  validate();
  const DateTime asOf = currentFinancialState.currentDate;
  // The plan starts on 1 January of the as-of year, not on the as-of date: 15 March 2026 gives 1
  // January 2026.
  const DateTime planStart = DateTime::utc(asOf.year(), 1, 1);

  // Points into this object without copying; the people built below keep references to the same
  // inputs.
  std::vector<const QuickPlanPersonInputs*> persons{&primary};
  if (spouse) persons.push_back(&*spouse);
  const std::vector<UserProfile> members = householdMembers(persons, userContext, asOf);
  std::vector<std::string> memberIds;
  for (const auto& member : members) memberIds.push_back(member.id);

  // The locality is checked against the state, so the state comes first. The country check comes
  // last, so a bad state or locality is reported before a foreign country.
  const std::string state = resolvedStateCode(stateCode, userContext);
  const std::optional<std::string> locality = resolvedLocalityCode(localityCode, state);
  requireUnitedStates(userContext);
  // Built afresh, not copied: members are in primary-first order, codes are normalised and a saved
  // " us" becomes "USA". The saved currency carries over unchanged.
  const UserAccountContext household{
      .users = members,
      .primaryUserId = members.front().id,
      .countryCode = "USA",
      .stateCode = state,
      .localityCode = locality,
      .currencyCode = userContext ? userContext->currencyCode : "USD",
  };

  // For 100,000 with the defaults, 5,000 is cash; the other 95,000 divides into 9,500 pre-tax and
  // 85,500 taxable, with a cost basis of 25,650. A couple halves the 9,500.
  const QuickPlanSavings savings{
      .totalSavings = totalSavings,
      .split = taxSplit.value_or(SavingsTaxSplit{}),
      .allocation = allocation.value_or(QuickPlanAllocation{}),
      .primaryRetirementShare = spouse ? 0.5 : 1.0,
      .taxableCostBasisFraction = taxableCostBasisFraction.value_or(0.3),
  };
  const QuickPlanRates rates = resolvedRates(assumptions);

  // Saved assets and debts do not count, so a household with only a house and a loan still has its
  // typed total divided into accounts.
  const bool hasSavedAccounts =
      !currentFinancialState.cashAccounts.empty() || !currentFinancialState.investmentAccounts.empty();
  std::vector<std::string> warnings;
  if (hasSavedAccounts) warnings.emplace_back(QuickPlanBuildResult::totalSavingsOverriddenWarning);
  // The state is resolved first, and its result goes into the step that provides each member's
  // contribution accounts. memberAccounts is later read with the same index as members.
  QuickPlanContributionAccounts accounts = ensureQuickPlanContributionAccounts(
      resolveQuickPlanFinancialState(currentFinancialState, asOf, members, savings), members, savings.allocation);
  // A reference into accounts, moved from at the return, so reads of the state have to come before
  // that.
  CurrentFinancialState& financialState = accounts.state;
  const std::string taxableAccountId = householdTaxableAccountFor(financialState, memberIds);
  // The first cash account's first entity pays for the contributions and receives the income.
  // front() needs both lists to be non-empty.
  const std::string cashEntityId = financialState.cashAccounts.front()->entities.front()->id;

  std::vector<ResolvedPerson> people;
  for (size_t index = 0; index < persons.size(); ++index)
    people.emplace_back(*persons[index], members[index], quickPlanRole(index));

  PlanMilestones milestones;
  std::vector<IncomePtr> incomes;
  std::vector<AutoInvestmentPtr> contributions;
  SocialSecurityBenefits benefits;
  for (size_t index = 0; index < people.size(); ++index) {
    const ResolvedPerson& person = people[index];
    milestones.users.push_back({.userId = person.member.id,
                                .retirementYear = person.retirementDate.year(),
                                .retirementMonth = person.retirementDate.month(),
                                .longevityAge = person.longevityAge});
    incomes.push_back(std::make_shared<const Income>(salary(person, planStart)));
    appendContributions(contributions, person, savings.split, accounts.memberAccounts[index], taxableAccountId,
                        cashEntityId, planStart);
    // A benefit of 0 gets no entry in the plan, though the resolved values still show it.
    if (person.annualSocialSecurity > 0) {
      benefits.users.push_back({.userId = person.member.id,
                                .startYear = person.member.birthYear + person.claimAge,
                                .annualAmount = person.annualSocialSecurity});
    }
  }
  // Needs the milestones of the whole household, so it follows the loop. Births in 1985 and 1980
  // with longevity 95 give 31 December 2080, the later of the two.
  const DateTime planEnd = *milestones.deriveEndDate(household);
  const std::string trimmedId = trim(planId);
  const std::string trimmedName = trim(planName);
  // Without an id the clock supplies one, so the id changes between builds; tests that compare ids
  // set their own.
  const std::string resolvedPlanId =
      trimmedId.empty() ? fmt::format("quick-{}", DateTime::now().microsecondsSinceEpoch()) : trimmedId;
  const std::string resolvedPlanName = trimmedName.empty() ? "Quick plan" : trimmedName;

  IncomeDepositPolicy depositPolicy;
  depositPolicy.preferredCashEntityIds = {cashEntityId};
  depositPolicy.allowSplitProportionally = false;

  // The incomes, contributions, milestones and benefits are moved in here and must not be read
  // afterwards; people stays usable and serves the record below.
  auto plan = std::make_shared<const FinancialPlan>(FinancialPlan{
      .id = resolvedPlanId,
      .name = resolvedPlanName,
      .startDate = planStart,
      .endDate = planEnd,
      .assumptionGenerators = constantGenerators(rates, planStart),
      .taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(withdrawalPolicy(usePreTaxBefore59AndPayPenalty)),
      .incomePolicy = std::make_shared<const IncomeDepositPolicy>(std::move(depositPolicy)),
      .precision = PlanExecutionPrecision::real(),
      .incomes = std::move(incomes),
      .expenses = {livingExpense(annualSpending, planStart, planEnd)},
      .autoInvestments = std::move(contributions),
      .cashManagementPolicy = std::make_shared<const CashManagementPolicy>(cashManagementPolicy),
      .milestones = std::move(milestones),
      .socialSecurityBenefits = std::move(benefits),
  });

  ResolvedQuickPlanInputs resolved;
  // Keeps insertion order, so the sequence of calls below is the key order that readers see.
  auto& sources = resolved.sources;
  addPersonSources(sources, "primary", primary);
  if (spouse) addPersonSources(sources, "spouse", *spouse);
  sources.insertOrAssign("totalSavings",
                         hasSavedAccounts ? QuickPlanValueSource::existingContext : QuickPlanValueSource::provided);
  sources.insertOrAssign("annualSpending", QuickPlanValueSource::provided);
  // A state that was not given must have come from the household, since resolvedStateCode throws
  // when neither has one.
  sources.insertOrAssign("stateCode", providedOr(stateCode.has_value(), QuickPlanValueSource::existingContext));
  sources.insertOrAssign("localityCode", QuickPlanValueSource::provided);
  sources.insertOrAssign("countryCode",
                         userContext ? QuickPlanValueSource::existingContext : QuickPlanValueSource::productDefault);
  sources.insertOrAssign("taxSplit", providedOr(taxSplit.has_value(), QuickPlanValueSource::productDefault));
  // The value is a constant of QuickPlanSavings, so no input can make it provided.
  sources.insertOrAssign("cashFraction", QuickPlanValueSource::productDefault);
  sources.insertOrAssign("taxableCostBasisFraction",
                         providedOr(taxableCostBasisFraction.has_value(), QuickPlanValueSource::productDefault));
  sources.insertOrAssign("primaryRetirementSavingsFraction", QuickPlanValueSource::productDefault);
  sources.insertOrAssign("allocation", providedOr(allocation.has_value(), QuickPlanValueSource::productDefault));
  for (const auto& field : rateFields) {
    sources.insertOrAssign(fmt::format("assumptions.{}", field.name),
                           providedOr((assumptions.*field.given).has_value(), QuickPlanValueSource::productDefault));
  }
  sources.insertOrAssign("asOfDate", QuickPlanValueSource::existingContext);
  sources.insertOrAssign("planId", providedOr(!trimmedId.empty(), QuickPlanValueSource::derived));
  sources.insertOrAssign("planName", providedOr(!trimmedName.empty(), QuickPlanValueSource::productDefault));
  // A loop of its own puts these keys after "planName", apart from the person's other fields.
  for (const auto& person : people) {
    sources.insertOrAssign(fmt::format("{}.annualSocialSecurity", person.role.key),
                           providedOr(person.inputs.annualSocialSecurity.has_value(), QuickPlanValueSource::derived));
  }

  Json& values = resolved.values;
  // Starts from the inputs' own JSON. Keys already there are overwritten in place and new ones are
  // appended, so the order of these assignments shows in the output.
  values = toJson();
  // Summed from the accounts, not taken from the inputs: a saved 20,000 is reported even when
  // 100,000 was typed.
  values["totalSavings"] = totalSavingsOf(financialState);
  values["stateCode"] = state;
  // For "NONE" nothing is written, so the inputs' own text, such as "none", remains.
  if (locality) values["localityCode"] = *locality;
  values["countryCode"] = "USA";
  values["filingStatus"] = configKey(household.filingStatus());
  values["taxSplit"] = savings.split.toJson();
  values["cashFraction"] = QuickPlanSavings::cashFraction;
  values["taxableCostBasisFraction"] = savings.taxableCostBasisFraction;
  values["primaryRetirementSavingsFraction"] = savings.primaryRetirementShare;
  values["allocation"] = savings.allocation.toJson();
  values["asOfDate"] = asOf.toIso8601String();
  values["planId"] = plan->id;
  values["planName"] = plan->name;
  for (const auto& person : people) values[std::string(person.role.key)] = person.toJson();
  values["assumptions"] = ratesJson(rates);

  return QuickPlanBuildResult{
      .plan = std::move(plan),
      .currentFinancialState = std::move(financialState),
      .userContext = household,
      .resolvedInputs = std::move(resolved),
      .randomFactoryParams = randomFactoryParams(rates),
      .warnings = std::move(warnings),
  };
}

}  // namespace kestrova::engine
