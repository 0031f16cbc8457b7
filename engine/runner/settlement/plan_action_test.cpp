/*
 * Checks the text and stored fields of RecordPeriodIncome, then the text forms and parsers of
 * three enumerations. The expected strings are written out in full, so a renamed type, category or
 * enumerator shows up here. Text forms carry the type's name, while the parsers take the bare
 * enumerator name, so the two are not inverses of each other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/runner/events/roth_catch_up_requirement.h"
#include "engine/runner/settlement/plan_action.h"
#include "engine/runner/settlement/record_period_income.h"
#include "engine/runner/state/preview_derived_slot.h"
#include "engine/tax/plan_action_category.h"

namespace kestrova::engine {
namespace {

TEST(PlanActionTest, RecordPeriodIncomeTextFormNamesTypeIdCategoryAndAmount) {
  // Held through the base pointer, so toString has to reach the record's own typeName by virtual
  // call.
  const PlanActionPtr action = std::make_shared<const RecordPeriodIncome>(
      RecordPeriodIncomeParams{.eventId = "salary-1", .category = PlanActionCategory::income, .amount = 5000.0});
  EXPECT_EQ(action->toString(), "RecordPeriodIncome(eventId: salary-1, category: income, amount: 5000.0)");

  // Three decimals show that the amount is not rounded to cents in the text.
  const RecordPeriodIncome interest(
      {.eventId = "acc1_cash", .category = PlanActionCategory::interestAccrual, .amount = 12.345});
  EXPECT_EQ(interest.toString(), "RecordPeriodIncome(eventId: acc1_cash, category: interestAccrual, amount: 12.345)");
}

TEST(PlanActionTest, RecordPeriodIncomeKeepsItsFieldsAndDetailOrder) {
  Json details = Json::object();
  // The keys go in against alphabetical order, so a Json type that sorted them would fail the dump
  // below.
  details["sourceName"] = "rothConversion";
  details["ownerId"] = "u1";
  details["isNetInvestmentIncome"] = false;
  const RecordPeriodIncome record({.eventId = "ira-1",
                                   .category = PlanActionCategory::income,
                                   .amount = 2500.0,
                                   .details = details,
                                   .entityId = "ira-1",
                                   .name = "Roth IRA Conversion",
                                   .entityType = EntityType::income,
                                   .sourceEntityId = "ira",
                                   .taxTreatment = TaxTreatment::taxable});
  EXPECT_EQ(record.details.dump(), R"({"sourceName":"rothConversion","ownerId":"u1","isNetInvestmentIncome":false})");
  EXPECT_EQ(record.entityId, "ira-1");
  EXPECT_EQ(record.name, "Roth IRA Conversion");
  EXPECT_EQ(record.entityType, EntityType::income);
  EXPECT_EQ(record.sourceEntityId, "ira");
  EXPECT_EQ(record.taxTreatment, TaxTreatment::taxable);

  const RecordPeriodIncome expense({.eventId = "rent", .category = PlanActionCategory::expense, .amount = 1.0});
  // Details left out are an empty object, not null, and the source entity stays unset rather than
  // becoming an empty string.
  EXPECT_TRUE(expense.details.is_object());
  EXPECT_TRUE(expense.details.empty());
  EXPECT_FALSE(expense.sourceEntityId.has_value());
}

TEST(PlanActionTest, EnumerationTextFormsCarryTheirTypeName) {
  EXPECT_EQ(textForm(PlanActionCategory::dividendPayout), "PlanActionCategory.dividendPayout");
  EXPECT_EQ(textForm(PlanActionCategory::stockGrowth), "PlanActionCategory.stockGrowth");
  EXPECT_EQ(textForm(RothCatchUpRequirement::required), "RothCatchUpRequirement.required");
  EXPECT_EQ(textForm(RothCatchUpRequirement::unknown), "RothCatchUpRequirement.unknown");
  // This type's text form starts with an underscore, unlike the other two.
  EXPECT_EQ(textForm(PreviewDerivedSlot::bondPriceChange), "_PreviewDerivedSlot.bondPriceChange");
  EXPECT_EQ(textForm(PreviewDerivedSlot::cashInterest), "_PreviewDerivedSlot.cashInterest");
}

TEST(PlanActionTest, EnumerationNamesReadBackExactly) {
  EXPECT_EQ(parsePlanActionCategory("interestAccrual"), PlanActionCategory::interestAccrual);
  // The match is case-sensitive, and an unknown name gives nullopt.
  EXPECT_EQ(parsePlanActionCategory("Income"), std::nullopt);
  EXPECT_EQ(parseRothCatchUpRequirement("unknown"), RothCatchUpRequirement::unknown);
  EXPECT_EQ(parsePreviewDerivedSlot("stockDividend"), PreviewDerivedSlot::stockDividend);
  // A text form with its type prefix is refused.
  EXPECT_EQ(parsePreviewDerivedSlot("_PreviewDerivedSlot.stockDividend"), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
