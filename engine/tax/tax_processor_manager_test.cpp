/*
 * Feeds income and withholding into a TaxProcessorManager, closes the year with a tax event and
 * checks the tax, the cash moves and the records left behind. Each test first sets balances,
 * policy or calculator on the shared fixture, then records, then calls settle(). The tax event
 * reaches cash through two callbacks that log each request; the withdrawal one also lowers the
 * balance in the run state. Order matters, because a settled year takes no further income.
 */
#include "engine/tax/tax_processor_manager.h"

#include <gtest/gtest.h>

#include "engine/runner/account_ownership.h"
#include "engine/runner/insufficient_funds_error.h"
#include "engine/runner/retirement_withdrawal_gate.h"
#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/tax/simple_flat_tax_calculator.h"

namespace kestrova::engine {
namespace {

// The error text expected in the unfundable-bill test contains this instant down to the
// millisecond, so the two must change together.
const DateTime kTaxTime = DateTime::utc(2030, 12, 31, 23, 59, 59, 888);

// One call to a cash callback, with the amount asked for. A withdrawal may move less than that
// when the entity holds less.
struct CashMove {
  std::string id;
  double amount;
  std::string label;
};

// Remembers the entities it was asked to tax and charges a fixed tax.
class FixedTaxCalculator : public TaxCalculator {
public:
  explicit FixedTaxCalculator(double tax) : tax_(tax) {}
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override {
    seen = entities;
    // Without a tax the result holds no entity at all, rather than an expense of 0.
    if (tax_ == 0) return {};
    return {std::make_shared<const Expense>(ExpenseParams{
        .id = "tax", .name = "Tax", .value = tax_, .type = ExpenseType::customExpense, .startDate = time})};
  }
  // Mutable because calculate is const. Each call replaces the list, so it shows the latest call;
  // the shared pointers keep those entities alive after settle() returns.
  mutable std::vector<EntityPtr> seen;

private:
  double tax_;
};

class TaxProcessorTest : public ::testing::Test {
protected:
  // Puts checking_cash in a cash account and ira_cash_0 in a traditional IRA, so tests can set
  // plain cash against tax-deferred cash. The tables only name these ids; an entity has no balance
  // until holdCash puts it in the state.
  TaxProcessorTest() {
    accounts.accountTypeById.insertOrAssign("checking", InvestmentAccountType::cash);
    accounts.accountTypeById.insertOrAssign("ira", InvestmentAccountType::traditionalIRA);
    accounts.accountIdByEntityId.insertOrAssign("checking_cash", "checking");
    accounts.accountIdByEntityId.insertOrAssign("ira_cash_0", "ira");
    accounts.snapshotCashEntityIds.insert("checking_cash");
    params.accounts = &accounts;
    params.defaultCalculator = SimpleFlatTaxCalculator::shared();
    // Reads the member when called, so a test can swap the calculator after the fixture is built.
    // The year is ignored.
    params.calculatorForYear = [this](int64_t) { return calculator; };
    // The policy object is shared, so what a test later changes through the fixture's pointer
    // changes the object the params refer to.
    params.withdrawalPolicy = policy;
    params.retirementGate = &gate;
    params.tracksBasis = true;
  }

  // Entities are held as const, so a new balance means a new entity under the same id, which
  // replaces the former one.
  void holdCash(const std::string& id, double value) {
    state.entitiesById.insertOrAssign(id, std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value)));
  }

  double valueOf(const std::string& id) const { return state.entity(id)->value; }

  // Built on first use, after the test body has had its chance to prepare the fixture, and then
  // kept, so that settle() finds what record() put in.
  TaxProcessorManager& manager() {
    if (!manager_) manager_ = std::make_unique<TaxProcessorManager>(params);
    return *manager_;
  }

  // The default date lies in 2030, the year that settle() closes; a record dated in another year
  // would not count there.
  void record(RecordPeriodIncomeParams fields, const DateTime& time = DateTime::utc(2030, 6, 30)) {
    manager().consumeAction(RecordPeriodIncome(std::move(fields)), time);
  }

  // Closes 2030. Deposits are logged and reported as accepted in full but change no balance,
  // whereas withdrawals do: taking 750 from 3000 leaves 2250 in the state.
  TaxEventProcessingResult settle() {
    const TaxCashMove deposit = [this](const std::string& id, double amount, const std::string& label) {
      deposits.push_back({id, amount, label});
      return amount;
    };
    const TaxCashMove withdraw = [this](const std::string& id, double amount, const std::string& label) {
      withdrawals.push_back({id, amount, label});
      // The reference cast throws if the id belongs to another kind of entity, which fails the
      // test at once.
      const auto& cash = dynamic_cast<const BasicEntity&>(*state.entity(id));
      // An entity never pays more than it holds, so the returned amount can be below the logged
      // one.
      const double moved = std::min(amount, cash.value);
      state.entitiesById.insertOrAssign(
          id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - moved})));
      return moved;
    };
    return manager().forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), state, deposit, withdraw);
  }

  AccountTables accounts;
  AccountOwnership ownership;
  // Constructed from accounts and ownership, so it has to stay declared below them.
  RetirementWithdrawalGate gate{accounts, ownership, false, false, {}};
  std::shared_ptr<ExpenseWithdrawalPolicy> policy = std::make_shared<ExpenseWithdrawalPolicy>();
  TaxCalculatorPtr calculator = SimpleFlatTaxCalculator::shared();
  TaxProcessorManagerParams params;
  RunState state;
  std::vector<CashMove> deposits;
  std::vector<CashMove> withdrawals;

private:
  // Declared last and so destroyed first, while the accounts and the gate that its params point to
  // still exist.
  std::unique_ptr<TaxProcessorManager> manager_;
};

RecordPeriodIncomeParams salary(double amount, Json details = Json::object()) {
  // An empty object stands for the usual details, so a test cannot ask for a salary with no
  // details at all. Source and owner become part of the bucket id, as in
  // agg_income_taxable_salary_job_ana.
  if (details.empty()) details = {{"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"}};
  return {.eventId = "job", .amount = amount, .details = details, .entityId = "job", .name = "Job",
          .taxTreatment = TaxTreatment::taxable};
}

// Like records add up in one bucket, except dividends: the two of 10 and 20 share an id, yet stay
// separate and move to the front of the list.
TEST_F(TaxProcessorTest, MergesLikeRecordsIntoNamedBuckets) {
  for (int month = 1; month <= 12; ++month) record(salary(1000), DateTime::utc(2030, month, 28));
  // Source and owner match the monthly salaries, so the flag alone sends these 50 to a bucket of
  // their own, whose id ends in _nii1.
  Json flagged = {{"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"},
                  {"isNetInvestmentIncome", true}};
  record(salary(50, flagged));
  record({.category = PlanActionCategory::dividendPayout, .amount = 10, .entityId = "b_stock_0_dividend",
          .name = "Dividend", .entityType = EntityType::dividend});
  record({.category = PlanActionCategory::dividendPayout, .amount = 20, .entityId = "b_stock_0_dividend",
          .name = "Dividend", .entityType = EntityType::dividend});
  // Category and entity type are the same for the loss and the growth below, yet they land in
  // separate buckets. The loss keeps its minus sign.
  record({.category = PlanActionCategory::stockGrowth, .amount = -300, .entityId = "h_capital_gain_from_sale_short_term",
          .name = "Loss", .entityType = EntityType::capitalGain, .taxTreatment = TaxTreatment::taxable});
  record({.category = PlanActionCategory::stockGrowth, .amount = 700, .entityId = "h_capital_gain_2030",
          .name = "Growth", .entityType = EntityType::capitalGain});
  record({.category = PlanActionCategory::interestAccrual, .amount = 5, .entityId = "c_interest",
          .name = "Interest", .entityType = EntityType::interest, .taxTreatment = TaxTreatment::taxable});
  record({.category = PlanActionCategory::expense, .amount = 90, .details = {{"expenseType", "rent"}},
          .entityId = "rent", .name = "Rent", .entityType = EntityType::expense});
  // An expenseType that is a number instead of text raises no error; the bucket id just ends after
  // the underscore.
  record({.category = PlanActionCategory::expense, .amount = 10, .details = {{"expenseType", 7}},
          .entityId = "odd", .name = "Odd", .entityType = EntityType::expense});

  const std::vector<TaxableRecord> records = manager().forYear(2030).records();
  std::vector<std::pair<std::string, double>> idsAndAmounts;
  for (const TaxableRecord& r : records) idsAndAmounts.emplace_back(r.id, r.amount);
  const std::vector<std::pair<std::string, double>> expected{
      {"b_stock_0_dividend", 10},
      {"b_stock_0_dividend", 20},
      {"agg_income_taxable_salary_job_ana", 12000},
      {"agg_income_taxable_salary_job_ana_nii1", 50},
      {"agg_capital_gain_from_sale_short_term", -300},
      {"agg_capital_gain_unrealized_long_term", 700},
      {"agg_interest_taxable", 5},
      {"agg_expense_unknown_rent", 90},
      {"agg_expense_unknown_", 10},
  };
  // Order counts too: dividends come first, then the buckets in the order in which each got its
  // first record.
  EXPECT_EQ(idsAndAmounts, expected);
  // Index 2 is the salary bucket, behind the two dividends. It carries the date of the December
  // record, the last of the twelve.
  EXPECT_EQ(records[2].name, "Job");
  EXPECT_EQ(records[2].time, DateTime::utc(2030, 12, 28));
  EXPECT_EQ(records[2].metadata.at("ownerId"), "ana");
  // Income, dividends, interest and gains of either sign; expenses are no basis.
  EXPECT_DOUBLE_EQ(manager().forYear(2030).taxableBasisTotal(), 12000 + 50 + 30 - 300 + 700 + 5);
}

// Such records remain visible in the list but add nothing to the basis, the distribution total or
// the tax.
TEST_F(TaxProcessorTest, TaxFreeAndTaxDeferredRecordsStayButCountForNothing) {
  for (const TaxTreatment treatment : {TaxTreatment::taxFree, TaxTreatment::taxDeferred}) {
    record({.amount = 4000, .details = {{"incomeType", "customIncome"}, {"sourceName", "rothConversion"}},
            .entityId = std::string("dist_") + std::string(jsonName(treatment)), .name = "Distribution",
            .taxTreatment = treatment});
  }
  record({.category = PlanActionCategory::dividendPayout, .amount = 1000, .entityId = "roth_dividend",
          .name = "Dividend", .entityType = EntityType::dividend, .taxTreatment = TaxTreatment::taxFree});
  TaxProcessor& processor = manager().forYear(2030);

  EXPECT_EQ(processor.records().size(), 3u);
  // The dividend takes index 0 although it was recorded last, which puts the tax-free income at
  // index 1.
  EXPECT_EQ(processor.records()[1].id, "agg_income_taxFree_customIncome");
  EXPECT_EQ(processor.taxableBasisTotal(), 0);
  // A rothConversion source does count when the record is taxable, as the next test shows, so here
  // the treatment alone keeps both amounts of 4000 out.
  EXPECT_EQ(processor.retirementDistributionTotal(), 0);
  holdCash("checking_cash", 100);
  EXPECT_EQ(settle().settledTax, 0);
}

// Three taxable records of 2000 each: the conversion and the withdrawal make 4000, and only the
// withdrawal is also early, which gives 2000. Rental income is no distribution, so its early flag
// has no effect.
TEST_F(TaxProcessorTest, TotalsTaxableDistributionsOutOfTaxDeferredAccounts) {
  const auto distribution = [](const std::string& source, bool early) {
    Json details = {{"incomeType", "customIncome"}, {"sourceName", source}};
    if (early) details["earlyDistribution"] = true;
    return RecordPeriodIncomeParams{.amount = 2000, .details = details, .entityId = "ira_" + source,
                                    .name = source, .taxTreatment = TaxTreatment::taxable};
  };
  record(distribution("rothConversion", false));
  record(distribution("taxDeferredWithdrawal", true));
  record(distribution("rentalIncome", true));
  const TaxProcessor& processor = manager().forYear(2030);
  EXPECT_EQ(processor.retirementDistributionTotal(), 4000);
  EXPECT_EQ(processor.earlyDistributionTotal(), 2000);
}

// Of the six calls, the first two add up to 500 + 250 = 750. A conversion, an empty or absent
// account id and an amount of 0 leave no entry, so the map keeps one year with one account.
TEST_F(TaxProcessorTest, OnlyCreditableDistributionsToAnAccountAreTotalled) {
  const DateTime time = DateTime::utc(2031, 3, 1);
  manager().recordTaxDeferredDistribution(time, "ira", TaxDeferredDistributionKind::rmdCreditable, 500);
  manager().recordTaxDeferredDistribution(time, "ira", TaxDeferredDistributionKind::rmdCreditable, 250);
  manager().recordTaxDeferredDistribution(time, "ira", TaxDeferredDistributionKind::rothConversion, 900);
  manager().recordTaxDeferredDistribution(time, "", TaxDeferredDistributionKind::rmdCreditable, 900);
  manager().recordTaxDeferredDistribution(time, std::nullopt, TaxDeferredDistributionKind::rmdCreditable, 900);
  manager().recordTaxDeferredDistribution(time, "ira", TaxDeferredDistributionKind::rmdCreditable, 0);

  const auto& byYear = manager().taxDeferredDistributionsByYear();
  ASSERT_EQ(byYear.size(), 1u);
  EXPECT_EQ(byYear.at(2031).size(), 1u);
  EXPECT_EQ(byYear.at(2031).at("ira"), 750);
}

TEST_F(TaxProcessorTest, HandsTheCalculatorOneTimeEntitiesOfTheCountingRecords) {
  // A tax of 0 leaves nothing to pay, so the test can look at the calculator's input alone.
  auto fixed = std::make_shared<FixedTaxCalculator>(0);
  calculator = fixed;
  record(salary(1000, {{"incomeType", "pension"}, {"ownerId", "ana"}, {"sourceName", "Plan"}}));
  // An income type that is not known is still taxed, as customIncome.
  record({.amount = 50, .details = {{"incomeType", "noSuchType"}}, .entityId = "gift", .name = "Gift",
          .taxTreatment = TaxTreatment::taxable});
  // A stock record and tax-free interest do not count, so neither may reach the calculator; two of
  // the four records do.
  record({.amount = 80, .entityId = "stock", .name = "Stock", .entityType = EntityType::stock});
  record({.amount = 80, .entityId = "roth_interest", .name = "Interest", .entityType = EntityType::interest,
          .taxTreatment = TaxTreatment::taxFree});
  holdCash("checking_cash", 100);
  settle();

  ASSERT_EQ(fixed->seen.size(), 2u);
  const auto* pension = dynamic_cast<const Income*>(fixed->seen[0].get());
  ASSERT_NE(pension, nullptr);
  // The source name travels with the entity but is not part of the bucket id.
  EXPECT_EQ(pension->id, "agg_income_taxable_pension_ana");
  EXPECT_EQ(pension->type, IncomeType::pension);
  EXPECT_EQ(pension->frequency(), Frequency::oneTime);
  EXPECT_EQ(pension->annualAmount, 1000);
  EXPECT_EQ(pension->ownerId, "ana");
  EXPECT_EQ(pension->sourceName, "Plan");
  EXPECT_EQ(dynamic_cast<const Income&>(*fixed->seen[1]).type, IncomeType::customIncome);
}

// A tax of 10 % on 20000 is 2000. Less the 1000 withheld, 1000 remains, split 3000 to 1000 over
// the two balances: 750 and 250.
TEST_F(TaxProcessorTest, PaysTheTaxLessWithholdingFromCash) {
  holdCash("checking_cash", 3000);
  holdCash("other_cash", 1000);
  state.keepDetail = true;
  record(salary(20000));
  manager().recordWithholding(DateTime::utc(2030, 6, 30), 1000);
  // A negative withholding is ignored; otherwise the total checked at the end would be 960 instead
  // of 1010.
  manager().recordWithholding(DateTime::utc(2030, 6, 30), -50);

  const TaxEventProcessingResult result = settle();

  // The settled tax is the full amount, before the withholding is taken off.
  EXPECT_EQ(result.settledTax, 2000);
  ASSERT_EQ(withdrawals.size(), 2u);  // in proportion to what each may give
  EXPECT_EQ(withdrawals[0].id, "checking_cash");
  EXPECT_DOUBLE_EQ(withdrawals[0].amount, 750);
  EXPECT_EQ(withdrawals[0].label, "Tax payment (proportional)");
  EXPECT_DOUBLE_EQ(withdrawals[1].amount, 250);
  EXPECT_TRUE(deposits.empty());
  ASSERT_EQ(result.taxEntities.size(), 2u);
  EXPECT_EQ(result.taxEntities[0]->id, "tax_flat_10_2030");
  EXPECT_EQ(result.taxEntities[1]->id, "tax_withholding_credit_2030");
  EXPECT_EQ(result.taxEntities[1]->name, "Tax withholding credit 2030");
  EXPECT_EQ(result.taxEntities[1]->value, -1000);
  EXPECT_EQ(result.inputMicros + result.calculationMicros + result.fundingMicros, 0);

  TaxProcessor& processor = manager().forYear(2030);
  EXPECT_TRUE(processor.isSettled());
  // After settlement new income is dropped, so the bucket stays at 20000, while withholding is
  // still added: 1000 + 10.
  record(salary(5000));
  manager().recordWithholding(DateTime::utc(2030, 12, 31), 10);
  EXPECT_EQ(processor.records()[0].amount, 20000);
  EXPECT_EQ(processor.withholdingTotal(), 1010);
}

// The bill of 1000 comes wholly from the preferred IRA cash, although checking could pay it too.
// Money leaving a tax-deferred account is income in turn, so the state gains a derived
// distribution of the same amount.
TEST_F(TaxProcessorTest, PreferredCashPaysFirstAndTaxDeferredCashIsADistribution) {
  holdCash("checking_cash", 5000);
  holdCash("ira_cash_0", 5000);
  state.keepDetail = true;
  policy->preferredCashEntityIds = {"ira_cash_0"};
  record(salary(10000));

  settle();

  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].id, "ira_cash_0");
  EXPECT_EQ(withdrawals[0].label, "Tax payment from preferred cash");
  ASSERT_EQ(state.periodDerived.size(), 1u);
  const auto& distribution = dynamic_cast<const Income&>(*state.periodDerived[0]);
  EXPECT_EQ(distribution.id, "ira_cash_0_tax_funding_distribution");
  EXPECT_EQ(distribution.name, "Tax Funding Distribution from ira_cash_0");
  EXPECT_EQ(distribution.value, 1000);
  EXPECT_EQ(distribution.sourceName, "taxFunding");
  EXPECT_EQ(distribution.generatedFrom->id, "ira_cash_0");
}

TEST_F(TaxProcessorTest, RefundsUnusedWithholdingToPlainCashOrTheIncomePool) {
  // The tax is 1000 and 1500 is withheld, so 500 goes back. The state holds only IRA cash at this
  // point, and the refund therefore goes to income_pool, which the state does not even contain.
  record(salary(10000));
  manager().recordWithholding(DateTime::utc(2030, 6, 30), 1500);
  holdCash("ira_cash_0", 5000);

  const TaxEventProcessingResult result = settle();

  EXPECT_TRUE(result.taxEntities.empty());
  EXPECT_TRUE(withdrawals.empty());
  ASSERT_EQ(deposits.size(), 1u);  // retirement cash takes no plain deposit
  EXPECT_EQ(deposits[0].id, "income_pool");
  EXPECT_DOUBLE_EQ(deposits[0].amount, 500);
  EXPECT_EQ(deposits[0].label, "Tax refund");

  deposits.clear();
  holdCash("checking_cash", 10);
  // 2031 has withholding but no income, so all 200 comes back. Now that checking_cash exists, it
  // is chosen over the pool.
  manager().forYear(2031).recordWithholding(200);
  manager().forYear(2031).handleTaxEvent(
      TaxEvent(DateTime::utc(2031, 12, 31, 23, 59, 59, 888)), state,
      [this](const std::string& id, double amount, const std::string& label) {
        deposits.push_back({id, amount, label});
        return amount;
      },
      [](const std::string&, double, const std::string&) { return 0.0; });
  ASSERT_EQ(deposits.size(), 1u);
  EXPECT_EQ(deposits[0].id, "checking_cash");
  EXPECT_EQ(deposits[0].amount, 200);
}

// Checking must keep 4500 of its 5000, so just 500 can go towards a bill of 1000. The shortfall is
// found before the first withdrawal, which leaves the balance whole and the year open.
TEST_F(TaxProcessorTest, AnUnfundableBillFailsBeforeAnythingIsTaken) {
  holdCash("checking_cash", 5000);
  policy->minimumCashByAccountId.insertOrAssign("checking", 4500);
  record(salary(10000));

  try {
    settle();
    FAIL() << "expected InsufficientFundsError";
  } catch (const InsufficientFundsError& error) {
    EXPECT_STREQ(error.what(),
                 "Insufficient funds to cover tax payment. requested=1000.0 funded=500.0 remaining=500.0 "
                 "eventTime=2030-12-31T23:59:59.888Z strategy=legacy");
  }
  EXPECT_TRUE(withdrawals.empty());
  EXPECT_EQ(valueOf("checking_cash"), 5000);
  EXPECT_FALSE(manager().forYear(2030).isSettled());
}

// The bill is 1000. income_pool belongs to no account and gives its 300 first, then the checking
// account named by the strategy pays the other 700.
TEST_F(TaxProcessorTest, AStrategyDrawsOnAccountsInItsOrder) {
  holdCash("checking_cash", 5000);
  holdCash("income_pool", 300);
  policy->setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"checking"}}});
  record(salary(10000));

  settle();

  ASSERT_EQ(withdrawals.size(), 2u);  // cash outside accounts comes first
  EXPECT_EQ(withdrawals[0].id, "income_pool");
  EXPECT_EQ(withdrawals[0].label, "Tax payment from strategy cash entity");
  EXPECT_EQ(withdrawals[1].id, "checking_cash");
  EXPECT_EQ(withdrawals[1].amount, 700);
  EXPECT_EQ(withdrawals[1].label, "Tax payment from strategy cash account");
}

}  // namespace
}  // namespace kestrova::engine
