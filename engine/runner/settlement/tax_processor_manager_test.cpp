/*
 * Drives the yearly tax processors from recorded flows to a paid bill and checks the sums, the
 * funding and the state left behind. Flows arrive as records with texts or as typed flows, fold
 * into the calendar year they fall in, and are priced by a swappable calculator, either in a
 * preview or in the tax event that settles the year. The fixture shares its run state, account
 * tables, policy and gate with a manager built on first use, so a test sets its parameters before
 * it records. The flat calculator's 10 % gives bills that can be worked out by hand; the later US
 * tests add brackets, the income breakdown and the early-distribution tax.
 */
#include "engine/runner/settlement/tax_processor_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/runner/settlement/tax_portfolio_funding.h"
#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/setup/retirement_withdrawal_gate.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"
#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

// The expected error messages below spell this instant out as 2030-12-31T23:59:59.888Z, so
// changing it breaks them. Tests that settle 2031 build the same time of day themselves, since
// this one belongs to 2030.
const DateTime kTaxTime = DateTime::utc(2030, 12, 31, 23, 59, 59, 888);

// One call the settlement made to a cash callback. The id is looked up from the entry's handle at
// the time of the call, so tests can compare plain ids instead of handles.
struct CashMove {
  std::string id;
  // What the settlement asked to move, not what moved: the fixture's withdrawal notes the request
  // before it caps it at the cash held.
  double amount;
  std::string label;
};

// Remembers the entities it was asked to tax and charges a fixed tax.
class FixedTaxCalculator : public TaxCalculator {
 public:
  explicit FixedTaxCalculator(double tax) : tax_(tax) {}
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override {
    // Overwritten, not appended: a settlement may price the bill over several calls, and a test
    // then sees the entities of the last one.
    seen = entities;
    // A tax of 0 is reported as no entity at all rather than as an expense of 0.
    if (tax_ == 0) return {};
    return {std::make_shared<const Expense>(ExpenseParams{
        .flow = {.id = "tax", .name = "Tax", .value = tax_, .startDate = time}, .type = ExpenseType::customExpense})};
  }
  // Mutable because calculate() is const in the interface, yet has to leave its input behind for
  // the test to inspect.
  mutable std::vector<EntityPtr> seen;

 private:
  double tax_;
};

// Holds what a run would hand the tax manager: accounts, ownership, gate, policy and state. The
// manager's parameters point at several of these members, so the members must outlive the manager,
// and a member that is replaced needs its pointer renewed. Tests use either the manager() built on
// first call or managers of their own made from `params`.
class TaxProcessorTest : public ::testing::Test {
 protected:
  // Sets up three accounts: checking, a traditional IRA and a taxable brokerage. Their holdings
  // are mapped to them here but not yet held; a test enters the ones it needs with holdCash() or
  // holdStock().
  TaxProcessorTest() {
    accounts.accountTypeById.insertOrAssign("checking", InvestmentAccountType::cash);
    accounts.accountTypeById.insertOrAssign("ira", InvestmentAccountType::traditionalIRA);
    accounts.accountIdByEntityId.insertOrAssign("checking_cash", "checking");
    accounts.accountIdByEntityId.insertOrAssign("ira_cash_0", "ira");
    accounts.accountTypeById.insertOrAssign("brokerage", InvestmentAccountType::taxableInvestment);
    accounts.accountIdByEntityId.insertOrAssign("brokerage_stock", "brokerage");
    accounts.accountIdByEntityId.insertOrAssign("ira_stock", "ira");
    accounts.snapshotCashEntityIds.insert("checking_cash");
    params.accounts = &accounts;
    params.defaultCalculator = SimpleFlatTaxCalculator::shared();
    // Reads the member when asked, whatever the year, so a test can assign `calculator` after the
    // manager exists and the next pricing uses the new one.
    params.calculatorForYear = [this](int64_t) { return calculator; };
    params.withdrawalPolicy = policy;
    params.retirementGate = gate.get();
    params.tracksBasis = true;
    // Fills the optional before its address is taken below. Later calls of numberPolicy() assign
    // into the engaged optional, which keeps the same object, so the pointer in params stays valid
    // and sees the new numbering.
    numberPolicy();
    params.numberedWithdrawalPolicy = &*numberedPolicy;
  }

  // Entering an id that is already held replaces its entity, which is also how the withdrawal
  // callbacks below lower a balance.
  void holdCash(const std::string& id, double value) {
    enterById(state.entities, id, std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, value)));
  }

  // Leaves the holding-period ledger alone; a test that depends on long-term and short-term value
  // adds the lots itself. Value and basis fix the gain of a partial sale: 10,000 at a basis of
  // 4,000 is 60 % gain, so selling 1,000 of it realises 600.
  void holdStock(const std::string& id, double value, double basis) {
    enterById(state.entities, id,
              std::make_shared<const BasicEntity>(BasicEntity::stock(id, id, value, Frequency::monthly)));
    setCostBasisOf(state.entities, id, basis);
  }

  // No cash, and a brokerage stock of 10,000 at a basis of 4,000: 1,000 held long-term, 9,000
  // bought in June 2030.
  void holdBrokerageStockInTwoLots() {
    holdCash("checking_cash", 0);
    holdStock("brokerage_stock", 10000, 4000);
    // A lot entered with dates ten years apart counts as long-term value, one entered with equal
    // dates as short-term; the preview tests read them back as 1,000 and 9,000. The two lots add
    // up to the holding's 10,000.
    HoldingPeriodLedger& ledger = ledgerEntryOf(state.entities, "brokerage_stock");
    ledger.addAcquisition(DateTime::utc(2020, 1, 1), DateTime::utc(2030, 1, 1), 1000);
    ledger.addAcquisition(DateTime::utc(2030, 6, 1), DateTime::utc(2030, 6, 1), 9000);
  }

  // The IRA belongs to Ana, 40 in 2030, so the gate keeps it closed; with `lastResort` it serves
  // once nothing else is left.
  void closeIraToItsYoungOwner(bool lastResort) {
    const std::vector<UserProfile> users{{"ana", std::nullopt, 1990, 1}};
    const OwnerNumbering owners(UserAccountContext{users});
    // Ownership is rebuilt before the gate, which is handed it and needs to know whose age
    // decides. The summary's id has to match the `ira` of the account tables and its owner id the
    // profile's, or the IRA would not be tied to Ana.
    ownership = AccountOwnership(accounts, {},
                                 {std::make_shared<InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
                                     .type = InvestmentAccountType::traditionalIRA,
                                     .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                     .id = "ira",
                                     .name = "IRA",
                                     .ownerIds = {"ana"}})},
                                 owners);
    const auto mode =
        lastResort ? EarlyRetirementWithdrawalMode::preTaxWithPenalty : EarlyRetirementWithdrawalMode::blocked;
    // The gate reads the accounts of the holdings by number.
    for (const auto& [id, account] : accounts.accountIdByEntityId) fixtureHandleOf(state.entities, id);
    // The loop above gave a handle to each id of the account table, including holdings a test
    // enters only later, such as ira_stock. Taking the numbering before the loop would leave those
    // ids out.
    setUpEntries = EntryAccounts(state.entities.handles(), accounts);
    gate = std::make_unique<RetirementWithdrawalGate>(accounts, entries, ownership, mode, users, owners);
    // The assignment above destroyed the gate params pointed to, so the raw pointer has to follow
    // it. Call this function before building the manager that is to use the new gate.
    params.retirementGate = gate.get();
  }

  // Expects the id to be held, as the entity is dereferenced at once.
  double valueOf(const std::string& id) const { return entityById(state, id)->value; }

  // Keeps the order in which the settlement booked the entities, so a comparison with a list of
  // ids also pins that order.
  std::vector<std::string> derivedIds() const {
    std::vector<std::string> ids;
    for (const EntityPtr& entity : state.periodDerived) ids.push_back(entity->id);
    return ids;
  }

  // Builds the manager on the first call and returns the same one from then on. The policy is
  // numbered just before, so it counts the ids entered up to that point. As record() and settle()
  // both come through here, the first record() of a test usually decides when the parameters are
  // taken.
  TaxProcessorManager& manager() {
    if (!manager_) {
      numberPolicy();
      manager_ = std::make_unique<TaxProcessorManager>(params);
    }
    return *manager_;
  }

  // Numbers the policy's ids over the entries' numbering as it stands, as a set-up numbers a
  // plan's ids before its runs.
  void numberPolicy() {
    // Reads the policy and the handles anew, so it has to run again after a test changes the
    // policy or enters holdings under new ids; manager() does so when it builds, settle() each
    // time.
    numberedPolicy = NumberedWithdrawalPolicy(*policy, accounts.accountTypeById, state.entities.handles());
  }

  // The default time is the middle of 2030, so a record lands in the year that settle() closes
  // unless a test names another date.
  void record(RecordPeriodIncomeParams fields, const DateTime& time = DateTime::utc(2030, 6, 30)) {
    record(manager(), std::move(fields), time);
  }

  // For tests that build their own managers, for example one per variant of `params`; it leaves
  // the fixture's manager unbuilt.
  static void record(TaxProcessorManager& taxes, RecordPeriodIncomeParams fields,
                     const DateTime& time = DateTime::utc(2030, 6, 30)) {
    taxes.consumeAction(RecordPeriodIncome(std::move(fields)), time);
  }

  // Runs the tax event of 2030 on the fixture's state with callbacks that note what was asked of
  // them. The two callbacks differ: withdrawals lower the held cash, deposits do not raise it.
  // Tests of other years or of callbacks that refuse call handleTaxEvent() themselves.
  TaxEventProcessingResult settle() {
    // Reports the full amount as deposited but leaves the state as it is. A refund therefore shows
    // up in `deposits` and not in valueOf().
    const TaxCashMove deposit = [this](EntityHandle entry, double amount, const std::string& label) {
      deposits.push_back({state.entities.id(entry), amount, label});
      return amount;
    };
    const TaxCashWithdrawal withdraw = [this](EntityHandle entry, double amount, const std::string& label) {
      const std::string id = state.entities.id(entry);
      withdrawals.push_back({id, amount, label});
      // Holds on to the old entity while its successor takes its place under the same id, so the
      // reference `cash` stays valid throughout.
      const EntityPtr cashHeld = entityById(state, id);
      const auto& cash = cast<BasicEntity>(*cashHeld);
      // Caps the move at the cash held and returns what moved, as the settlement compares that
      // with what it asked for. Asked for 700 with 500 held, it would take and report 500.
      const double moved = std::min(amount, cash.value);
      enterById(state.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - moved})));
      return moved;
    };
    TaxProcessor& processor = manager().forYear(2030);
    // The manager may have been built by an early record(), before the test entered its cash.
    // Numbering again here lets the policy find holdings and rules that came after it.
    numberPolicy();
    return processor.handleTaxEvent(TaxEvent(kTaxTime), state, deposit, withdraw);
  }

  // Declared before the members built from it: members are initialised in the order of
  // declaration, and the default gate below takes accounts, entries and ownership.
  AccountTables accounts;
  AccountOwnership ownership;
  EntryAccounts setUpEntries;
  // Built from setUpEntries, which therefore comes first. closeIraToItsYoungOwner() assigns to
  // setUpEntries in place rather than making a new `entries`.
  RunEntryAccounts entries{setUpEntries};
  // The default household has no members and the mode is free of penalty, so the IRA is open in
  // tests that do not call closeIraToItsYoungOwner().
  std::unique_ptr<RetirementWithdrawalGate> gate = std::make_unique<RetirementWithdrawalGate>(
      accounts, entries, ownership, EarlyRetirementWithdrawalMode::penaltyFree, std::vector<UserProfile>{},
      OwnerNumbering());
  // Tests edit this object directly, for example its preferred cash or its cash floors, and do so
  // before settle(), which numbers the policy anew.
  std::shared_ptr<ExpenseWithdrawalPolicy> policy = std::make_shared<ExpenseWithdrawalPolicy>();
  // What params.calculatorForYear hands out. The default is the flat calculator; assigning another
  // changes the next pricing without a new manager.
  TaxCalculatorPtr calculator = SimpleFlatTaxCalculator::shared();
  TaxProcessorManagerParams params;
  RunState state;
  std::vector<CashMove> deposits;
  std::vector<CashMove> withdrawals;

  // An optional because it can be built only once the account types are filled in. Keep it engaged
  // after the constructor: params points at the value inside.
  std::optional<NumberedWithdrawalPolicy> numberedPolicy;

 private:
  // The last member, so it is destroyed first, while the accounts, the gate and the policy that
  // its parameters refer to still exist.
  std::unique_ptr<TaxProcessorManager> manager_;
};

// Wages of the job `job`, earned by ana unless other details are given. Empty details stand for
// the default ones, so this helper cannot make a record without details; tests that need one build
// it by hand.
RecordPeriodIncomeParams salary(double amount, Json details = Json::object()) {
  if (details.empty()) details = {{"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"}};
  return {.eventId = "job",
          .amount = amount,
          .details = details,
          .entityId = "job",
          .name = "Job",
          .taxTreatment = TaxTreatment::taxable};
}

TEST_F(TaxProcessorTest, MergesLikeRecordsIntoNamedBuckets) {
  // Twelve records that agree in everything but their time fold into one bucket of 12,000, whose
  // time becomes that of the last one, 28 December.
  for (int month = 1; month <= 12; ++month) record(salary(1000), DateTime::utc(2030, month, 28));
  Json flagged = {
      {"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"}, {"isNetInvestmentIncome", true}};
  // The same wages with the investment flag set do not join the 12,000: the flag is part of the
  // key and shows in the id as `nii1`.
  record(salary(50, flagged));
  // Dividends are not merged. Two with the same id stay two records, and they are listed ahead of
  // the buckets although the wages came first.
  record({.category = PlanActionCategory::dividendPayout,
          .amount = 10,
          .entityId = "b_stock_0_dividend",
          .name = "Dividend",
          .entityType = EntityType::dividend});
  record({.category = PlanActionCategory::dividendPayout,
          .amount = 20,
          .entityId = "b_stock_0_dividend",
          .name = "Dividend",
          .entityType = EntityType::dividend});
  // The suffix of the id marks a realised short-term sale. The loss keeps its sign, so the bucket
  // holds -300 and lowers the basis.
  record({.category = PlanActionCategory::stockGrowth,
          .amount = -300,
          .entityId = "h_capital_gain_from_sale_short_term",
          .name = "Loss",
          .entityType = EntityType::capitalGain,
          .taxTreatment = TaxTreatment::taxable});
  // An id without a sale suffix is growth still held, and without a short-term mark it counts as
  // long-term, hence the bucket `unrealized_long_term`. It still belongs to the basis total.
  record({.category = PlanActionCategory::stockGrowth,
          .amount = 700,
          .entityId = "h_capital_gain_2030",
          .name = "Growth",
          .entityType = EntityType::capitalGain});
  record({.category = PlanActionCategory::interestAccrual,
          .amount = 5,
          .entityId = "c_interest",
          .name = "Interest",
          .entityType = EntityType::interest,
          .taxTreatment = TaxTreatment::taxable});
  // No treatment is given here, so the expense bucket carries `unknown` in its id.
  record({.category = PlanActionCategory::expense,
          .amount = 90,
          .details = {{"expenseType", "rent"}},
          .entityId = "rent",
          .name = "Rent",
          .entityType = EntityType::expense});
  // A type that is not text is read as no type. The record is kept all the same, in a bucket whose
  // id ends in the bare underscore, apart from the rent.
  record({.category = PlanActionCategory::expense,
          .amount = 10,
          .details = {{"expenseType", 7}},
          .entityId = "odd",
          .name = "Odd",
          .entityType = EntityType::expense});

  // Dividends come first in the order they arrived, then the buckets in the order they were
  // opened; the expected list relies on both.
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
  EXPECT_EQ(idsAndAmounts, expected);
  EXPECT_EQ(records[2].name, "Job");
  EXPECT_EQ(records[2].time, DateTime::utc(2030, 12, 28));
  EXPECT_EQ(records[2].metadata.at("ownerId"), "ana");
  // Income, dividends, interest and gains of either sign; expenses are no basis.
  EXPECT_DOUBLE_EQ(manager().forYear(2030).taxableBasisTotal(), 12000 + 50 + 30 - 300 + 700 + 5);
}

// Amounts aside, these dividends are alike down to their id, so a test that finds several records
// of them knows they were kept apart on purpose.
RecordPeriodIncomeParams taxableDividend(double amount) {
  return {.category = PlanActionCategory::dividendPayout,
          .amount = amount,
          .entityId = "b_stock_0_dividend",
          .name = "Dividend",
          .entityType = EntityType::dividend,
          .taxTreatment = TaxTreatment::taxable};
}

// A sale's gain when `id` says so ("<holding>_capital_gain_from_sale_short_term"), else growth.
RecordPeriodIncomeParams taxableGain(double amount, std::string id) {
  return {.category = PlanActionCategory::stockGrowth,
          .amount = amount,
          .entityId = std::move(id),
          .name = "Gain",
          .entityType = EntityType::capitalGain,
          .taxTreatment = TaxTreatment::taxable};
}

// A year that keeps no texts still taxes what it summed: the kinds, types and flags its taxes read
// are kept without the records' texts.
TEST_F(TaxProcessorTest, AYearWithoutTextsTaxesItsFlowsAsTheirRecordsWould) {
  // Enough cash to pay the bill outright. Plain checking cash adds no income of its own, so the
  // liability is the tax of the records and nothing more.
  holdCash("checking_cash", 50000);
  for (const bool keepsTexts : {true, false}) {
    SCOPED_TRACE(keepsTexts);
    // Set before the manager of this round is built, so both rounds run the same flows and differ
    // in this setting alone.
    params.keepsRecordTexts = keepsTexts;
    TaxProcessorManager taxes(params);
    record(taxes, taxableDividend(1000));
    record(taxes, salary(20000));
    record(taxes, taxableGain(5000, "h_capital_gain_from_sale_short_term"));
    record(taxes, taxableGain(7000, "h_capital_gain_2030"));
    record(taxes, {.category = PlanActionCategory::interestAccrual,
                   .amount = 500,
                   .entityId = "c_interest",
                   .name = "Interest",
                   .entityType = EntityType::interest,
                   .taxTreatment = TaxTreatment::taxable});
    // Tax-free income is still kept as a record of its own and is one of the seven counted below,
    // but adds nothing to the liability.
    record(taxes, {.amount = 900,
                   .details = {{"incomeType", "customIncome"}},
                   .entityId = "gift",
                   .name = "Gift",
                   .taxTreatment = TaxTreatment::taxFree});
    record(taxes, {.category = PlanActionCategory::expense,
                   .amount = 300,
                   .details = {{"expenseType", "rent"}},
                   .entityId = "rent",
                   .name = "Rent",
                   .entityType = EntityType::expense});

    // A preview leaves the year unsettled and the state as it was, so both rounds price against
    // the same 50,000. The bill is 0.1 * 26,500 = 2,650.
    const TaxSettlementPreview preview = taxes.forYear(2030).previewSettlement(state, kTaxTime, false);

    // 10 % of the wages, the dividend, the realised gain and the interest; growth still held, the
    // tax-free income and the rent count for nothing.
    EXPECT_NEAR(preview.totalLiability, 0.1 * (20000 + 1000 + 5000 + 500), 1e-6);
    const std::vector<TaxableRecord> records = taxes.forYear(2030).records();
    // Seven in both rounds: a dividend, wages, a realised gain, growth, interest, the gift and the
    // rent.
    ASSERT_EQ(records.size(), 7u);
    // A dividend's id is a text of its own and goes with the other texts. A bucket's id is put
    // together from its key, so it remains, as do the kind and amount of each record.
    EXPECT_EQ(records[0].id, keepsTexts ? "b_stock_0_dividend" : "");
    EXPECT_EQ(records[1].id, "agg_income_taxable_salary_job_ana");
    EXPECT_EQ(records[1].name, keepsTexts ? "Job" : "");
    EXPECT_EQ(records[1].metadata.contains("ownerId"), keepsTexts);
    EXPECT_EQ(records[2].id, "agg_capital_gain_from_sale_short_term");
  }
}

// Varies the treatment alone. In these tests `unknown` is taxed like `taxable`, while
// `taxDeferred` counts for nothing.
RecordPeriodIncomeParams dividendOf(double amount, TaxTreatment treatment) {
  RecordPeriodIncomeParams dividend = taxableDividend(amount);
  dividend.taxTreatment = treatment;
  return dividend;
}

// A year without texts keeps one sum of the dividends that count and one of those that do not, and
// taxes them to the bit as it taxes them one by one: the counting ones of both treatments are summed
// in the order they came, which a sum per treatment would change (100.1 + 102.2 + 100.8 is
// 303.1 where 100.1 + 100.8 + 102.2 is 303.09999999999997).
TEST_F(TaxProcessorTest, AYearWithoutTextsTaxesItsDividendsInTheOrderTheyCame) {
  holdCash("checking_cash", 50000);
  // Filled by the first round, which keeps texts, and compared against in the second; the order of
  // the two values in the loop therefore matters.
  double liabilityWithTexts = 0;
  for (const bool keepsTexts : {true, false}) {
    SCOPED_TRACE(keepsTexts);
    params.keepsRecordTexts = keepsTexts;
    TaxProcessorManager taxes(params);
    record(taxes, dividendOf(100.1, TaxTreatment::taxable));
    // Sits between two counting dividends to show that it goes into the other sum and does not
    // disturb the order of the first.
    record(taxes, dividendOf(50, TaxTreatment::taxDeferred));
    record(taxes, dividendOf(100.8, TaxTreatment::unknown));
    record(taxes, dividendOf(102.2, TaxTreatment::taxable));

    const double liability = taxes.forYear(2030).previewSettlement(state, kTaxTime, false).totalLiability;

    EXPECT_NEAR(liability, 0.1 * (100.1 + 100.8 + 102.2), 1e-9);
    if (keepsTexts) {
      liabilityWithTexts = liability;
      continue;
    }
    // Exact on purpose: summing in another order gives a last bit that differs, which EXPECT_NEAR
    // above would let pass.
    EXPECT_EQ(liability, liabilityWithTexts);
    const std::vector<TaxableRecord> records = taxes.forYear(2030).records();
    // The four dividends are down to two sums: 303.1 for those that count, listed first, and 50
    // for the deferred one.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].entityType, EntityType::dividend);
    EXPECT_NEAR(records[0].amount, 303.1, 1e-9);
    EXPECT_EQ(records[1].taxTreatment, TaxTreatment::taxDeferred);
    EXPECT_EQ(records[1].amount, 50);
  }
}

// Buckets are found by the texts of the record that opened them; many buckets opened one after
// another must each still be found once the year holds them all.
TEST_F(TaxProcessorTest, EveryBucketIsFoundAgainAfterManyOthersOpened) {
  // Forty buckets, enough that finding one again cannot rest on its having been opened last or
  // among the first few.
  const int owners = 40;
  // Long ids that share a prefix and differ in their last digits, so telling them apart takes a
  // comparison to the end of the text.
  const auto ownerId = [](int owner) { return "household_member_with_a_long_id_" + std::to_string(owner); };
  // The second round starts only when all forty buckets are open. Each owner gets 100 and then
  // 200, so a bucket that was found again holds 300, while a missed one would show up as an extra
  // record.
  for (int round = 1; round <= 2; ++round) {
    for (int owner = 0; owner < owners; ++owner) {
      record(salary(100 * round, {{"incomeType", "pension"}, {"ownerId", ownerId(owner)}}));
    }
  }
  const std::vector<TaxableRecord> records = manager().forYear(2030).records();
  ASSERT_EQ(records.size(), static_cast<size_t>(owners));
  for (int owner = 0; owner < owners; ++owner) {
    // Records follow the order in which the buckets were opened, so the place in the list equals
    // the owner's number.
    EXPECT_EQ(records[owner].id, "agg_income_taxable_pension_" + ownerId(owner));
    EXPECT_EQ(records[owner].amount, 300);
  }
}

// Texts of one length that share their first and last letters still name different buckets.
TEST_F(TaxProcessorTest, KeysThatDifferOnlyInsideTheirTextsKeepTheirOwnBuckets) {
  // The second round must find the six buckets of the first: 100 twice gives 200 behind `jab`, 10
  // twice gives 20 behind `job`. The amounts differ so that a mix-up between the two sources would
  // show in a sum.
  for (int round = 1; round <= 2; ++round) {
    for (const char* owner : {"ana", "aha", "ada"}) {
      record(salary(100, {{"incomeType", "pension"}, {"socialSecuritySourceId", "jab"}, {"ownerId", owner}}));
      record(salary(10, {{"incomeType", "pension"}, {"socialSecuritySourceId", "job"}, {"ownerId", owner}}));
    }
  }
  std::vector<std::pair<std::string, double>> idsAndAmounts;
  for (const TaxableRecord& r : manager().forYear(2030).records()) idsAndAmounts.emplace_back(r.id, r.amount);
  const std::vector<std::pair<std::string, double>> expected{
      {"agg_income_taxable_pension_jab_ana", 200}, {"agg_income_taxable_pension_job_ana", 20},
      {"agg_income_taxable_pension_jab_aha", 200}, {"agg_income_taxable_pension_job_aha", 20},
      {"agg_income_taxable_pension_jab_ada", 200}, {"agg_income_taxable_pension_job_ada", 20},
  };
  EXPECT_EQ(idsAndAmounts, expected);
}

// A bucket reads only the texts its kind keeps: cash, interest and gains none, an expense its type
// alone. Flows that differ elsewhere in their texts join one bucket; those of another expense
// type, or of another kind with the same texts, open their own.
TEST_F(TaxProcessorTest, FlowsJoinABucketByTheTextsItsKindKeeps) {
  // The flow holds views of its texts and does not own them. The callers below pass literals,
  // which live long enough.
  const auto flow = [](EntityType type, PlanActionCategory category, double amount, std::string_view typeName,
                       std::string_view owner) {
    return TaxableFlow{.amount = amount,
                       .entityType = type,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = category,
                       .typeName = typeName,
                       .owner = owner};
  };
  // Each pair differs in texts its kind does not keep: interest 5 + 6 = 11, cash 30 + 40 = 70,
  // growth 7 + 8 = 15. The two rents join although their owners differ, 90 + 95 = 185, while the
  // debt has another type and stays at 10.
  const std::vector<TaxableFlow> flows{
      flow(EntityType::interest, PlanActionCategory::interestAccrual, 5, "", ""),
      flow(EntityType::interest, PlanActionCategory::interestAccrual, 6, "pension", "ana"),
      flow(EntityType::cash, PlanActionCategory::stockGrowth, 30, "rent", ""),
      flow(EntityType::cash, PlanActionCategory::stockGrowth, 40, "", "ana"),
      flow(EntityType::capitalGain, PlanActionCategory::stockGrowth, 7, "rent", "ana"),
      flow(EntityType::capitalGain, PlanActionCategory::stockGrowth, 8, "", ""),
      flow(EntityType::expense, PlanActionCategory::expense, 90, "rent", "ana"),
      flow(EntityType::expense, PlanActionCategory::expense, 95, "rent", "aha"),
      flow(EntityType::expense, PlanActionCategory::expense, 10, "debt", "ana"),
  };
  TaxProcessorManager taxes(params);
  const DateTime time = DateTime::utc(2030, 6, 30);
  for (const TaxableFlow& f : flows) {
    // The texts are made by a callback, so a flow that joins an existing bucket need not have any
    // built for it.
    taxes.consumeFlow(f, time, [] { return TaxableRecordTexts{.id = "flow", .name = "Flow"}; });
  }
  std::vector<std::pair<std::string, double>> idsAndAmounts;
  for (const TaxableRecord& r : taxes.forYear(2030).records()) idsAndAmounts.emplace_back(r.id, r.amount);
  const std::vector<std::pair<std::string, double>> expected{
      {"agg_interest_taxable", 11},
      {"agg_cash_taxable", 70},
      {"agg_capital_gain_unrealized_long_term", 15},
      {"agg_expense_taxable_rent", 185},
      {"agg_expense_taxable_debt", 10},
  };
  EXPECT_EQ(idsAndAmounts, expected);
}

// A bucket slot only says where to look first. Flows of other kinds behind one slot, a slot kept
// from another year, and one kept from an earlier run on the thread, whose years' sums were reset
// for the later run, each land in their own bucket, as they would without slots; in the last two
// the slot's place holds a bucket of the same kinds.
TEST_F(TaxProcessorTest, ABucketSlotOnlySaysWhereToLookFirst) {
  const auto flow = [](EntityType type, PlanActionCategory category, double amount, std::string_view typeName) {
    return TaxableFlow{.amount = amount,
                       .entityType = type,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = category,
                       .typeName = typeName};
  };
  const auto expense = [&](std::string_view type, double amount) {
    return flow(EntityType::expense, PlanActionCategory::expense, amount, type);
  };
  const auto interest = [&](double amount) {
    return flow(EntityType::interest, PlanActionCategory::interestAccrual, amount, "");
  };
  const auto growth = [&](double amount) {
    return flow(EntityType::capitalGain, PlanActionCategory::stockGrowth, amount, "");
  };
  // One flow sent through one slot. Steps with the same run number go to the same manager; a
  // higher number starts a new one.
  struct Step {
    int run;
    int64_t year;
    TaxableFlow flow;
    // An index into the slots of the case, not the slot itself, so that several steps and even
    // several runs can share one.
    size_t slot;
  };
  using Records = std::vector<std::pair<std::string, double>>;
  // The records of the last run's years.
  struct Case {
    std::string name;
    std::vector<Step> steps;
    Records records2030;
    Records records2031;
  };
  const std::vector<Case> cases{
      {"one source",
       {{0, 2030, expense("rent", 90), 0}, {0, 2030, expense("rent", 5), 0}, {0, 2030, expense("rent", 1), 0}},
       {{"agg_expense_taxable_rent", 96}},
       {}},
      {"other kinds behind one slot",
       {{0, 2030, expense("rent", 90), 0},
        {0, 2030, interest(3), 0},
        {0, 2030, expense("rent", 5), 0},
        {0, 2030, growth(7), 0},
        {0, 2030, interest(1), 0}},
       {{"agg_expense_taxable_rent", 95}, {"agg_interest_taxable", 4}, {"agg_capital_gain_unrealized_long_term", 7}},
       {}},
      // Slot 0 is left at place 1 of 2030, where 2031 has its debt when the rent of 2031 comes.
      {"a slot kept from another year",
       {{0, 2030, interest(3), 0},
        {0, 2030, expense("rent", 90), 0},
        {0, 2031, interest(4), 1},
        {0, 2031, expense("debt", 2), 2},
        {0, 2031, expense("rent", 7), 0},
        {0, 2030, expense("rent", 9), 0}},
       {{"agg_interest_taxable", 3}, {"agg_expense_taxable_rent", 99}},
       {{"agg_interest_taxable", 4}, {"agg_expense_taxable_debt", 2}, {"agg_expense_taxable_rent", 7}}},
      // The later run takes the earlier run's processors: slot 0 is left at place 0 of 2030's
      // sums as they were, where the later run has its debt.
      {"a slot kept from an earlier run",
       {{0, 2030, expense("rent", 90), 0}, {1, 2030, expense("debt", 2), 1}, {1, 2030, expense("rent", 7), 0}},
       {{"agg_expense_taxable_debt", 2}, {"agg_expense_taxable_rent", 7}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made once per case and not per run: a slot that survives the change of manager is what the
    // last case is about.
    std::vector<TaxableBucketSlot> slots(3);
    std::unique_ptr<TaxProcessorManager> taxes;
    // Matches no step, so the first step builds the first manager.
    int run = -1;
    for (const Step& step : c.steps) {
      if (step.run != run) {
        // Ends the earlier run before the later one is made. Assigning alone would construct the
        // new manager while the old one still lived, and the later run could not take over the
        // earlier run's processors.
        taxes.reset();
        taxes = std::make_unique<TaxProcessorManager>(params);
        run = step.run;
      }
      taxes->consumeFlow(
          step.flow, DateTime::utc(step.year, 6, 30), [] { return TaxableRecordTexts{.id = "flow", .name = "Flow"}; },
          slots[step.slot]);
    }
    // Asks for both years in each case. A year that had no flow is simply opened empty and yields
    // no records, which matches the empty expectations.
    const auto idsAndAmounts = [&taxes](int64_t year) {
      Records all;
      for (const TaxableRecord& r : taxes->forYear(year).records()) all.emplace_back(r.id, r.amount);
      return all;
    };
    EXPECT_EQ(idsAndAmounts(2030), c.records2030);
    EXPECT_EQ(idsAndAmounts(2031), c.records2031);
  }

  // A settled year takes no more flows, not even through a slot placed at its bucket.
  TaxableBucketSlot slot;
  const auto texts = [] { return TaxableRecordTexts{.id = "rent", .name = "Rent"}; };
  // Leaves the slot placed at the rent's bucket, so the flow after the settlement comes with a
  // slot that would lead straight to it. The expense owes no tax, hence settle() needs no cash
  // here, and the bucket has to stay at 90.
  manager().consumeFlow(expense("rent", 90), DateTime::utc(2030, 6, 30), texts, slot);
  settle();
  manager().consumeFlow(expense("rent", 5), DateTime::utc(2030, 7, 31), texts, slot);
  const std::vector<TaxableRecord> settled = manager().forYear(2030).records();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].amount, 90);
}

// Runs on two new threads start their counts alike, and the later one has its debt where the
// earlier one left its slot at the rent: the slot is still no place in the later run's sums.
TEST_F(TaxProcessorTest, ASlotKeptFromARunOnAnotherThreadIsNoPlaceInTheLaterRunsSums) {
  const auto expense = [](std::string_view type, double amount) {
    return TaxableFlow{.amount = amount,
                       .entityType = EntityType::expense,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::expense,
                       .typeName = type};
  };
  const auto texts = [] { return TaxableRecordTexts{.id = "flow", .name = "Flow"}; };
  const DateTime time = DateTime::utc(2030, 6, 30);
  // Outlives both threads, so the second run is handed the slot as the first one left it.
  TaxableBucketSlot rentSlot;
  // Declared outside the second thread because its records are read after that thread has ended.
  std::unique_ptr<TaxProcessorManager> later;
  // Joined at once, so the two runs follow each other and nothing is shared between threads at the
  // same time. The earlier manager is destroyed inside its own thread.
  std::thread([&] {
    TaxProcessorManager earlier(params);
    earlier.consumeFlow(expense("rent", 90), time, texts, rentSlot);
  }).join();
  // The debt goes in first and takes the first place, the place where the earlier run had its
  // rent. The rent then comes with the old slot and has to open a bucket of its own.
  std::thread([&] {
    later = std::make_unique<TaxProcessorManager>(params);
    TaxableBucketSlot debtSlot;
    later->consumeFlow(expense("debt", 2), time, texts, debtSlot);
    later->consumeFlow(expense("rent", 7), time, texts, rentSlot);
  }).join();
  std::vector<std::pair<std::string, double>> idsAndAmounts;
  for (const TaxableRecord& r : later->forYear(2030).records()) idsAndAmounts.emplace_back(r.id, r.amount);
  // Had the slot been taken at its word, the 7 would have gone to the debt and left a single
  // record of 9.
  const std::vector<std::pair<std::string, double>> expected{{"agg_expense_taxable_debt", 2},
                                                             {"agg_expense_taxable_rent", 7}};
  EXPECT_EQ(idsAndAmounts, expected);
}

// Dividends come through the slot of their holding, which an interest may have left at its bucket.
// Without texts they fold into the sums of those that count and those that do not, in the order
// they came, and each one drops the figures worked out before it; with texts each is kept on its
// own. A settled year takes none.
TEST_F(TaxProcessorTest, DividendsThroughASlotFoldAsTheirRecordsWould) {
  holdCash("checking_cash", 50000);
  const auto flow = [](EntityType type, PlanActionCategory category, double amount, TaxTreatment treatment) {
    return TaxableFlow{.amount = amount, .entityType = type, .taxTreatment = treatment, .category = category};
  };
  const auto dividend = [&](double amount, TaxTreatment treatment) {
    return flow(EntityType::dividend, PlanActionCategory::dividendPayout, amount, treatment);
  };
  const auto interest = [&](double amount) {
    return flow(EntityType::interest, PlanActionCategory::interestAccrual, amount, TaxTreatment::taxable);
  };
  using Records = std::vector<std::tuple<EntityType, TaxTreatment, double>>;
  // The same six flows seen twice. Without texts the dividends shrink to one sum per outcome, with
  // texts they stay four; the interest is one bucket of 10 + 2 either way and comes after them.
  const struct {
    bool keepsTexts;
    Records records;
  } cases[] = {
      {false,
       {{EntityType::dividend, TaxTreatment::taxable, 303.1},
        {EntityType::dividend, TaxTreatment::taxDeferred, 50},
        {EntityType::interest, TaxTreatment::taxable, 12}}},
      {true,
       {{EntityType::dividend, TaxTreatment::taxable, 100.1},
        {EntityType::dividend, TaxTreatment::taxDeferred, 50},
        {EntityType::dividend, TaxTreatment::unknown, 100.8},
        {EntityType::dividend, TaxTreatment::taxable, 102.2},
        {EntityType::interest, TaxTreatment::taxable, 12}}},
  };
  const auto texts = [] { return TaxableRecordTexts{.id = "flow", .name = "Flow"}; };
  const DateTime time = DateTime::utc(2030, 6, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepsTexts);
    params.keepsRecordTexts = c.keepsTexts;
    TaxProcessorManager taxes(params);
    TaxableBucketSlot slot;
    // Leaves the slot at the interest bucket, so the dividend that follows comes with a place that
    // is wrong for it, and the interest after that has to find its bucket again.
    taxes.consumeFlow(interest(10), time, texts, slot);
    taxes.consumeFlow(dividend(100.1, TaxTreatment::taxable), time, texts, slot);
    taxes.consumeFlow(interest(2), time, texts, slot);
    // 10 % of the interest and the dividend so far.
    EXPECT_NEAR(taxes.forYear(2030).previewSettlement(state, kTaxTime, false).totalLiability, 11.21, 1e-9);
    // Arrives after the year was priced once. The figures worked out for the 11.21 must not be
    // reused, which the second preview shows: 0.1 * (12 + 303.1) = 31.51.
    taxes.consumeFlow(dividend(50, TaxTreatment::taxDeferred), time, texts, slot);
    taxes.consumeFlow(dividend(100.8, TaxTreatment::unknown), time, texts, slot);
    taxes.consumeFlow(dividend(102.2, TaxTreatment::taxable), time, texts, slot);
    // 10 % of 12 of interest and 303.1 of counting dividends.
    EXPECT_NEAR(taxes.forYear(2030).previewSettlement(state, kTaxTime, false).totalLiability, 31.51, 1e-9);

    Records records;
    for (const TaxableRecord& r : taxes.forYear(2030).records()) {
      records.emplace_back(r.entityType, r.taxTreatment, r.amount);
    }
    // An ASSERT, as the loop indexes both lists and a shorter one would be read past its end.
    ASSERT_EQ(records.size(), c.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::get<0>(records[i]), std::get<0>(c.records[i]));
      EXPECT_EQ(std::get<1>(records[i]), std::get<1>(c.records[i]));
      EXPECT_NEAR(std::get<2>(records[i]), std::get<2>(c.records[i]), 1e-9);
    }
  }

  // The fixture's manager has not been used so far in this test, so it is built below with this
  // setting.
  params.keepsRecordTexts = false;
  TaxableBucketSlot slot;
  manager().consumeFlow(dividend(100, TaxTreatment::taxable), time, texts, slot);
  settle();
  // Comes after settle() and is dropped although its slot was used before: the year stays at 100,
  // not 1,100.
  manager().consumeFlow(dividend(1000, TaxTreatment::taxable), time, texts, slot);
  const std::vector<TaxableRecord> settled = manager().forYear(2030).records();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].amount, 100);
}

// Two keys that differ in one field alone keep their own buckets, whichever field it is and
// however their flows alternate; a repeat of either finds its own bucket again.
TEST_F(TaxProcessorTest, KeysThatDifferInOneFieldAloneKeepTheirOwnBuckets) {
  // Sets each of the four fields, the flag explicitly to false, so that every variant below can
  // change or remove exactly one of them.
  const Json pension = {{"incomeType", "pension"},
                        {"socialSecuritySourceId", "job"},
                        {"ownerId", "ana"},
                        {"isNetInvestmentIncome", false}};
  // Works on a copy, so the variants do not build on each other.
  const auto pensionWith = [&](const char* key, Json value) {
    Json details = pension;
    details[key] = std::move(value);
    return salary(10, details);
  };
  // A field that is absent is a different key from one that is present, also when the present
  // value is false.
  const auto pensionWithout = [&](const char* key) {
    Json details = pension;
    details.erase(key);
    return salary(10, details);
  };
  // Sale and term are read from the id, so the two gain variants differ in their id alone.
  const auto gain = [](const char* id, double amount) {
    return RecordPeriodIncomeParams{.category = PlanActionCategory::stockGrowth,
                                    .amount = amount,
                                    .entityId = id,
                                    .name = "Gain",
                                    .entityType = EntityType::capitalGain,
                                    .taxTreatment = TaxTreatment::taxable};
  };
  RecordPeriodIncomeParams taxFree = salary(10, pension);
  taxFree.taxTreatment = TaxTreatment::taxFree;
  // An odd pairing, but the kind stays income: it serves to show that the category separates
  // buckets even where the id does not.
  RecordPeriodIncomeParams otherCategory = salary(10, pension);
  otherCategory.category = PlanActionCategory::interestAccrual;
  // The base amounts are 100 and the variants' 10, so the sums tell which flows ended up together.
  const RecordPeriodIncomeParams pensionBase = salary(100, pension);
  const RecordPeriodIncomeParams shortSale = gain("h_capital_gain_from_sale_short_term", 100);
  // `nii0` stands for a flag that was given as false. Without the flag the id has no such part, as
  // the case that removes it expects.
  const std::string pensionId = "agg_income_taxable_pension_job_ana_nii0";
  const std::string shortSaleId = "agg_capital_gain_from_sale_short_term";

  struct Case {
    const char* field;
    RecordPeriodIncomeParams base;
    std::string baseId;
    RecordPeriodIncomeParams other;
    std::string otherId;
  };
  const std::vector<Case> cases{
      {"treatment", pensionBase, pensionId, taxFree, "agg_income_taxFree_pension_job_ana_nii0"},
      // The category is not part of the id: two buckets of one id.
      {"category", pensionBase, pensionId, otherCategory, pensionId},
      {"type", pensionBase, pensionId, pensionWith("incomeType", "alimony"), "agg_income_taxable_alimony_job_ana_nii0"},
      {"source present", pensionBase, pensionId, pensionWithout("socialSecuritySourceId"),
       "agg_income_taxable_pension_ana_nii0"},
      {"source", pensionBase, pensionId, pensionWith("socialSecuritySourceId", "jab"),
       "agg_income_taxable_pension_jab_ana_nii0"},
      {"owner", pensionBase, pensionId, pensionWith("ownerId", "aha"), "agg_income_taxable_pension_job_aha_nii0"},
      {"owner present", pensionBase, pensionId, pensionWithout("ownerId"), "agg_income_taxable_pension_job_nii0"},
      {"investment flag present", pensionBase, pensionId, pensionWithout("isNetInvestmentIncome"),
       "agg_income_taxable_pension_job_ana"},
      {"investment flag", pensionBase, pensionId, pensionWith("isNetInvestmentIncome", true),
       "agg_income_taxable_pension_job_ana_nii1"},
      {"term", shortSale, shortSaleId, gain("h_capital_gain_from_sale_long_term", 10),
       "agg_capital_gain_from_sale_long_term"},
      {"realised", shortSale, shortSaleId, gain("h_capital_gain_short_term", 10),
       "agg_capital_gain_unrealized_short_term"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A new manager for each case, since the pension base would otherwise pile up across the cases
    // that share it.
    TaxProcessorManager fresh(params);
    const DateTime time = DateTime::utc(2030, 6, 30);
    // Alternates base and variant, so that the bucket used last is the wrong one at each step
    // after the first. Two rounds give 100 + 100 = 200 and 10 + 10 = 20.
    for (int round = 0; round < 2; ++round) {
      fresh.consumeAction(RecordPeriodIncome(c.base), time);
      fresh.consumeAction(RecordPeriodIncome(c.other), time);
    }
    std::vector<std::pair<std::string, double>> idsAndAmounts;
    for (const TaxableRecord& r : fresh.forYear(2030).records()) idsAndAmounts.emplace_back(r.id, r.amount);
    // The base is recorded first, so its bucket is listed first. A key that ignored the field
    // would give one record of 220.
    const std::vector<std::pair<std::string, double>> expected{{c.baseId, 200}, {c.otherId, 20}};
    EXPECT_EQ(idsAndAmounts, expected);
  }
}

// Records that go back and forth between years each reach their own year's processor.
TEST_F(TaxProcessorTest, RecordsAlternatingBetweenYearsReachTheirOwnYears) {
  // Amounts of different sizes show where each went: 1,000 + 30 make 1,030 in 2030, 200 + 4 make
  // 204 in 2031.
  record(salary(1000), DateTime::utc(2030, 12, 31));
  record(salary(200), DateTime::utc(2031, 1, 1));
  record(salary(30), DateTime::utc(2030, 6, 1));
  record(salary(4), DateTime::utc(2031, 2, 1));
  // Withholding is dated too and goes to 2030 although the last record went to 2031.
  manager().recordWithholding(DateTime::utc(2030, 3, 1), 5);
  EXPECT_EQ(manager().forYear(2030).records().at(0).amount, 1030);
  EXPECT_EQ(manager().forYear(2031).records().at(0).amount, 204);
  EXPECT_EQ(manager().forYear(2030).withholdingTotal(), 5);
  EXPECT_EQ(manager().forYear(2031).withholdingTotal(), 0);
  // Compares addresses: asking for an open year returns the processor it already has.
  EXPECT_EQ(&manager().forYear(2030), &manager().forYear(2030));
}

// A year opened before, between or after the years already open gets a processor of its own, and
// every open year keeps its processor however many open after it.
TEST_F(TaxProcessorTest, YearsOpenedOutOfOrderKeepTheirOwnProcessors) {
  // 2032 opens first, 2030 before it, 2031 between them, 2029 in front and 2033 at the end; the
  // last flow returns to 2030. Each amount uses a digit of its own, so a sum shows which flows it
  // holds: 2030 gets 20 + 600,000.
  const std::vector<std::pair<int64_t, double>> flows{{2032, 1},    {2030, 20},    {2031, 300},
                                                      {2029, 4000}, {2033, 50000}, {2030, 600000}};
  // Addresses taken right after each year was used, compared once all five are open. They would
  // differ if opening a year moved the processors opened before it.
  std::vector<std::pair<int64_t, const TaxProcessor*>> opened;
  for (const auto& [year, amount] : flows) {
    record(salary(amount), DateTime::utc(year, 6, 1));
    opened.emplace_back(year, &manager().forYear(year));
  }
  for (const auto& [year, processor] : opened) EXPECT_EQ(&manager().forYear(year), processor) << year;
  const std::vector<std::pair<int64_t, double>> totals{
      {2029, 4000}, {2030, 600020}, {2031, 300}, {2032, 1}, {2033, 50000}};
  for (const auto& [year, total] : totals) {
    EXPECT_EQ(manager().forYear(year).year(), year);
    EXPECT_EQ(manager().forYear(year).records().at(0).amount, total) << year;
  }
}

// The last microsecond of a year and the first of the next go to different years, in either
// order, and a local time goes to its own calendar year.
TEST_F(TaxProcessorTest, RecordsAtAYearsEdgesReachTheYearTheyFallIn) {
  const int64_t newYear2031 = DateTime::utc(2031).microsecondsSinceEpoch();
  // One microsecond before the new year, the closest a UTC time can come to the edge at this
  // resolution.
  const DateTime lastOf2030 = DateTime::fromMicrosecondsSinceEpoch(newYear2031 - 1, true);
  const DateTime firstOf2031 = DateTime::fromMicrosecondsSinceEpoch(newYear2031, true);
  // Puts an ordinary time first, so the edge times are tested against a year that is already in
  // use. 2030 collects 1 + 20 + 4,000 + 50,000 = 54,021, the rest is 2031's.
  record(salary(1), DateTime::utc(2030, 6, 1));
  record(salary(20), lastOf2030);
  record(salary(300), firstOf2031);
  record(salary(4000), lastOf2030);
  record(salary(50000), DateTime::utc(2030));
  // Depending on the machine's time zone this instant can fall in 2032 by UTC. The year is taken
  // from the local calendar, so it counts for 2031: 300 + 600,000.
  record(salary(600000), DateTime::local(2031, 12, 31, 23, 59, 59));
  EXPECT_EQ(manager().forYear(2030).records().at(0).amount, 54021);
  EXPECT_EQ(manager().forYear(2031).records().at(0).amount, 600300);
}

TEST_F(TaxProcessorTest, TaxFreeAndTaxDeferredRecordsStayButCountForNothing) {
  // The two treatments make two buckets, as the treatment is part of the key.
  for (const TaxTreatment treatment : {TaxTreatment::taxFree, TaxTreatment::taxDeferred}) {
    record({.amount = 4000,
            .details = {{"incomeType", "customIncome"}, {"sourceName", "rothConversion"}},
            .entityId = std::string("dist_") + std::string(jsonName(treatment)),
            .name = "Distribution",
            .taxTreatment = treatment});
  }
  record({.category = PlanActionCategory::dividendPayout,
          .amount = 1000,
          .entityId = "roth_dividend",
          .name = "Dividend",
          .entityType = EntityType::dividend,
          .taxTreatment = TaxTreatment::taxFree});
  TaxProcessor& processor = manager().forYear(2030);

  EXPECT_EQ(processor.records().size(), 3u);
  // Place 0 is the dividend, so the tax-free income, the first bucket opened, is at place 1.
  EXPECT_EQ(processor.records()[1].id, "agg_income_taxFree_customIncome");
  EXPECT_EQ(processor.taxableBasisTotal(), 0);
  // The source name is that of a conversion, yet the total stays at 0: it counts distributions
  // that are taxable.
  EXPECT_EQ(processor.retirementDistributionTotal(), 0);
  holdCash("checking_cash", 100);
  EXPECT_EQ(settle().settledTax, 0);
}

TEST_F(TaxProcessorTest, TotalsTaxableDistributionsOutOfTaxDeferredAccounts) {
  // The source name decides whether the income is a distribution out of a tax-deferred account. It
  // is no part of a bucket's id, so the totals cannot be read off the buckets and are kept beside
  // them.
  const auto distribution = [](const std::string& source, bool early) {
    Json details = {{"incomeType", "customIncome"}, {"sourceName", source}};
    if (early) details["earlyDistribution"] = true;
    return RecordPeriodIncomeParams{.amount = 2000,
                                    .details = details,
                                    .entityId = "ira_" + source,
                                    .name = source,
                                    .taxTreatment = TaxTreatment::taxable};
  };
  record(distribution("rothConversion", false));
  record(distribution("taxDeferredWithdrawal", true));
  // Rental income with the early flag set: the flag means nothing for a source that is no
  // distribution. The totals are therefore 2,000 + 2,000 and 2,000.
  record(distribution("rentalIncome", true));
  const TaxProcessor& processor = manager().forYear(2030);
  EXPECT_EQ(processor.retirementDistributionTotal(), 4000);
  EXPECT_EQ(processor.earlyDistributionTotal(), 2000);
}

// One flow reported both ways: as a record with its texts, and as a typed flow whose texts are
// made on request.
struct FlowCase {
  RecordPeriodIncomeParams record;
  TaxableFlow flow;
  // What the callback of consumeFlow() hands back. They have to match what the record above
  // carries, since the test compares the kept records field by field.
  TaxableRecordTexts texts;
  DateTime time;
};

TEST_F(TaxProcessorTest, FlowsFoldAsTheirRecordsAndMakeTextsOnlyForRecordsKept) {
  const Income job(IncomeParams{.flow = {.id = "job", .name = "Job", .ownerId = "ana"}, .type = IncomeType::salary});
  // The flag is given as false, not left out, which puts this income in a bucket ending in `nii0`.
  const Income side(IncomeParams{.flow = {.id = "side", .name = "Side job", .ownerId = "ana"},
                                 .type = IncomeType::salary,
                                 .isNetInvestmentIncome = false});
  const Income rent(IncomeParams{.flow = {.id = "flat", .name = "Flat"},
                                 .type = IncomeType::customIncome,
                                 .sourceName = "rentalIncome",
                                 .isNetInvestmentIncome = true});
  // Builds the record's details from JSON written out by hand and the flow's metadata with
  // incomeRecordMetadata(). Comparing the two later shows that the function writes the same keys
  // and values as the literal.
  const auto income = [](const Income& paid, double amount, const std::string& details, const DateTime& time) {
    return FlowCase{.record = {.amount = amount,
                               .details = Json::parse(details),
                               .entityId = paid.id,
                               .name = paid.name,
                               .taxTreatment = TaxTreatment::taxable},
                    .flow = TaxableFlow::ofIncome(paid, amount),
                    .texts = {.id = paid.id, .name = paid.name, .metadata = incomeRecordMetadata(paid)},
                    .time = time};
  };
  // Texts are literals, so the flows' views outlive the fold.
  const auto distribution = [](std::string_view source, bool early, double amount, const DateTime& time) {
    Json details = {{"incomeType", "customIncome"}, {"sourceName", source}};
    if (early) details["earlyDistribution"] = true;
    const std::string id = "ira_" + std::string(source);
    return FlowCase{.record = {.amount = amount,
                               .details = details,
                               .entityId = id,
                               .name = std::string(source),
                               .sourceEntityId = "ira",
                               .taxTreatment = TaxTreatment::taxable},
                    .flow = {.amount = amount,
                             .entityType = EntityType::income,
                             .taxTreatment = TaxTreatment::taxable,
                             .typeName = "customIncome",
                             .sourceName = source,
                             .earlyDistribution = early},
                    .texts = {.id = id, .name = std::string(source), .generatedFromId = "ira", .metadata = details},
                    .time = time};
  };
  // The record tells of the sale and its term in its id, the flow in two fields. The holding's own
  // id is free text, which is why one case below uses one that itself ends in `_short_term`.
  const auto sale = [](const std::string& holding, bool shortTerm, double amount, const DateTime& time) {
    const std::string id =
        holding + (shortTerm ? "_capital_gain_from_sale_short_term" : "_capital_gain_from_sale_long_term");
    return FlowCase{.record = {.category = PlanActionCategory::stockGrowth,
                               .amount = amount,
                               .entityId = id,
                               .name = "Gain of " + holding,
                               .entityType = EntityType::capitalGain,
                               .sourceEntityId = holding,
                               .taxTreatment = TaxTreatment::taxable},
                    .flow = {.amount = amount,
                             .entityType = EntityType::capitalGain,
                             .taxTreatment = TaxTreatment::taxable,
                             .category = PlanActionCategory::stockGrowth,
                             .isRealizedSale = true,
                             .isShortTerm = shortTerm},
                    .texts = {.id = id, .name = "Gain of " + holding, .generatedFromId = holding},
                    .time = time};
  };
  // Here the flow is given the id and has to read from it what the record's fold reads, such as
  // whether a gain is realised.
  const auto derived = [](EntityType type, PlanActionCategory category, std::string_view id, TaxTreatment treatment,
                          double amount, const DateTime& time) {
    const std::string name = "Derived " + std::string(id);
    return FlowCase{.record = {.category = category,
                               .amount = amount,
                               .entityId = std::string(id),
                               .name = name,
                               .entityType = type,
                               .sourceEntityId = "holding",
                               .taxTreatment = treatment},
                    .flow = TaxableFlow::ofDerived(type, amount, treatment, category, id),
                    .texts = {.id = std::string(id), .name = name, .generatedFromId = "holding"},
                    .time = time};
  };
  // The extra details go into the record and into the texts but not into the flow, as an expense's
  // bucket keeps its type alone. A loan payment and a card payment therefore join as debt: 250 +
  // 40 = 290.
  const auto expense = [](const std::string& id, ExpenseType type, double amount, Json extra, const DateTime& time) {
    Json details = {{"expenseType", jsonName(type)}};
    for (const auto& [key, value] : extra.items()) details[key] = value;
    return FlowCase{.record = {.category = PlanActionCategory::expense,
                               .amount = amount,
                               .details = details,
                               .entityId = id,
                               .name = id,
                               .entityType = EntityType::expense},
                    .flow = {.amount = amount,
                             .entityType = EntityType::expense,
                             .category = PlanActionCategory::expense,
                             .typeName = jsonName(type)},
                    .texts = {.id = id, .name = id, .metadata = details},
                    .time = time};
  };
  const auto on = [](int month) { return DateTime::utc(2030, month, 15); };

  const std::vector<FlowCase> cases = {
      income(job, 1000, R"({"incomeType":"salary","ownerId":"ana","socialSecuritySourceId":"job"})", on(1)),
      income(job, 1000, R"({"incomeType":"salary","ownerId":"ana","socialSecuritySourceId":"job"})", on(2)),
      // Another earner's wages: a bucket of their own.
      income(side, 300,
             R"({"incomeType":"salary","ownerId":"ana","socialSecuritySourceId":"side","isNetInvestmentIncome":false})",
             on(2)),
      income(rent, 800, R"({"incomeType":"customIncome","sourceName":"rentalIncome","isNetInvestmentIncome":true})",
             on(3)),
      // The early draw opens the custom-income bucket with its flag; the conversion joins it.
      distribution("taxDeferredWithdrawal", true, 2000, on(3)),
      distribution("rothConversion", false, 500, on(4)),
      sale("h", true, -300, on(4)),
      // A holding whose id ends like a short-term gain still sells at a long-term gain.
      sale("fund_short_term", false, 400, on(5)),
      sale("g", false, 100, on(6)),
      derived(EntityType::capitalGain, PlanActionCategory::stockGrowth, "fund_capital_gain", TaxTreatment::unknown, 700,
              on(6)),
      derived(EntityType::dividend, PlanActionCategory::dividendPayout, "b_stock_0_dividend", TaxTreatment::taxable, 10,
              on(7)),
      derived(EntityType::dividend, PlanActionCategory::dividendPayout, "b_stock_0_dividend", TaxTreatment::taxable, 20,
              on(8)),
      derived(EntityType::interest, PlanActionCategory::interestAccrual, "c_interest", TaxTreatment::taxable, 5, on(8)),
      derived(EntityType::interest, PlanActionCategory::interestAccrual, "c_interest", TaxTreatment::taxable, 6, on(9)),
      derived(EntityType::cash, PlanActionCategory::stockGrowth, "b_stock_0_cash_from_dividend", TaxTreatment::taxable,
              30, on(9)),
      expense("rent", ExpenseType::rent, 90, Json::object(), on(10)),
      expense("rent", ExpenseType::rent, 95, Json::object(), on(11)),
      expense("car_loan_payment", ExpenseType::debt, 250,
              {{"interestPortion", 50.0}, {"principalPortion", 200.0}, {"assetId", "car"}}, on(11)),
      expense("card", ExpenseType::debt, 40, Json::object(), on(12)),
  };

  // Two managers of the same run setup are fed side by side, one by records and one by flows, and
  // must end up with equal years.
  TaxProcessorManager byRecords(params);
  TaxProcessorManager byFlows(params);
  // Counts calls of the callback, so that the test can tell texts made for a kept record from
  // texts made for nothing.
  int textsMade = 0;
  for (const FlowCase& c : cases) {
    byRecords.consumeAction(RecordPeriodIncome(c.record), c.time);
    byFlows.consumeFlow(c.flow, c.time, [&] {
      ++textsMade;
      return c.texts;
    });
  }

  // Eleven buckets opened (two wages, rental income, distributions, short sale, long sale, growth,
  // interest, cash, rent, debt) and two dividends kept on their own.
  EXPECT_EQ(textsMade, 13);
  const std::vector<TaxableRecord> expected = byRecords.forYear(2030).records();
  const std::vector<TaxableRecord> actual = byFlows.forYear(2030).records();
  // Asserted before the loop, which uses one index for both lists.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(actual[i].id, expected[i].id);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].amount, expected[i].amount);
    EXPECT_EQ(actual[i].entityType, expected[i].entityType);
    EXPECT_EQ(actual[i].generatedFromId, expected[i].generatedFromId);
    EXPECT_EQ(actual[i].taxTreatment, expected[i].taxTreatment);
    EXPECT_EQ(actual[i].category, expected[i].category);
    EXPECT_EQ(actual[i].time, expected[i].time);
    EXPECT_EQ(actual[i].metadata.dump(), expected[i].metadata.dump());
  }
  std::vector<std::pair<std::string, double>> idsAndAmounts;
  for (const TaxableRecord& r : actual) idsAndAmounts.emplace_back(r.id, r.amount);
  const std::vector<std::pair<std::string, double>> expectedIds{
      {"b_stock_0_dividend", 10},
      {"b_stock_0_dividend", 20},
      {"agg_income_taxable_salary_job_ana", 2000},
      {"agg_income_taxable_salary_side_ana_nii0", 300},
      {"agg_income_taxable_customIncome_nii1", 800},
      {"agg_income_taxable_customIncome", 2500},
      {"agg_capital_gain_from_sale_short_term", -300},
      {"agg_capital_gain_from_sale_long_term", 500},
      {"agg_capital_gain_unrealized_long_term", 700},
      {"agg_interest_taxable", 11},
      {"agg_cash_taxable", 30},
      {"agg_expense_unknown_rent", 185},
      {"agg_expense_unknown_debt", 290},
  };
  EXPECT_EQ(idsAndAmounts, expectedIds);
  // The totals are read from the flow side, where the source names and the early flag came as
  // typed fields.
  const TaxProcessor& year = byFlows.forYear(2030);
  // 2,000 of early draws and 500 converted; the rental income is no distribution.
  EXPECT_EQ(year.retirementDistributionTotal(), 2500);
  EXPECT_EQ(year.earlyDistributionTotal(), 2000);
  // Incomes 2,000 + 300 + 800 + 2,500, gains -300 + 400 + 100 + 700, dividends 30, interest 11.
  EXPECT_EQ(year.taxableBasisTotal(), 6541);
  // The 30 of cash and the 475 of expenses are among the records but not in this total, which is
  // the same whichever way the flows came in.
  EXPECT_EQ(byRecords.forYear(2030).taxableBasisTotal(), 6541);
}

TEST_F(TaxProcessorTest, OnlyCreditableDistributionsToAnAccountAreTotalled) {
  const DateTime time = DateTime::utc(2031, 3, 1);
  // The account at place 1 of the accounts table.
  constexpr size_t ira = 1;
  // The two creditable amounts of the same account and year make one sum of 750. The three that
  // follow must leave no trace: a conversion, an amount of an account outside the table and an
  // amount of 0.
  manager().recordTaxDeferredDistribution(time, ira, TaxDeferredDistributionKind::rmdCreditable, 500);
  manager().recordTaxDeferredDistribution(time, ira, TaxDeferredDistributionKind::rmdCreditable, 250);
  manager().recordTaxDeferredDistribution(time, ira, TaxDeferredDistributionKind::rothConversion, 900);
  manager().recordTaxDeferredDistribution(time, HoldingAccounts::notInTable, TaxDeferredDistributionKind::rmdCreditable,
                                          900);
  manager().recordTaxDeferredDistribution(time, ira, TaxDeferredDistributionKind::rmdCreditable, 0);

  const std::vector<CreditableDistributions::Sum>& sums = manager().creditableDistributions().sums();
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums[0].year, 2031);
  EXPECT_EQ(sums[0].accountPlace, ira);
  EXPECT_EQ(sums[0].amount, 750);
}

TEST_F(TaxProcessorTest, HandsTheCalculatorOneTimeEntitiesOfTheCountingRecords) {
  auto fixed = std::make_shared<FixedTaxCalculator>(0);
  // A calculator that charges nothing keeps the settlement simple: there is no bill to fund, and
  // `seen` still holds what was to be taxed.
  calculator = fixed;
  record(salary(1000, {{"incomeType", "pension"}, {"ownerId", "ana"}, {"sourceName", "Plan"}}));
  // Type names that are not known become custom income instead of being dropped, so the 50 stays
  // taxable.
  record({.amount = 50,
          .details = {{"incomeType", "noSuchType"}},
          .entityId = "gift",
          .name = "Gift",
          .taxTreatment = TaxTreatment::taxable});
  // Neither this record nor the tax-free interest after it reaches the calculator: a stock is no
  // income, and the interest does not count.
  record({.amount = 80, .entityId = "stock", .name = "Stock", .entityType = EntityType::stock});
  record({.amount = 80,
          .entityId = "roth_interest",
          .name = "Interest",
          .entityType = EntityType::interest,
          .taxTreatment = TaxTreatment::taxFree});
  holdCash("checking_cash", 100);
  settle();

  ASSERT_EQ(fixed->seen.size(), 2u);
  const auto* pension = dynCast<Income>(fixed->seen[0].get());
  ASSERT_NE(pension, nullptr);
  EXPECT_EQ(pension->id, "agg_income_taxable_pension_ana");
  EXPECT_EQ(pension->type, IncomeType::pension);
  // One-time with the year's sum as its amount, so the calculator does not multiply by a number of
  // payments: 1,000 recorded is 1,000 taxed.
  EXPECT_EQ(pension->frequency(), Frequency::oneTime);
  EXPECT_EQ(pension->annualAmount, 1000);
  EXPECT_EQ(pension->ownerId, "ana");
  EXPECT_EQ(pension->sourceName, "Plan");
  EXPECT_EQ(cast<Income>(*fixed->seen[1]).type, IncomeType::customIncome);
}

// The flat calculator asked through the entity interface, as a calculator of its own would be.
class FlatTaxOfEntities : public TaxCalculator {
 public:
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override {
    // Hides the flat calculator's own type from the processor. The tax rule is the same in both,
    // so a difference in the results has to come from the way the records were read.
    return SimpleFlatTaxCalculator::shared()->calculate(time, entities);
  }
};

TEST_F(TaxProcessorTest, TheFlatTaxOfTheRecordsIsTheFlatTaxOfTheirEntities) {
  const auto gain = [](const std::string& id, double amount) {
    return RecordPeriodIncomeParams{.category = PlanActionCategory::stockGrowth,
                                    .amount = amount,
                                    .entityId = id,
                                    .name = id,
                                    .entityType = EntityType::capitalGain,
                                    .taxTreatment = TaxTreatment::taxable};
  };
  const auto basic = [](EntityType type, const std::string& id, double amount, TaxTreatment treatment) {
    return RecordPeriodIncomeParams{
        .amount = amount, .entityId = id, .name = id, .entityType = type, .taxTreatment = treatment};
  };
  // A mix with one record for each way to count or not to count, so that the two routes have to
  // agree on what is taxable as well as on the sum.
  const std::vector<RecordPeriodIncomeParams> records = {
      salary(20000),
      salary(5000),                                   // merged into the first salary's bucket
      salary(7000, {{"incomeType", "inheritance"}}),  // not taxable income
      salary(300, {{"incomeType", "noSuchType"}}),    // taxed as custom income
      salary(4000, {{"incomeType", "customIncome"}, {"sourceName", "taxDeferredWithdrawal"}}),
      basic(EntityType::dividend, "brokerage_dividend", 1000, TaxTreatment::taxable),
      basic(EntityType::interest, "checking_interest", 200, TaxTreatment::taxable),
      basic(EntityType::interest, "roth_interest", 80, TaxTreatment::taxFree),
      basic(EntityType::cash, "gift_cash", 900, TaxTreatment::taxable),
      basic(EntityType::expense, "fees", 600, TaxTreatment::taxable),
      basic(EntityType::stock, "stock", 80, TaxTreatment::taxable),
      gain("brokerage_stock_capital_gain_from_sale_long_term", 1500),
      gain("other_stock_capital_gain_from_sale_short_term", -400),
      gain("brokerage_stock_growth", 700),  // still held
  };
  std::vector<double> settledTaxes;
  // The flat calculator itself comes first, the same one behind the entity interface second; the
  // two taxes are compared at the end.
  for (const auto& taxCalculator :
       {TaxCalculatorPtr(SimpleFlatTaxCalculator::shared()), TaxCalculatorPtr(std::make_shared<FlatTaxOfEntities>())}) {
    calculator = taxCalculator;
    // A state of its own for each round, as settling spends the cash and sells the stock.
    RunState run;
    run.keepDetail = true;
    enterById(run.entities, "checking_cash",
              std::make_shared<const BasicEntity>(BasicEntity::cash("checking_cash", "c", 1000)));
    enterById(
        run.entities, "brokerage_stock",
        std::make_shared<const BasicEntity>(BasicEntity::stock("brokerage_stock", "s", 10000, Frequency::monthly)));
    setCostBasisOf(run.entities, "brokerage_stock", 4000);
    // The whole holding is one long-term lot, so the sale that funds the bill gives no short-term
    // gain.
    ledgerEntryOf(run.entities, "brokerage_stock")
        .addAcquisition(DateTime::utc(2020, 1, 1), DateTime::utc(2030, 1, 1), 10000);
    TaxProcessorManager taxes(params);
    for (const RecordPeriodIncomeParams& fields : records) {
      taxes.consumeAction(RecordPeriodIncome(fields), DateTime::utc(2030, 6, 30));
    }
    const TaxCashMove deposit = [](EntityHandle, double amount, const std::string&) { return amount; };
    // Takes the amount asked for without capping it, relying on the settlement not to ask for more
    // than the 1,000 held.
    const TaxCashWithdrawal withdraw = [&run](EntityHandle entry, double amount, const std::string&) {
      const std::string id = run.entities.id(entry);
      const EntityPtr cashHeld = entityById(run, id);
      const auto& cash = cast<BasicEntity>(*cashHeld);
      enterById(run.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - amount})));
      return amount;
    };

    const TaxEventProcessingResult result =
        taxes.forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), run, deposit, withdraw);

    // Taxable: 25,000 + 300 + 4,000 of incomes, 1,000 + 200 of dividend and interest, 1,100 of
    // realised gains: 31,600, taxed 3,160. Cash pays 1,000; the sale of the rest, long-term with
    // 60 % gain, adds its own tax: B = 3,160 + 0.1 * 0.6 * (B - 1,000), so B = 3,100 / 0.94.
    EXPECT_NEAR(result.settledTax, 3100 / 0.94, 0.01);
    // One entity carries the whole bill, the tax on the sale included.
    ASSERT_EQ(result.taxEntities.size(), 1u);
    EXPECT_EQ(result.taxEntities[0]->id, "tax_flat_10_2030");
    EXPECT_EQ(result.taxEntities[0]->value, result.settledTax);
    EXPECT_EQ(entityById(run, "checking_cash")->value, 0);
    // The first 1,000 of about 3,297.87 comes from cash, so about 2,297.87 of the stock is sold.
    EXPECT_NEAR(entityById(run, "brokerage_stock")->value, 10000 - (result.settledTax - 1000), 1e-6);
    settledTaxes.push_back(result.settledTax);
  }
  // Compared without a tolerance: the two routes must agree to the last bit, not merely to the
  // cent.
  EXPECT_EQ(settledTaxes[0], settledTaxes[1]);
}

// Extra income, a draw out of a tax-deferred account and a short-term gain, each taxed by the
// flat calculator as it taxes the entities of their records.
TEST_F(TaxProcessorTest, TheFlatTaxOfExtraIncomeAndOfAFundingIsTheFlatTaxOfTheirEntities) {
  std::vector<double> liabilities;
  for (const auto& taxCalculator :
       {TaxCalculatorPtr(SimpleFlatTaxCalculator::shared()), TaxCalculatorPtr(std::make_shared<FlatTaxOfEntities>())}) {
    calculator = taxCalculator;
    RunState run;
    enterById(run.entities, "ira_cash_0",
              std::make_shared<const BasicEntity>(BasicEntity::cash("ira_cash_0", "i", 500)));
    enterById(
        run.entities, "brokerage_stock",
        std::make_shared<const BasicEntity>(BasicEntity::stock("brokerage_stock", "s", 10000, Frequency::monthly)));
    setCostBasisOf(run.entities, "brokerage_stock", 4000);
    // The whole holding is short-term this time, so that the gain of the funding sale falls under
    // the other figure of the preview.
    ledgerEntryOf(run.entities, "brokerage_stock")
        .addAcquisition(DateTime::utc(2030, 1, 1), DateTime::utc(2030, 1, 1), 10000);
    // Has the IRA's cash drawn first, which is what brings in ordinary income from the funding.
    // Its 500 is too little, so the brokerage covers the rest.
    policy->preferredCashEntityIds = {"ira_cash_0"};
    TaxProcessorManager taxes(params);
    taxes.consumeAction(RecordPeriodIncome(salary(20000)), DateTime::utc(2030, 6, 30));

    // Prices the year as if 5,000 more had been earned, without recording it. The bill comes to
    // about 2,680.85, of which 500 is drawn from the IRA and about 2,180.85 is sold.
    const TaxSettlementPreview preview = taxes.forYear(2030).previewSettlement(run, kTaxTime, false, 5000);

    // 20,000 + 5,000 + the 500 drawn + 60 % of the short-term sale of the rest:
    // B = 0.1 * (25,500 + 0.6 * (B - 500)), so B = 2,520 / 0.94.
    EXPECT_NEAR(preview.totalLiability, 2520 / 0.94, 0.01);
    EXPECT_NEAR(preview.fundingOrdinaryIncome, 500, 1e-9);
    EXPECT_NEAR(preview.fundingShortTermGain, 0.6 * (2520 / 0.94 - 500), 0.01);
    // The draw took place in the preview's own books: the run's IRA cash is untouched.
    EXPECT_EQ(entityById(run, "ira_cash_0")->value, 500);
    liabilities.push_back(preview.totalLiability);
  }
  EXPECT_EQ(liabilities[0], liabilities[1]);
}

TEST_F(TaxProcessorTest, PaysTheTaxLessWithholdingFromCash) {
  holdCash("checking_cash", 3000);
  // Belongs to no account and still pays its share.
  holdCash("other_cash", 1000);
  state.keepDetail = true;
  record(salary(20000));
  manager().recordWithholding(DateTime::utc(2030, 6, 30), 1000);
  // A negative withholding is not counted. The credit below stays at 1,000 rather than 950.
  manager().recordWithholding(DateTime::utc(2030, 6, 30), -50);

  const TaxEventProcessingResult result = settle();

  // The settled tax is the full 2,000. Withholding lowers what is still to be paid, not the tax
  // itself.
  EXPECT_EQ(result.settledTax, 2000);
  // 1,000 is left to pay out of 3,000 and 1,000, so three quarters come from the first and one
  // quarter from the second.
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
  // Negative, so that the entities add up to what was paid: 2,000 - 1,000.
  EXPECT_EQ(result.taxEntities[1]->value, -1000);
  EXPECT_EQ(result.inputMicros + result.calculationMicros + result.fundingMicros, 0);

  TaxProcessor& processor = manager().forYear(2030);
  EXPECT_TRUE(processor.isSettled());
  // After the settlement the income is fixed and a further salary is dropped, whereas withholding
  // is still added: 1,000 + 10.
  record(salary(5000));
  manager().recordWithholding(DateTime::utc(2030, 12, 31), 10);
  EXPECT_EQ(processor.records()[0].amount, 20000);
  EXPECT_EQ(processor.withholdingTotal(), 1010);
}

TEST_F(TaxProcessorTest, PreferredCashPaysFirstAndTaxDeferredCashIsADistribution) {
  holdCash("checking_cash", 5000);
  holdCash("ira_cash_0", 5000);
  state.keepDetail = true;
  // Puts the IRA's cash ahead of the checking cash, which could have paid alone and without
  // further tax.
  policy->preferredCashEntityIds = {"ira_cash_0"};
  record(salary(10000));

  settle();

  // One call for the whole bill: the search for the amount happens before any cash moves.
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].id, "ira_cash_0");
  EXPECT_EQ(withdrawals[0].label, "Tax payment from preferred cash");
  // Booked as an income of the period besides the withdrawal, since cash out of a traditional IRA
  // is taxable. The entity names its cause in sourceName and the cash it came from in
  // generatedFrom.
  ASSERT_EQ(state.periodDerived.size(), 1u);
  const auto& distribution = cast<Income>(*state.periodDerived[0]);
  EXPECT_EQ(distribution.id, "ira_cash_0_tax_funding_distribution");
  EXPECT_EQ(distribution.name, "Tax Funding Distribution from ira_cash_0");
  // The distribution is taxed too: the bill is the tax of 10000 plus the distribution that pays it.
  EXPECT_NEAR(distribution.value, 1000 / 0.9, 0.01);
  EXPECT_EQ(distribution.sourceName, "taxFunding");
  EXPECT_EQ(distribution.generatedFrom->id, "ira_cash_0");
}

TEST_F(TaxProcessorTest, RefundsUnusedWithholdingToPlainCashOrTheIncomePool) {
  // A run's set-up numbers the pool a refund may open.
  state.entities.ownNumbering()->addRunMadeIds();
  record(salary(10000));
  // 500 more than the 1,000 the salary owes, and the excess is the refund.
  manager().recordWithholding(DateTime::utc(2030, 6, 30), 1500);
  holdCash("ira_cash_0", 5000);

  const TaxEventProcessingResult result = settle();

  // This test leaves keepDetail unset, and no tax entities come back although the year owed tax.
  EXPECT_TRUE(result.taxEntities.empty());
  EXPECT_TRUE(withdrawals.empty());
  ASSERT_EQ(deposits.size(), 1u);  // retirement cash takes no plain deposit
  EXPECT_EQ(deposits[0].id, "income_pool");
  EXPECT_DOUBLE_EQ(deposits[0].amount, 500);
  EXPECT_EQ(deposits[0].label, "Tax refund");

  // The second half settles 2031, a year with withholding and no income, so the whole 200 comes
  // back. This time plain cash is held and takes the refund instead of the pool.
  deposits.clear();
  holdCash("checking_cash", 10);
  manager().forYear(2031).recordWithholding(200);
  // Called directly because settle() is tied to 2030.
  manager().forYear(2031).handleTaxEvent(
      TaxEvent(DateTime::utc(2031, 12, 31, 23, 59, 59, 888)), state,
      [this](EntityHandle entry, double amount, const std::string& label) {
        deposits.push_back({state.entities.id(entry), amount, label});
        return amount;
      },
      [](EntityHandle, double, const std::string&) { return 0.0; });
  ASSERT_EQ(deposits.size(), 1u);
  EXPECT_EQ(deposits[0].id, "checking_cash");
  EXPECT_EQ(deposits[0].amount, 200);
}

TEST_F(TaxProcessorTest, AnUnfundableBillFailsBeforeAnythingIsTaken) {
  holdCash("checking_cash", 5000);
  // Of the 5,000 held only 500 may be used, half of the 1,000 owed.
  policy->minimumCashByAccountId.insertOrAssign("checking", 4500);
  record(salary(10000));

  // Catches the error instead of using EXPECT_THROW, so that the whole message can be compared: it
  // names what was asked, what could be funded and what is left.
  try {
    settle();
    FAIL() << "expected InsufficientFundsError";
  } catch (const InsufficientFundsError& error) {
    EXPECT_STREQ(error.what(),
                 "Insufficient funds to cover tax payment. requested=1000.0 funded=500.0 remaining=500.0 "
                 "eventTime=2030-12-31T23:59:59.888Z strategy=legacy");
  }
  // The shortfall is found while the payment is planned, so the 500 that was available is not
  // taken either and the year stays open.
  EXPECT_TRUE(withdrawals.empty());
  EXPECT_EQ(valueOf("checking_cash"), 5000);
  EXPECT_FALSE(manager().forYear(2030).isSettled());
}

TEST_F(TaxProcessorTest, AShortfallTheCoverTakesLeavesTheCashFloorAndSettlesTheYear) {
  holdCash("checking_cash", 5000);
  policy->minimumCashByAccountId.insertOrAssign("checking", 4500);
  std::vector<std::pair<const RunState*, double>> covered;
  // Returning true takes the shortfall over, so the settlement goes on instead of failing. The
  // state each call was given is noted to tell trial calls from the real one. It has to be set
  // before record() builds the manager.
  params.coverShortfall = [&covered](RunState& coveredState, const DateTime& time, double amount) {
    EXPECT_EQ(time, kTaxTime);
    covered.emplace_back(&coveredState, amount);
    return true;
  };
  record(salary(10000));

  settle();

  ASSERT_EQ(withdrawals.size(), 1u);
  // The cover changes nothing about the floor: the cash above it is still used first, and the
  // 4,500 stays.
  EXPECT_EQ(withdrawals[0].amount, 500);
  EXPECT_EQ(valueOf("checking_cash"), 4500);
  // Of the 1,000 owed, the 500 above the floor are paid; the rest goes to the cover, first on the
  // preview's copies, then on the run's state.
  ASSERT_EQ(covered.size(), 2u);
  EXPECT_NE(covered[0].first, &state);
  EXPECT_EQ(covered[1].first, &state);
  EXPECT_EQ(covered[1].second, 500);
  EXPECT_TRUE(manager().forYear(2030).isSettled());
}

TEST_F(TaxProcessorTest, APaymentTheRunCouldNotMoveIsAFailedPayment) {
  holdCash("checking_cash", 5000);
  record(salary(10000));
  // The run's withdrawal reports what it really moved: here nothing.
  const auto refuse = [](const auto&, double, const std::string&) { return 0.0; };
  // The cash would have been enough, so planning succeeds and the failure comes from the move
  // itself. One generic lambda serves as deposit and as withdrawal, since both have the same
  // shape.
  EXPECT_THROW(manager().forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), state, refuse, refuse),
               InsufficientFundsError);
  EXPECT_FALSE(manager().forYear(2030).isSettled());
}

TEST_F(TaxProcessorTest, AStrategyDrawsOnAccountsInItsOrder) {
  holdCash("checking_cash", 5000);
  // Held outside the accounts, so the strategy's order does not list it.
  holdCash("income_pool", 300);
  // Replaces the proportional split by an order of accounts. The pool gives its 300 and the
  // checking account the remaining 700 of the 1,000.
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

TEST_F(TaxProcessorTest, ABrokeragePaysTheTaxWhenCashIsSpent) {
  holdBrokerageStockInTwoLots();
  state.keepDetail = true;
  record(salary(20000));
  // The sale's gain (60 % of what is sold) is taxed too: the bill B solves B = 2000 + 0.1 * 0.6 * B.
  const double bill = 2000 / 0.94;

  // Tried before the settlement, so the same numbers can be checked twice: first as a forecast
  // that leaves no trace, then as what happened.
  const TaxSettlementPreview preview = manager().forYear(2030).previewSettlement(state, kTaxTime, false);
  EXPECT_TRUE(preview.isFundable);
  EXPECT_EQ(preview.settlementIterations, 2);
  // About 2,127.66. The first 1,000 sold is the long-term lot with a gain of 600; the other
  // 1,127.66 is short-term with a gain of about 676.60, and both gains are taxed.
  EXPECT_NEAR(preview.amountToPay, bill, 0.01);
  EXPECT_NEAR(preview.fundingLongTermGain, 600, 1e-6);  // the long-term value goes first
  EXPECT_NEAR(preview.fundingShortTermGain, 0.6 * (bill - 1000), 0.01);
  EXPECT_TRUE(preview.taxEntities.empty());
  EXPECT_EQ(valueOf("brokerage_stock"), 10000);  // the preview sold copies
  EXPECT_EQ(costBasisAt(state.entities, "brokerage_stock"), 4000);
  EXPECT_EQ(ledgerAt(state.entities, "brokerage_stock").longTermValue(), 1000);
  EXPECT_TRUE(state.periodDerived.empty());

  const TaxEventProcessingResult result = settle();

  EXPECT_NEAR(result.settledTax, bill, 0.01);
  EXPECT_EQ(result.taxEntities.at(0)->value, result.settledTax);
  // The sale pays the tax directly and does not pass through the withdrawal callback, which
  // handles held cash.
  EXPECT_TRUE(withdrawals.empty());
  const double sold = 10000 - valueOf("brokerage_stock");
  EXPECT_DOUBLE_EQ(sold, result.settledTax);
  // The basis shrinks in proportion to the value sold, so the remaining stock still has 60 % gain:
  // about 3,148.94 of 7,872.34.
  EXPECT_DOUBLE_EQ(costBasisAt(state.entities, "brokerage_stock"), 4000 * (1 - sold / 10000));
  // The long-term lot is used up before the short-term one is touched.
  EXPECT_EQ(ledgerAt(state.entities, "brokerage_stock").longTermValue(), 0);
  EXPECT_NEAR(ledgerAt(state.entities, "brokerage_stock").shortTermValue(), 10000 - sold, 1e-6);
  // One cash entity for the sale as a whole, then one gain for each term, short before long.
  EXPECT_EQ(derivedIds(), (std::vector<std::string>{"brokerage_stock_cash_from_sale",
                                                    "brokerage_stock_capital_gain_from_sale_short_term",
                                                    "brokerage_stock_capital_gain_from_sale_long_term"}));
  EXPECT_DOUBLE_EQ(state.periodDerived[0]->value, sold);
  EXPECT_NEAR(state.periodDerived[1]->value, 0.6 * (sold - 1000), 1e-6);
  EXPECT_NEAR(state.periodDerived[2]->value, 600, 1e-6);
  EXPECT_TRUE(manager().forYear(2030).isSettled());
}

// A preview prices the bill over two trials, each selling the long-term lot first, and leaves the
// holding, its basis and its ledger as they were: a second preview, which would see anything the
// first left behind, prices it the same.
TEST_F(TaxProcessorTest, APreviewLeavesTheStateAsItWas) {
  holdBrokerageStockInTwoLots();
  record(salary(20000));
  const double bill = 2000 / 0.94;

  for (const int round : {1, 2}) {
    SCOPED_TRACE(round);
    const TaxSettlementPreview preview = manager().forYear(2030).previewSettlement(state, kTaxTime, false);
    EXPECT_EQ(preview.settlementIterations, 2);
    EXPECT_NEAR(preview.amountToPay, bill, 0.01);
    EXPECT_NEAR(preview.fundingLongTermGain, 600, 1e-6);
    EXPECT_NEAR(preview.fundingShortTermGain, 0.6 * (bill - 1000), 0.01);
    EXPECT_EQ(valueOf("brokerage_stock"), 10000);
    EXPECT_EQ(costBasisAt(state.entities, "brokerage_stock"), 4000);
    EXPECT_EQ(ledgerAt(state.entities, "brokerage_stock").longTermValue(), 1000);
    EXPECT_EQ(ledgerAt(state.entities, "brokerage_stock").shortTermValue(), 9000);
  }
}

TEST_F(TaxProcessorTest, ARetirementAccountClosedByTheGateServesOnlyAsALastResort) {
  for (const bool lastResort : {false, true}) {
    SCOPED_TRACE(lastResort);
    // Comes before the IRA is closed: closing it gives out handles in this very state, and a reset
    // afterwards would lose them.
    state = RunState{.keepDetail = true};
    closeIraToItsYoungOwner(lastResort);
    // Built after the gate was replaced, so that it gets the pointer to the new one.
    TaxProcessorManager fresh(params);
    // A basis of 0 makes the whole sale gain, so a settlement that taxed gains and not the
    // distribution alone would be easy to spot.
    holdStock("ira_stock", 10000, 0);
    fresh.consumeAction(RecordPeriodIncome(salary(20000)), DateTime::utc(2030, 6, 30));
    TaxProcessor& processor = fresh.forYear(2030);
    // Nothing is held in cash, so a settlement has to sell stock or fail.
    const auto noCash = [](const auto&, double, const std::string&) { return 0.0; };

    if (!lastResort) {
      // The inner handler checks the message and throws again, so that the macro around it still
      // sees the type of the error.
      EXPECT_THROW(
          {
            try {
              processor.handleTaxEvent(TaxEvent(kTaxTime), state, noCash, noCash);
            } catch (const InsufficientFundsError& error) {
              EXPECT_STREQ(error.what(),
                           "Insufficient funds to cover tax payment. requested=2000.0 funded=0.0 remaining=2000.0 "
                           "eventTime=2030-12-31T23:59:59.888Z strategy=legacy");
              throw;
            }
          },
          InsufficientFundsError);
      EXPECT_EQ(valueOf("ira_stock"), 10000);
      EXPECT_FALSE(processor.isSettled());
      continue;
    }
    // Pricing extra income never opens the last-resort accounts.
    const TaxSettlementPreview priced = processor.previewSettlement(state, kTaxTime, false, 1000);
    EXPECT_FALSE(priced.isFundable);
    // 10 % of 20,000 and the extra 1,000. No tax on a distribution is added, as nothing was drawn.
    EXPECT_EQ(priced.amountToPay, 2100);
    // A search that may match at the start alone, so this checks how the message begins. A preview
    // without a message fails here instead of crashing.
    EXPECT_EQ(priced.failureMessage.value_or("").rfind("Insufficient funds to cover tax payment. requested=2100.0", 0),
              0u);

    const TaxEventProcessingResult result = processor.handleTaxEvent(TaxEvent(kTaxTime), state, noCash, noCash);
    // The sale is a distribution, taxed as income; its gain over the basis is not.
    EXPECT_NEAR(result.settledTax, 2000 / 0.9, 0.01);
    EXPECT_DOUBLE_EQ(valueOf("ira_stock"), 10000 - result.settledTax);
    // The stock sold out of the IRA is booked as cash and a distribution, with no capital gain
    // entity beside them.
    EXPECT_EQ(derivedIds(),
              (std::vector<std::string>{"ira_stock_cash_from_sale", "ira_stock_tax_funding_distribution"}));
  }
}

// One funding serving several payments draws on the accounts as they stand at each: the IRA its
// owner opens between two times, and cash outside accounts that arrived since the last payment.
TEST_F(TaxProcessorTest, OneFundingDrawsAnewWhenTheTimeOrTheListedHoldingsChange) {
  closeIraToItsYoungOwner(false);
  // Names the IRA before the checking account, so a draw on checking means that the IRA was closed
  // at that time.
  policy->setDefaultRule(WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira", "checking"}}});
  holdCash("ira_cash_0", 1000);
  holdCash("checking_cash", 1000);
  EntityAccountResolver resolver({accounts.accountIdByEntityId.begin(), accounts.accountIdByEntityId.end()},
                                 {accounts.accountTypeById.begin(), accounts.accountTypeById.end()});
  WithdrawalIndex index;
  // Runs after the cash was entered and the rule set, since the funding made next is handed the
  // result.
  numberPolicy();
  TaxPortfolioFunding funding(*policy, accounts, resolver, *gate, *numberedPolicy, {}, &index);
  const TaxCashWithdrawal withdraw = [this](EntityHandle entry, double amount, const std::string& label) {
    const std::string id = state.entities.id(entry);
    withdrawals.push_back({id, amount, label});
    const EntityPtr cashHeld = entityById(state, id);
    const auto& cash = cast<BasicEntity>(*cashHeld);
    enterById(state.entities, id, std::make_shared<const BasicEntity>(cash.copyWith({.value = cash.value - amount})));
    return amount;
  };
  // Ana, born in January 1990, may draw on her IRA from July 2049.
  const DateTime closed = DateTime::utc(2030, 12, 31);
  const DateTime open = DateTime::utc(2050, 12, 31);

  // Three payments through one funding object. The first finds the IRA closed and goes on to
  // checking, the second finds it open, and the third takes the pool that arrived in between,
  // ahead of the accounts in the strategy.
  funding.deductSettlementFromPortfolio(state, closed, 0, 100, withdraw, nullptr);
  funding.deductSettlementFromPortfolio(state, open, 0, 100, withdraw, nullptr);
  holdCash("income_pool", 1000);
  funding.deductSettlementFromPortfolio(state, open, 0, 100, withdraw, nullptr);

  std::vector<std::pair<std::string, double>> draws;
  for (const CashMove& move : withdrawals) draws.emplace_back(move.id, move.amount);
  const std::vector<std::pair<std::string, double>> expected{
      {"checking_cash", 100}, {"ira_cash_0", 100}, {"income_pool", 100}};
  EXPECT_EQ(draws, expected);
}

TEST_F(TaxProcessorTest, AYearBegunAfterTheRunEnteredAHoldingSellsItFromItsAccount) {
  EntityAccountResolver runResolver({accounts.accountIdByEntityId.begin(), accounts.accountIdByEntityId.end()},
                                    {accounts.accountTypeById.begin(), accounts.accountTypeById.end()});
  // Set before the first record, which builds the manager and opens 2030.
  params.runResolver = &runResolver;
  // An id the fixture's account tables do not know, so at first the fund belongs to no account.
  holdStock("fund", 10000, 4000);
  state.keepDetail = true;
  // 2030 begins while the tables do not know the fund; the run then enters it in the IRA.
  record(salary(20000), DateTime::utc(2030, 6, 30));
  // Both the table and the run's resolver learn of the fund. The salary of 2031 is recorded
  // afterwards, so that year opens with the account known.
  accounts.accountIdByEntityId.insertOrAssign("fund", "ira");
  runResolver.registerEntityAccount("fund", "ira");
  record(salary(20000), DateTime::utc(2031, 6, 30));
  const auto noCash = [](const auto&, double, const std::string&) { return 0.0; };

  const TaxEventProcessingResult result = manager().forYear(2031).handleTaxEvent(
      TaxEvent(DateTime::utc(2031, 12, 31, 23, 59, 59, 888)), state, noCash, noCash);

  // Sold out of the IRA, the fund pays a distribution taxed as income, not a gain over its basis.
  EXPECT_NEAR(result.settledTax, 2000 / 0.9, 0.01);
  EXPECT_EQ(derivedIds(), (std::vector<std::string>{"fund_cash_from_sale", "fund_tax_funding_distribution"}));
}

TEST_F(TaxProcessorTest, ALaterRunsYearsStartEmptyWhateverAnEarlierRunOnTheThreadLeftInThem) {
  holdCash("checking_cash", 100000);
  // Reports each amount as moved and leaves the state alone, so the same 100,000 serves both runs.
  const auto move = [](const auto&, double amount, const std::string&) { return amount; };
  // Early and out of a tax-deferred account, so the earlier run leaves something in both
  // distribution totals, which the later run must find at 0.
  const RecordPeriodIncomeParams earlyDistribution{
      .amount = 3000,
      .details = {{"incomeType", "customIncome"}, {"sourceName", "taxDeferredWithdrawal"}, {"earlyDistribution", true}},
      .entityId = "ira_withdrawal",
      .name = "IRA withdrawal",
      .taxTreatment = TaxTreatment::taxable};
  const RecordPeriodIncomeParams dividend{.category = PlanActionCategory::dividendPayout,
                                          .amount = 800,
                                          .entityId = "brokerage_stock_dividend",
                                          .name = "Dividend",
                                          .entityType = EntityType::dividend,
                                          .taxTreatment = TaxTreatment::taxable};
  {
    // The earlier run settles 2030, prices 2031 and ends before 2031's tax event.
    TaxProcessorManager earlier(params);
    // Fills both years alike with income, a distribution, a dividend and withholding. The preview
    // of 2031 comes to 0.1 * (50,000 + 3,000 + 800) = 5,380 and leaves that year priced but not
    // settled.
    for (const int64_t year : {2030, 2031}) {
      const DateTime time = DateTime::utc(year, 6, 30);
      earlier.consumeAction(RecordPeriodIncome(salary(50000)), time);
      earlier.consumeAction(RecordPeriodIncome(earlyDistribution), time);
      earlier.consumeAction(RecordPeriodIncome(dividend), time);
      earlier.recordWithholding(time, 700);
    }
    earlier.forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), state, move, move);
    EXPECT_NEAR(earlier.forYear(2031).previewSettlement(state, DateTime::utc(2031, 12, 31), false).totalLiability, 5380,
                1e-9);
  }

  // Made after the earlier manager has gone out of scope. Its 2030 must not count as settled, and
  // its 2031 must not reuse the 5,380.
  TaxProcessorManager later(params);
  // Opens 2030 without any record, so whatever income shows up there would be a leftover.
  later.recordWithholding(DateTime::utc(2030, 6, 30), 500);
  later.consumeAction(RecordPeriodIncome(salary(10000)), DateTime::utc(2031, 6, 30));

  const TaxProcessor& withholdingOnly = later.forYear(2030);
  EXPECT_TRUE(withholdingOnly.records().empty());
  EXPECT_EQ(withholdingOnly.withholdingTotal(), 500);
  EXPECT_EQ(withholdingOnly.taxableBasisTotal(), 0);
  EXPECT_EQ(withholdingOnly.retirementDistributionTotal(), 0);
  EXPECT_EQ(withholdingOnly.earlyDistributionTotal(), 0);
  const TaxEventProcessingResult settled = later.forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), state, move, move);
  EXPECT_EQ(settled.settledTax, 0);  // no income, so all that was withheld comes back
  // The year has been settled by now and can still be previewed; the withheld 500 shows as its
  // refund.
  const TaxSettlementPreview refund = later.forYear(2030).previewSettlement(state, kTaxTime, false);
  EXPECT_EQ(refund.refund, 500);

  const TaxProcessor& salaryOnly = later.forYear(2031);
  EXPECT_FALSE(salaryOnly.isSettled());
  ASSERT_EQ(salaryOnly.records().size(), 1u);
  EXPECT_EQ(salaryOnly.records()[0].amount, 10000);
  EXPECT_EQ(salaryOnly.withholdingTotal(), 0);
  EXPECT_EQ(salaryOnly.taxableBasisTotal(), 10000);
  EXPECT_EQ(salaryOnly.retirementDistributionTotal(), 0);
  EXPECT_EQ(later.forYear(2031).previewSettlement(state, DateTime::utc(2031, 12, 31), false).totalLiability, 1000);
}

// Charges 100 more on every call, whatever it is given.
class EverRisingTaxCalculator : public TaxCalculator {
 public:
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>&) const override {
    // The count rises with each call, so no trial ever gets the tax that the previous one was
    // funded for.
    const double tax = 100.0 * static_cast<double>(++calls_);
    return {std::make_shared<const Expense>(ExpenseParams{
        .flow = {.id = "tax", .name = "Tax", .value = tax, .startDate = time}, .type = ExpenseType::customExpense})};
  }

 private:
  mutable int calls_ = 0;
};

TEST_F(TaxProcessorTest, ASettlementThatNeverConvergesFailsWithoutPaying) {
  calculator = std::make_shared<EverRisingTaxCalculator>();
  // Far more than the first bills of 100, 200, 300 and so on, so the failure comes from the search
  // and not from a lack of funds.
  holdCash("ira_cash_0", 1'000'000);
  try {
    settle();
    FAIL() << "expected StateError";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Tax settlement did not converge within 32 iterations for 2030.");
  }
  // The trials ran on the side: none of them drew on the cash, and the year can be seen to be
  // still open.
  EXPECT_TRUE(withdrawals.empty());
  EXPECT_EQ(valueOf("ira_cash_0"), 1'000'000);
  EXPECT_FALSE(manager().forYear(2030).isSettled());
}

// Taxes income at 20 % less a credit of 150 once more than 480 is drawn out of tax-deferred
// accounts to pay it, as a state credit that starts at an amount of retirement distributions.
class CreditFromADrawOf480Calculator : public TaxCalculator {
 public:
  std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const override {
    double income = 0;
    double drawn = 0;
    for (const EntityPtr& entity : entities) {
      const auto* each = dynCast<Income>(entity.get());
      if (each == nullptr) continue;
      income += each->annualAmount;
      // Draws made to pay the tax carry this source name, which sets them apart from the income
      // recorded during the year.
      if (each->sourceName == "taxFunding") drawn += each->annualAmount;
    }
    // The step at 480 is what makes the tax fall as the draw grows: a draw of 480 is taxed 496,
    // one just above it about 346.
    const double tax = 0.2 * income - (drawn > 480 ? 150 : 0);
    return {std::make_shared<const Expense>(ExpenseParams{
        .flow = {.id = "tax", .name = "Tax", .value = tax, .startDate = time}, .type = ExpenseType::customExpense})};
  }
};

// On a salary of 2,000 paid from an IRA, a draw d is taxed 400 + 0.2 d up to 480 and 250 + 0.2 d
// above: no draw pays its own tax (500 would, but is taxed 350; 312.50 would, but is taxed
// 462.50). The draws above 480 cover their tax; the search tries 500 in its second round.
TEST_F(TaxProcessorTest, ATaxThatFallsAsItsFundingGrowsSettlesOnTheLeastCoverTriedAndRefundsTheRest) {
  calculator = std::make_shared<CreditFromADrawOf480Calculator>();
  // Empty but held, so that a refund has a plain cash holding to go to.
  holdCash("checking_cash", 0);
  holdCash("ira_cash_0", 10'000);
  record(salary(2000));

  const TaxEventProcessingResult result = settle();

  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].id, "ira_cash_0");
  const double drawn = withdrawals[0].amount;
  // Any draw in this range covers its tax. At 500, for instance, the tax is 0.2 * 2,500 - 150 =
  // 350, and 150 comes back.
  EXPECT_GT(drawn, 480);
  EXPECT_LE(drawn, 500);
  EXPECT_NEAR(result.settledTax, 250 + 0.2 * drawn, 0.005);
  // What was drawn above the tax comes back after the payment.
  ASSERT_EQ(deposits.size(), 1u);
  EXPECT_EQ(deposits[0].id, "checking_cash");
  EXPECT_EQ(deposits[0].label, "Tax refund");
  EXPECT_NEAR(deposits[0].amount, drawn - result.settledTax, 0.005);
  EXPECT_TRUE(manager().forYear(2030).isSettled());
}

TEST_F(TaxProcessorTest, TheCashPolicySettlementIsTaxedInThePreviewAndRunOnceForReal) {
  std::vector<std::pair<bool, double>> calls;  // whether the pass books, cash the pass saw
  // Reports that the pass sold 1,000 out of a tax-deferred account, without changing the state.
  // The booking flag tells a trial from the real pass, and noting the cash seen shows which state
  // each call was given.
  params.cashPolicySettlement = [&calls](RunState& seen, const DateTime&, const CashPolicyBooking& booking) {
    calls.emplace_back(booking.logActions, entityById(seen, "checking_cash")->value);
    return CashPolicySettlementEffects{.taxDeferredAmount = 1000};
  };
  holdCash("checking_cash", 5000);
  record(salary(10000));
  manager().recordWithholding(DateTime::utc(2030, 6, 30), 1500);

  const TaxEventProcessingResult result = settle();

  // The pass's tax-deferred sale adds 100 of tax; the refund shrinks to what withholding exceeds.
  EXPECT_NEAR(result.settledTax, 1100, 1e-9);
  ASSERT_EQ(deposits.size(), 1u);
  // 10 % of 10,000 and the 1,000 is 1,100, leaving 400 of the 1,500 withheld. Without the pass it
  // would have been 500, which is what the first trial saw on top of the 5,000.
  EXPECT_NEAR(deposits[0].amount, 400, 1e-9);
  EXPECT_TRUE(withdrawals.empty());
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), std::make_pair(false, 5500.0));  // the preview's copy holds the refund
  EXPECT_EQ(calls.back().first, true);
  // However many trials the search needs, exactly one call books.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.first; }), 1);
  // Still 5,000, as the fixture's deposit notes the refund without adding it to the held cash.
  EXPECT_EQ(valueOf("checking_cash"), 5000);
}

// A federal pack of 2030 taxing a single filer 10 % to 10,000 and 20 % to 40,000, with a 10 %
// additional tax on early distributions and a 401(k) limit of 23,500.
class UsTaxProcessorTest : public TaxProcessorTest {
 protected:
  UsTaxProcessorTest()
      : packs(std::vector<Json>{
            testing::federalPackJson(2030, {{"early_distribution_tax", {{"rate", 0.1}}},
                                            {"retirement", {{"traditional_401k", {{"limit", 23500}}}}}})}) {
    // The same Ana as in closeIraToItsYoungOwner(), so the calculator and the gate agree on who
    // she is and how old.
    const UserAccountContext household{.users = {{"ana", std::nullopt, 1990, 1}}, .primaryUserId = "ana"};
    us = packs.calculator(TaxContext::fromUserAccountContext(household).copyWith({.taxYear = 2030}));
    // Handed to the year as its calculator while `us` keeps the concrete type, which the tests
    // need in order to ask for the breakdown.
    calculator = us;
  }

  // The breakdown the US calculator `us` reads of the year 2030's records, as the year's
  // previews would have it read.
  static UsaIncomeBreakdownPtr breakdownOf(TaxProcessorManager& taxes, const UsTaxRulePackCalculator& us) {
    TaxProcessor& year = taxes.forYear(2030);
    return us.yearBreakdown(year.yearRecords(), year.recordsMemory());
  }

  testing::UsCalculatorFixture packs;
  // The same object as `calculator` after the constructor. A test that assigns one of them has to
  // keep the other in step if it uses both.
  std::shared_ptr<const UsTaxRulePackCalculator> us;
};

TEST_F(UsTaxProcessorTest, TheYearsRecordsBecomeTheBreakdownUntilTheNextRecord) {
  record(salary(1000));
  record(salary(1000));
  TaxProcessorManager& taxes = manager();

  const UsaIncomeBreakdownPtr first = breakdownOf(taxes, *us);
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->ordinaryIncome(), 2000);
  EXPECT_EQ(breakdownOf(taxes, *us), first);  // kept while nothing arrives
  // A new record makes the kept breakdown outdated; the next request works it out again with 2,000
  // + 500.
  record(salary(500));
  EXPECT_DOUBLE_EQ(breakdownOf(taxes, *us)->ordinaryIncome(), 2500);
  EXPECT_TRUE(taxes.ordinaryBracketRoom(2030, 0.1));
  EXPECT_FALSE(taxes.ordinaryBracketRoom(2031, 0.1));  // no record, no processor

  // The flat calculator has no brackets, so there is no room to report, although the year has
  // records. Assigning it is enough, as the manager asks for the calculator anew.
  calculator = SimpleFlatTaxCalculator::shared();
  EXPECT_FALSE(taxes.ordinaryBracketRoom(2030, 0.1));
}

// Without texts the breakdown still tells the wages' owner and source, the flagged investment
// income and the realised gains apart, as it does from the records.
TEST_F(UsTaxProcessorTest, AYearWithoutTextsBreaksItsIncomeDownAsItsRecordsWould) {
  // Set along with `calculator`, before the managers are built, so the default matches the
  // calculator the year will be read with.
  params.defaultCalculator = calculator;
  for (const bool keepsTexts : {true, false}) {
    SCOPED_TRACE(keepsTexts);
    params.keepsRecordTexts = keepsTexts;
    TaxProcessorManager taxes(params);
    record(taxes, salary(20000));
    record(taxes, salary(3000, {{"incomeType", "salary"}, {"ownerId", "ana"}, {"isNetInvestmentIncome", true}}));
    record(taxes, taxableGain(4000, "h_capital_gain_from_sale_short_term"));
    // Growth still held: it must not appear in the ordinary income or in the short-term gains.
    record(taxes, taxableGain(7000, "h_capital_gain_2030"));

    const UsaIncomeBreakdownPtr breakdown = breakdownOf(taxes, *us);

    ASSERT_TRUE(breakdown);
    EXPECT_DOUBLE_EQ(breakdown->ordinaryIncome(), 20000 + 3000 + 4000);
    EXPECT_DOUBLE_EQ(breakdown->shortTermCapitalGains(), 4000);
    EXPECT_DOUBLE_EQ(breakdown->netInvestmentIncomeFromIncomes(), 3000);
    EXPECT_DOUBLE_EQ(breakdown->earnedIncomeForSocialSecurity(), 23000);
    // The wages without a named source are their bucket's own source.
    const UsaAmountsById& anasWages = breakdown->earnedIncomeForSocialSecurityByOwnerAndSource().at("ana");
    EXPECT_EQ(anasWages.size(), 2u);
    EXPECT_DOUBLE_EQ(anasWages.at("job"), 20000);
    EXPECT_DOUBLE_EQ(anasWages.at("agg_income_taxable_salary_ana_nii1"), 3000);
  }
}

// The US fold passes over amounts within 1e-9 of 0 one by one, so a year without texts leaves a
// tiny dividend out of its sum for the breakdown, though it adds it for the flat tax.
TEST_F(UsTaxProcessorTest, AYearWithoutTextsLeavesTinyDividendsOutOfItsBreakdown) {
  params.defaultCalculator = calculator;
  for (const bool keepsTexts : {true, false}) {
    SCOPED_TRACE(keepsTexts);
    params.keepsRecordTexts = keepsTexts;
    TaxProcessorManager taxes(params);
    // Leaves 1,000 and the 250 of unknown treatment to count. The deferred 500 is out by its
    // treatment and the 1e-10 by its size.
    record(taxes, dividendOf(1000, TaxTreatment::taxable));
    record(taxes, dividendOf(1e-10, TaxTreatment::taxable));
    record(taxes, dividendOf(500, TaxTreatment::taxDeferred));
    record(taxes, dividendOf(250, TaxTreatment::unknown));

    const UsaIncomeBreakdownPtr breakdown = breakdownOf(taxes, *us);

    ASSERT_TRUE(breakdown);
    // Exact, since 1e-10 is large enough to change a double near 1,250; a tolerance would hide a
    // tiny dividend that slipped in.
    EXPECT_EQ(breakdown->qualifiedDividends(), 1250);
    EXPECT_EQ(breakdown->nonQualifiedDividends(), 0);
  }
}

// A calculator that names dividends by id reads the ids of the dividends' records, so a year
// keeps their texts for it even when not asked to.
TEST_F(UsTaxProcessorTest, ACalculatorThatNamesDividendsKeepsTheirTexts) {
  params.keepsRecordTexts = false;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    TaxContext context = packs.calculator(testing::singleFilerContext(2030))->context();
    // The id that taxableDividend() uses, so the dividend recorded below is the one named.
    if (named) context.nonQualifiedDividendEntityIds.insert("b_stock_0_dividend");
    us = packs.calculator(context);
    calculator = us;
    // Has to be in place before the manager is made, so that the year knows from the start that
    // its calculator reads dividend ids.
    params.defaultCalculator = calculator;
    TaxProcessorManager taxes(params);
    record(taxes, taxableDividend(1000));

    const UsaIncomeBreakdownPtr breakdown = breakdownOf(taxes, *us);

    ASSERT_TRUE(breakdown);
    EXPECT_DOUBLE_EQ(breakdown->nonQualifiedDividends(), named ? 1000 : 0);
    EXPECT_DOUBLE_EQ(breakdown->qualifiedDividends(), named ? 0 : 1000);
    // Shows the setting being overruled: texts are off in both rounds, yet the id is there when
    // the calculator names dividends.
    EXPECT_EQ(taxes.forYear(2030).records().at(0).id, named ? "b_stock_0_dividend" : "");
  }
}

// The year's breakdown is kept only for the dividend ids it was made with: a calculator that
// names others, or none again, has it made anew though no record arrived in between.
TEST_F(UsTaxProcessorTest, TheKeptBreakdownFollowsTheDividendIdsOfTheYearsCalculator) {
  const auto unnamed = packs.calculator(testing::singleFilerContext(2030));
  TaxContext naming = unnamed->context();
  naming.nonQualifiedDividendEntityIds.insert("b_stock_0_dividend");
  const auto named = packs.calculator(naming);
  TaxProcessorManager taxes(params);
  record(taxes, taxableDividend(1000));

  // Goes back and forth twice, so that each change is seen in both directions and a breakdown kept
  // from an earlier request would give the wrong split.
  const struct {
    std::shared_ptr<const UsTaxRulePackCalculator> calculator;
    double nonQualified;
  } calls[] = {{unnamed, 0}, {named, 1000}, {unnamed, 0}, {named, 1000}};
  for (const auto& call : calls) {
    // Keeps the year's own calculator in step with the one that asks for the breakdown.
    calculator = call.calculator;
    const UsaIncomeBreakdownPtr breakdown = breakdownOf(taxes, *call.calculator);
    ASSERT_TRUE(breakdown);
    EXPECT_DOUBLE_EQ(breakdown->nonQualifiedDividends(), call.nonQualified);
    EXPECT_DOUBLE_EQ(breakdown->qualifiedDividends(), 1000 - call.nonQualified);
  }
}

// A year that kept no texts cannot tell a calculator which dividends it names: it fails rather
// than tax them as unnamed.
TEST_F(UsTaxProcessorTest, ACalculatorThatNamesDividendsFailsOnAYearWithoutTexts) {
  params.keepsRecordTexts = false;
  // Names no dividends, so the year has no reason to keep texts against the setting, and the id is
  // gone when the other calculator asks for it.
  params.defaultCalculator = calculator;
  TaxProcessorManager taxes(params);
  record(taxes, taxableDividend(1000));
  TaxContext naming = packs.calculator(testing::singleFilerContext(2030))->context();
  naming.nonQualifiedDividendEntityIds.insert("b_stock_0_dividend");

  // The calculator is passed for this one preview and takes the place of the year's own.
  EXPECT_THROW(taxes.forYear(2030).previewSettlement(state, kTaxTime, false, 0, packs.calculator(naming)), StateError);
}

TEST_F(UsTaxProcessorTest, ALaterRunDoesNotSeeTheBreakdownAnEarlierRunOnTheThreadMade) {
  {
    TaxProcessorManager earlier(params);
    earlier.consumeAction(RecordPeriodIncome(salary(50000)), DateTime::utc(2030, 6, 30));
    // Asking for the breakdown is part of the setup: it makes the earlier run leave one behind for
    // the later run to trip over.
    ASSERT_DOUBLE_EQ(breakdownOf(earlier, *us)->ordinaryIncome(), 50000);
  }
  TaxProcessorManager later(params);
  later.recordWithholding(DateTime::utc(2030, 6, 30), 100);  // opens the year without a record

  EXPECT_DOUBLE_EQ(breakdownOf(later, *us)->ordinaryIncome(), 0);
}

TEST_F(UsTaxProcessorTest, AnEarlyDistributionThatPaysTheTaxOwesTheAdditionalTax) {
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early);
    // Ana is 40: a closed IRA that serves as a last resort owes the additional tax; an open one
    // (a household without members) does not.
    state = RunState{.keepDetail = true};
    if (early) closeIraToItsYoungOwner(true);
    TaxProcessorManager fresh(params);
    // A basis of 0 and a value well above the bill, with no cash held, so the IRA stock has to pay
    // everything.
    holdStock("ira_stock", 100000, 0);
    fresh.consumeAction(RecordPeriodIncome(salary(20000)), DateTime::utc(2030, 6, 30));
    const auto noCash = [](const auto&, double, const std::string&) { return 0.0; };

    const TaxEventProcessingResult result =
        fresh.forYear(2030).handleTaxEvent(TaxEvent(kTaxTime), state, noCash, noCash);

    // 3,000 on the wages; each dollar drawn adds 20 % and, when early, 10 % more: B = 3,000 + r B.
    const double bill = early ? 3000 / 0.7 : 3000 / 0.8;
    // 3,750 when the IRA is open, about 4,285.71 when the draw is early. With the 20,000 of wages
    // both stay inside the 20 % bracket, which keeps the rate r constant.
    EXPECT_NEAR(result.settledTax, bill, 0.01);
    const auto additional = std::find_if(result.taxEntities.begin(), result.taxEntities.end(), [](const EntityPtr& e) {
      return e->id.starts_with("usa_federal_early_distribution_tax");
    });
    // The additional tax is an entity of its own and must be missing in the round without an early
    // draw. Asserting it also guards the dereference that follows.
    ASSERT_EQ(additional != result.taxEntities.end(), early);
    if (early) {
      EXPECT_NEAR((*additional)->value, 0.1 * bill, 0.01);
    }
  }
}

TEST_F(UsTaxProcessorTest, ASurplusPutIntoThe401kLowersTheTaxItIsSettledWith) {
  // Reports a deferral of 5,000 for Ana, within the pack's limit of 23,500, so all of it lowers
  // her taxable wages. Without it the tax would be 3,000.
  params.cashPolicySettlement = [](RunState&, const DateTime&, const CashPolicyBooking&) {
    return CashPolicySettlementEffects{.contributionUserId = "ana", .contributionAmount = 5000};
  };
  holdCash("checking_cash", 50000);
  record(salary(20000));

  const TaxEventProcessingResult result = settle();

  // The wages less the 5,000 deferral: 10 % of 10,000 and 20 % of 5,000.
  EXPECT_NEAR(result.settledTax, 2000, 0.01);
  // The fixture's cash falls by the tax alone, as the pass reports its contribution without moving
  // any money.
  EXPECT_NEAR(50000 - valueOf("checking_cash"), 2000, 0.01);
}

}  // namespace
}  // namespace kestrova::engine
