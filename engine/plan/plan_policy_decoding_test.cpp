/*
 * Runs JSON plan text through the policy decoding and checks the typed policies together with the
 * exact list of warnings. Cases mostly go through decode, which gives each document its own
 * context and returns the warnings as path and message pairs, so their number and order count in
 * every comparison. One case calls the repair step and the strict reads directly, to show that
 * repairs leave the input alone and that unrepaired input throws. The last case goes the other
 * way: it builds policies, writes them as JSON and expects the decode to give the same JSON back
 * in silence.
 */
#include "engine/plan/plan_policy_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine::plandecode {
namespace {

using Warnings = std::vector<std::pair<std::string, std::string>>;

struct Decoded {
  PlanPolicies policies;
  Warnings warnings;
};

// Every call starts a new context, so a test that decodes several documents in a row sees only the
// warnings of the latest one. The warnings are copied out as strings because the context ends with
// this function.
Decoded decode(const Json& document) {
  PlanDecodeContext context;
  PlanPolicies policies = decodePlanPolicies(document, context);
  Warnings warnings;
  for (const auto& warning : context.warnings()) warnings.emplace_back(warning.path, warning.message);
  return {std::move(policies), std::move(warnings)};
}

// A string literal picks this overload, since turning an array into a pointer ranks above a
// conversion to Json. The text is therefore parsed as a document and not wrapped as a JSON string.
Decoded decode(const char* text) {
  return decode(Json::parse(text));
}

// The string constructor that takes a view is explicit, so a message could not stand directly in a
// braced Warnings list.
std::string str(std::string_view text) {
  return std::string(text);
}

// The order expected when the given value is not a list at all. It contains cash, although the key
// it belongs to is called "nonCashSellOrder".
const std::vector<EntityType> defaultSellOrder{EntityType::cash, EntityType::stock, EntityType::bond};

TEST(PlanPolicyDecodingTest, MissingPoliciesGiveTheDefaultsSilently) {
  const Decoded decoded = decode("{}");
  EXPECT_TRUE(decoded.warnings.empty());
  // Policies are compared through their JSON, so a difference shows only in what toJson writes.
  EXPECT_EQ(decoded.policies.expensePolicy.toJson(), ExpenseWithdrawalPolicy{}.toJson());
  EXPECT_EQ(decoded.policies.incomePolicy.toJson(), IncomeDepositPolicy{}.toJson());
  EXPECT_FALSE(decoded.policies.rmdWithdrawalRule);
}

TEST(PlanPolicyDecodingTest, OlderTaxPolicyAloneGivesThePlainFieldsOnly) {
  const Decoded decoded = decode(R"({"taxPolicy": {"preferredCashEntityIds": ["c1"], "nonCashSellOrder": ["bond"],
      "withdrawStrategy": {"type": "byAccountOrder", "orderedIds": [""]}}})");
  // The strategy is repaired like any rule's, but the older form never reads one.
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.taxPolicy.orderedIds", str(decodemsg::invalidListEntry)}}));
  // The two lists come from the document. The flags and the mode are not in it, so the values
  // checked here are the defaults that the older form leaves in place.
  const ExpenseWithdrawalPolicy& policy = decoded.policies.expensePolicy;
  EXPECT_EQ(policy.preferredCashEntityIds, std::vector<std::string>{"c1"});
  EXPECT_EQ(policy.nonCashSellOrder, std::vector<EntityType>{EntityType::bond});
  EXPECT_TRUE(policy.allowUseAllCashProportionally);
  EXPECT_TRUE(policy.allowSellNonCashIfInsufficient);
  EXPECT_EQ(policy.earlyRetirementWithdrawalMode, EarlyRetirementWithdrawalMode::blocked);
  EXPECT_FALSE(policy.withdrawStrategy);
}

TEST(PlanPolicyDecodingTest, ExpensePolicyThatIsNotAnObjectFallsBackToTheOlderForm) {
  // The number 3 costs a warning but does not end the search for a policy. The flag read back is
  // false, which can only come from "taxPolicy", as the default is true.
  const Decoded decoded = decode(R"({"expensePolicy": 3, "taxPolicy": {"allowUseAllCashProportionally": false}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.expensePolicy", str(decodemsg::defaultExpensePolicy)}}));
  EXPECT_FALSE(decoded.policies.expensePolicy.allowUseAllCashProportionally);
}

// A known mode name wins over the flag, in whichever order the two keys stand. Without a usable
// name, a true flag gives penaltyFree and a missing flag gives blocked.
TEST(PlanPolicyDecodingTest, EarlyRetirementModeFromTheNameOrTheFlag) {
  struct Case {
    const char* policy;
    EarlyRetirementWithdrawalMode mode;
    bool warnsUnknownMode;
  };
  // The two "PenaltyFree" cases belong together. Names match by exact case, so this one is
  // unknown: with the flag set the result is penaltyFree, without it blocked. That shows the first
  // result comes from the flag and not from a lenient match of the name.
  const Case cases[] = {
      {R"({})", EarlyRetirementWithdrawalMode::blocked, false},
      {R"({"allowEarlyRetirementWithdrawals": true})", EarlyRetirementWithdrawalMode::penaltyFree, false},
      {R"({"allowEarlyRetirementWithdrawals": true, "earlyRetirementWithdrawalMode": "preTaxWithPenalty"})",
       EarlyRetirementWithdrawalMode::preTaxWithPenalty, false},
      {R"({"earlyRetirementWithdrawalMode": "blocked", "allowEarlyRetirementWithdrawals": true})",
       EarlyRetirementWithdrawalMode::blocked, false},
      {R"({"allowEarlyRetirementWithdrawals": true, "earlyRetirementWithdrawalMode": "PenaltyFree"})",
       EarlyRetirementWithdrawalMode::penaltyFree, true},
      {R"({"earlyRetirementWithdrawalMode": "PenaltyFree"})", EarlyRetirementWithdrawalMode::blocked, true},
      {R"({"earlyRetirementWithdrawalMode": 2})", EarlyRetirementWithdrawalMode::blocked, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    const Decoded decoded = decode(Json{{"expensePolicy", Json::parse(c.policy)}});
    EXPECT_EQ(decoded.policies.expensePolicy.earlyRetirementWithdrawalMode, c.mode);
    const Warnings expected =
        c.warnsUnknownMode
            ? Warnings{{"plan.expensePolicy.earlyRetirementWithdrawalMode", str(decodemsg::unknownEarlyRetirementMode)}}
            : Warnings{};
    EXPECT_EQ(decoded.warnings, expected);
  }
}

TEST(PlanPolicyDecodingTest, AccountMinimumsKeepFiniteNumbersOnly) {
  // The text for c2 and the null for c4 are dropped with a warning each, while -20.5 is kept: a
  // minimum has to be a number but may be negative. The total stands last in the text yet is
  // warned about first, so the order of the warnings is that of the repairs.
  Decoded decoded = decode(
      R"({"expensePolicy": {"minimumCashByAccountId": {"c1": 500, "c2": "x", "c3": -20.5, "c4": null},
          "minimumTotalCash": "lots"}})");
  EXPECT_EQ(decoded.warnings,
            (Warnings{{"plan.expensePolicy.minimumTotalCash", str(decodemsg::invalidOptionalNumber)},
                      {"plan.expensePolicy.minimumCashByAccountId.c2", str(decodemsg::invalidAccountMinimum)},
                      {"plan.expensePolicy.minimumCashByAccountId.c4", str(decodemsg::invalidAccountMinimum)}}));
  const auto& minimums = decoded.policies.expensePolicy.minimumCashByAccountId;
  EXPECT_EQ(minimums.keys(), (std::vector<std::string>{"c1", "c3"}));
  EXPECT_EQ(minimums.at("c1"), 500.0);
  EXPECT_EQ(minimums.at("c3"), -20.5);
  // An unusable total becomes unset and not 0, which would be a real minimum.
  EXPECT_FALSE(decoded.policies.expensePolicy.minimumTotalCash);

  // An array cannot name accounts, so the whole collection is refused with a single warning
  // instead of one for each element. The total beside it is still read.
  decoded = decode(R"({"expensePolicy": {"minimumCashByAccountId": [500], "minimumTotalCash": 250}})");
  EXPECT_EQ(decoded.warnings,
            (Warnings{{"plan.expensePolicy.minimumCashByAccountId", str(decodemsg::invalidAccountMinimumCollection)}}));
  EXPECT_TRUE(decoded.policies.expensePolicy.minimumCashByAccountId.empty());
  EXPECT_EQ(decoded.policies.expensePolicy.minimumTotalCash, 250.0);
}

TEST(PlanPolicyDecodingTest, SellOrderDropsUnknownEntriesOrFallsBackToTheDefault) {
  // Each unknown entry gives its own warning, but the path stops at the list and has no index.
  // "gold" and 3 therefore produce two equal pairs, and both must be expected.
  Decoded decoded = decode(R"({"expensePolicy": {"default": {"nonCashSellOrder": ["stock", "gold", 3]}}})");
  const std::string path = "plan.expensePolicy.default.nonCashSellOrder";
  EXPECT_EQ(decoded.warnings,
            (Warnings{{path, str(decodemsg::unknownSellOrderEntry)}, {path, str(decodemsg::unknownSellOrderEntry)}}));
  EXPECT_EQ(decoded.policies.expensePolicy.nonCashSellOrder, std::vector<EntityType>{EntityType::stock});

  // A single text is not taken as a list of one: "stock" here gives the full default order, not an
  // order with stock alone.
  decoded = decode(R"({"expensePolicy": {"default": {"nonCashSellOrder": "stock"}}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{path, str(decodemsg::defaultSellOrder)}}));
  EXPECT_EQ(decoded.policies.expensePolicy.nonCashSellOrder, defaultSellOrder);

  // An empty order stays empty.
  decoded = decode(R"({"expensePolicy": {"default": {"nonCashSellOrder": []}}})");
  EXPECT_TRUE(decoded.warnings.empty());
  EXPECT_TRUE(decoded.policies.expensePolicy.nonCashSellOrder.empty());
}

TEST(PlanPolicyDecodingTest, RuleFieldsOfTheWrongKindAreRepaired) {
  // Surrounding spaces are trimmed without a warning, so "  c1 " is kept as "c1", while the empty
  // text and the number 4 are dropped with one warning each. The text "no" is not read as false;
  // the flag returns to its default, true.
  const Decoded decoded = decode(R"({"expensePolicy": {"default": {"preferredCashEntityIds": ["  c1 ", "", 4],
      "allowUseAllCashProportionally": "no", "allowSellNonCashIfInsufficient": false}}})");
  const std::string path = "plan.expensePolicy.default";
  EXPECT_EQ(decoded.warnings,
            (Warnings{{path + ".preferredCashEntityIds", str(decodemsg::invalidListEntry)},
                      {path + ".preferredCashEntityIds", str(decodemsg::invalidListEntry)},
                      {path + ".allowUseAllCashProportionally", str(decodemsg::defaultBooleanValue)}}));
  const ExpenseWithdrawalPolicy& policy = decoded.policies.expensePolicy;
  EXPECT_EQ(policy.preferredCashEntityIds, std::vector<std::string>{"c1"});
  EXPECT_TRUE(policy.allowUseAllCashProportionally);
  EXPECT_FALSE(policy.allowSellNonCashIfInsufficient);
}

TEST(PlanPolicyDecodingTest, StrategyRepairsAndReads) {
  // Used for warnings about the strategy as a whole. Warnings about its "orderedIds" carry the
  // path of the enclosing rule instead, without "withdrawStrategy" in it.
  const std::string strategyPath = "plan.expensePolicy.default.withdrawStrategy";
  struct Case {
    const char* strategy;
    std::optional<Json> read;  // the strategy read back, none when it is dropped
    Warnings warnings;
  };
  // The two kinds of strategy differ in how they treat a bad list. A bucket list is mended in
  // silence: "gold" is dropped, and a missing or non-array list gives the default buckets. An
  // account list warns: in ["a", " b ", null] the second id is trimmed and the null dropped with a
  // warning. For both, an empty or emptied list keeps the strategy, but a type that is missing or
  // differs in case loses it.
  const Case cases[] = {
      {R"({"type": "byTaxBucket", "bucketOrder": ["taxFree", "gold"]})",
       Json::parse(R"({"type": "byTaxBucket", "bucketOrder": ["taxFree"]})"),
       {}},
      {R"({"type": "byTaxBucket"})", ByTaxBucketWithdrawStrategy{}.toJson(), {}},
      {R"({"type": "byTaxBucket", "bucketOrder": "cash"})", ByTaxBucketWithdrawStrategy{}.toJson(), {}},
      {R"({"type": "byTaxBucket", "bucketOrder": []})",
       Json::parse(R"({"type": "byTaxBucket", "bucketOrder": []})"),
       {}},
      {R"({"type": "byAccountOrder", "orderedIds": ["a", " b ", null]})",
       Json::parse(R"({"type": "byAccountOrder", "orderedIds": ["a", "b"]})"),
       {{"plan.expensePolicy.default.orderedIds", str(decodemsg::invalidListEntry)}}},
      {R"({"type": "byAccountOrder", "orderedIds": {}})",
       ByAccountOrderWithdrawStrategy{}.toJson(),
       {{"plan.expensePolicy.default.orderedIds", str(decodemsg::emptyList)}}},
      {R"({"type": "ByTaxBucket"})", std::nullopt, {{strategyPath, str(decodemsg::unknownStrategy)}}},
      {R"({"bucketOrder": ["cash"]})", std::nullopt, {{strategyPath, str(decodemsg::unknownStrategy)}}},
      {R"("byTaxBucket")", std::nullopt, {{strategyPath, str(decodemsg::invalidStrategy)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strategy);
    const Json document{{"expensePolicy", {{"default", {{"withdrawStrategy", Json::parse(c.strategy)}}}}}};
    const Decoded decoded = decode(document);
    EXPECT_EQ(decoded.warnings, c.warnings);
    const auto& strategy = decoded.policies.expensePolicy.withdrawStrategy;
    // The comparison below dereferences both optionals, so their presence must agree first. A
    // failure here leaves the whole test, and the cases after it do not run.
    ASSERT_EQ(strategy.has_value(), c.read.has_value());
    if (strategy) {
      EXPECT_EQ(toJson(*strategy), *c.read);
    }
  }
}

TEST(PlanPolicyDecodingTest, PerExpenseKeysNamingNoTypeShareTheCustomType) {
  // "groceries" and "pets" name no expense type, so both stand for customExpense. The first one
  // takes the type and the second is refused as a duplicate, which is why the rule read back
  // prefers "g" and not "p".
  const Decoded decoded = decode(R"({"expensePolicy": {"perExpenseRules": {
      "rent": {"preferredCashEntityIds": ["r"]},
      "groceries": {"preferredCashEntityIds": ["g"]},
      "pets": {"preferredCashEntityIds": ["p"]}}}})");
  EXPECT_EQ(decoded.warnings,
            (Warnings{{"plan.expensePolicy.perExpenseRules.pets", str(decodemsg::duplicatePolicyEntry)}}));
  const auto& rules = decoded.policies.expensePolicy.perExpenseRules;
  EXPECT_EQ(rules.keys(), (std::vector<ExpenseType>{ExpenseType::rent, ExpenseType::customExpense}));
  EXPECT_EQ(rules.at(ExpenseType::rent).preferredCashEntityIds, std::vector<std::string>{"r"});
  EXPECT_EQ(rules.at(ExpenseType::customExpense).preferredCashEntityIds, std::vector<std::string>{"g"});
  // A type without an entry gets the plan's own values and does not borrow the custom rule: the
  // list for debt is empty, not "g".
  EXPECT_EQ(decoded.policies.expensePolicy.ruleFor(ExpenseType::debt).preferredCashEntityIds,
            std::vector<std::string>{});
}

TEST(PlanPolicyDecodingTest, RefusedRuleStillTakesItsType) {
  const std::string path = "plan.expensePolicy.perExpenseRules";
  // Four outcomes in one collection: 5 is refused with a warning, null is left out in silence,
  // "fun" becomes the custom rule, and the empty object for charity is a valid rule made of
  // defaults.
  Decoded decoded = decode(R"({"expensePolicy": {"perExpenseRules": {
      "travel": 5, "fun": {"allowSellNonCashIfInsufficient": false}, "debt": null, "charity": {}}}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{path + ".travel", str(decodemsg::invalidWithdrawalRule)}}));
  const auto& rules = decoded.policies.expensePolicy.perExpenseRules;
  EXPECT_EQ(rules.keys(), (std::vector<ExpenseType>{ExpenseType::customExpense, ExpenseType::charity}));
  EXPECT_FALSE(rules.at(ExpenseType::customExpense).allowSellNonCashIfInsufficient);

  // The refused first entry of the custom type keeps later ones out.
  decoded = decode(R"({"expensePolicy": {"perExpenseRules": {"gifts": [], "customExpense": {}}}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{path + ".gifts", str(decodemsg::invalidWithdrawalRule)},
                                        {path + ".customExpense", str(decodemsg::duplicatePolicyEntry)}}));
  EXPECT_TRUE(decoded.policies.expensePolicy.perExpenseRules.empty());

  // Both parts are unusable, each with its own warning, and the default rule is repaired before
  // the collection even though it comes later in the text. What remains equals a default policy.
  decoded = decode(R"({"expensePolicy": {"perExpenseRules": [], "default": "x"}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.expensePolicy.default", str(decodemsg::invalidWithdrawalRule)},
                                        {path, str(decodemsg::invalidPolicyCollection)}}));
  EXPECT_EQ(decoded.policies.expensePolicy.toJson(), ExpenseWithdrawalPolicy{}.toJson());
}

TEST(PlanPolicyDecodingTest, IncomePolicyRepairsAndReads) {
  Decoded decoded = decode(R"({"incomePolicy": []})");
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.incomePolicy", str(decodemsg::defaultIncomePolicy)}}));
  EXPECT_EQ(decoded.policies.incomePolicy.toJson(), IncomeDepositPolicy{}.toJson());

  // The number 1 does not count as true, so the split flag goes back to false. The text "c9" is
  // not taken as a list of one id either: the salary rule stays, with an empty list. The entry
  // "Pension" is refused as a duplicate and leaves the rule read from "pension" untouched.
  decoded = decode(R"({"incomePolicy": {"default": {"preferredCashEntityIds": ["c1"], "allowSplitProportionally": 1},
      "perIncomeRules": {"pension": {"allowSplitProportionally": true}, "gift": 7, "Pension": {},
                         "salary": {"preferredCashEntityIds": "c9"}}}})");
  const std::string path = "plan.incomePolicy";
  EXPECT_EQ(decoded.warnings,
            (Warnings{{path + ".default.allowSplitProportionally", str(decodemsg::defaultBooleanValue)},
                      {path + ".perIncomeRules.gift", str(decodemsg::invalidDepositRule)},
                      {path + ".perIncomeRules.Pension", str(decodemsg::duplicatePolicyEntry)},
                      {path + ".perIncomeRules.salary.preferredCashEntityIds", str(decodemsg::emptyList)}}));
  const IncomeDepositPolicy& policy = decoded.policies.incomePolicy;
  EXPECT_EQ(policy.preferredCashEntityIds, std::vector<std::string>{"c1"});
  EXPECT_FALSE(policy.allowSplitProportionally);
  EXPECT_EQ(policy.perIncomeRules.keys(), (std::vector<IncomeType>{IncomeType::pension, IncomeType::salary}));
  EXPECT_TRUE(policy.ruleFor(IncomeType::pension).allowSplitProportionally);
  EXPECT_TRUE(policy.ruleFor(IncomeType::salary).preferredCashEntityIds.empty());

  // The policy itself is an object here, so the warnings name its two parts and not
  // "plan.incomePolicy" as in the first case.
  decoded = decode(R"({"incomePolicy": {"default": 5, "perIncomeRules": "x"}})");
  EXPECT_EQ(decoded.warnings, (Warnings{{path + ".default", str(decodemsg::invalidDepositRule)},
                                        {path + ".perIncomeRules", str(decodemsg::invalidPolicyCollection)}}));
}

TEST(PlanPolicyDecodingTest, MinimumDistributionRule) {
  Decoded decoded = decode(R"({"rmdWithdrawalRule": "x"})");
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.rmdWithdrawalRule", str(decodemsg::invalidWithdrawalRule)}}));
  EXPECT_FALSE(decoded.policies.rmdWithdrawalRule);

  // An empty object is a rule made of defaults and not the same as no rule, so the optional must
  // hold a value.
  decoded = decode(R"({"rmdWithdrawalRule": {}})");
  EXPECT_TRUE(decoded.warnings.empty());
  ASSERT_TRUE(decoded.policies.rmdWithdrawalRule);
  EXPECT_EQ(decoded.policies.rmdWithdrawalRule->toJson(), WithdrawalRule{}.toJson());
}

TEST(PlanPolicyDecodingTest, WarningsFollowTheSectionOrderWhateverTheKeyOrder) {
  // The keys stand in the reverse of the order expected below. The first three warnings come from
  // the repairs of the top-level object, and the minimum distribution rule follows because it is
  // repaired and read on its own.
  const Decoded decoded = decode(R"({"rmdWithdrawalRule": 1, "incomePolicy": 1, "taxPolicy": 1, "expensePolicy": 1})");
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.expensePolicy", str(decodemsg::defaultExpensePolicy)},
                                        {"plan.taxPolicy", str(decodemsg::invalidWithdrawalRule)},
                                        {"plan.incomePolicy", str(decodemsg::defaultIncomePolicy)},
                                        {"plan.rmdWithdrawalRule", str(decodemsg::invalidWithdrawalRule)}}));
}

TEST(PlanPolicyDecodingTest, RepairsWorkOnACopyAndStrictReadsThrow) {
  const Json document = Json::parse(
      R"({"expensePolicy": {"default": {"allowUseAllCashProportionally": "yes"}}, "incomePolicy": {"default": 4}})");
  // A separate copy, so that a repair writing into its input would show in the comparison below.
  const Json original = document;
  PlanDecodeContext context;
  const Json repaired = sanitizePolicies(document, context);
  EXPECT_EQ(document, original);
  // The repair removes a bad value and does not write the default in its place: the flag "yes" is
  // gone, and the strict read supplies true later. The collection of rules is added empty when it
  // was absent.
  EXPECT_EQ(repaired["expensePolicy"], Json::parse(R"({"default": {}, "perExpenseRules": {}})"));
  // The number 4 cannot be a rule, so here the "default" key goes entirely.
  EXPECT_EQ(repaired["incomePolicy"], Json::parse(R"({"perIncomeRules": {}})"));

  // The two errors differ with the fault: text where a boolean belongs is a TypeError, a number
  // where a rule object belongs is a FormatError. The same reads accept the repaired copy.
  EXPECT_THROW(parseExpensePolicy(document), TypeError);
  EXPECT_THROW(parseIncomePolicy(document), FormatError);
  EXPECT_NO_THROW(parseExpensePolicy(repaired));
  EXPECT_NO_THROW(parseIncomePolicy(repaired));
}

TEST(PlanPolicyDecodingTest, WrittenPoliciesDecodeToThemselvesWithoutWarnings) {
  ExpenseWithdrawalPolicy expense;
  // Fields not named here keep their member defaults. The empty sell order is deliberate input: it
  // has to come back empty and not as the default order.
  expense.perExpenseRules.insertOrAssign(
      ExpenseType::healthCare, WithdrawalRule{.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"hsa", "ira"}},
                                              .preferredCashEntityIds = {"c2"},
                                              .allowUseAllCashProportionally = false,
                                              .nonCashSellOrder = {}});
  // A rule made only of defaults must survive as an entry, because its presence alone keeps rent
  // from using the plan's own values.
  expense.perExpenseRules.insertOrAssign(ExpenseType::rent, WithdrawalRule{});
  // The plan-wide values set from here on differ from the defaults, so one lost in writing or
  // reading would come back as a default and break the comparison.
  expense.minimumCashByAccountId.insertOrAssign("c1", 1500.0);
  expense.minimumTotalCash = 3000.0;
  expense.withdrawStrategy =
      ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::cash}};
  expense.preferredCashEntityIds = {"c1", "c3"};
  expense.allowSellNonCashIfInsufficient = false;
  expense.nonCashSellOrder = {EntityType::bond, EntityType::stock};

  IncomeDepositPolicy income;
  income.preferredCashEntityIds = {"c1"};
  income.perIncomeRules.insertOrAssign(IncomeType::rentalIncome, DepositRule{{"c4"}, true});

  const WithdrawalRule rmdRule{.withdrawStrategy = ByTaxBucketWithdrawStrategy{}, .preferredCashEntityIds = {"c5"}};

  // Each mode has to come back from its written form. The yes-or-no flag alone could not tell
  // three modes apart.
  for (const auto mode : {EarlyRetirementWithdrawalMode::blocked, EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                          EarlyRetirementWithdrawalMode::penaltyFree}) {
    SCOPED_TRACE(textForm(mode));
    const ExpenseWithdrawalPolicy written = expense.copyWithEarlyRetirementWithdrawalMode(mode);
    // Both forms of the policy stand in one document. The newer one is the one read, but the older
    // one still passes through the repairs and must not warn.
    const Json document{{"taxPolicy", written.toTaxPolicyJson()},
                        {"expensePolicy", written.toJson()},
                        {"rmdWithdrawalRule", rmdRule.toJson()},
                        {"incomePolicy", income.toJson()}};
    const Decoded decoded = decode(document);
    EXPECT_TRUE(decoded.warnings.empty());
    EXPECT_EQ(decoded.policies.expensePolicy.earlyRetirementWithdrawalMode, mode);
    EXPECT_EQ(decoded.policies.expensePolicy.toJson(), document["expensePolicy"]);
    // The decoded policy came from "expensePolicy", yet it must write the same older form, so the
    // two forms of one policy stay in step.
    EXPECT_EQ(decoded.policies.expensePolicy.toTaxPolicyJson(), document["taxPolicy"]);
    ASSERT_TRUE(decoded.policies.rmdWithdrawalRule);
    EXPECT_EQ(decoded.policies.rmdWithdrawalRule->toJson(), document["rmdWithdrawalRule"]);
    EXPECT_EQ(decoded.policies.incomePolicy.toJson(), document["incomePolicy"]);
  }
}

}  // namespace
}  // namespace kestrova::engine::plandecode
