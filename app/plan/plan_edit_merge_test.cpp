/*
 * Checks the merge of whole plans by building each side from one base document, changed by small
 * edit functions and then decoded. The table compares the merged plan's text with that of a plan
 * built from the expected edits, or expects a conflict. The later tests look at which object comes
 * back, mine, theirs or a new plan, and at plans whose values the decoder repairs or JSON text
 * cannot carry.
 */
#include "app/plan/plan_edit_merge.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/plan/plan_edit_conflict.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::FinancialPlan;
using engine::FinancialPlanPtr;
using engine::Json;

using Edit = std::function<void(Json&)>;

// Dates stand in the documents as milliseconds since the epoch, taken in UTC.
int64_t millis(int64_t year, int64_t month, int64_t day) {
  return DateTime::utc(year, month, day).millisecondsSinceEpoch();
}

Json flow(const std::string& id, const std::string& type, double annualAmount) {
  return {{"id", id},
          {"name", id},
          {"type", type},
          {"annualAmount", annualAmount},
          {"frequency", "monthly"},
          {"inflationAdjusted", true}};
}

// A plan from 2026 to 2060 with two incomes, three expenses and a list whose entries have no ids.
Json baseDocument() {
  return {{"id", "plan-1"},
          {"name", "Retire at 60"},
          {"startDate", millis(2026, 1, 1)},
          {"endDate", millis(2060, 12, 31)},
          {"incomes", {flow("salary", "salary", 120000.0), flow("rent", "rentalIncome", 18000.0)}},
          {"expenses",
           {flow("living", "livingExpense", 60000.0), flow("travel", "travel", 8000.0),
            flow("gifts", "customExpense", 2000.0)}},
          {"irmaaMagiHistory", {{{"year", 2024}, {"magi", 150000.0}, {"filingStatus", "single"}}}}};
}

// Goes through the decoder, so the plan holds what the decoder makes of the document; its warnings
// are dropped.
FinancialPlanPtr planOf(const Json& document) {
  return std::make_shared<const FinancialPlan>(FinancialPlan::decode(document).plan);
}

// Starts from a fresh base document and applies the edits in the order given, which matters for
// insertions and removals in one list.
FinancialPlanPtr edited(const std::vector<Edit>& edits) {
  Json document = baseDocument();
  for (const Edit& edit : edits) edit(document);
  return planOf(document);
}

// Returns a reference into the list, so an assignment through it changes the document. An unknown
// id throws, so a mistyped id in a case does not pass as an edit that did nothing.
Json& item(Json& list, const std::string& id) {
  for (Json& entry : list) {
    if (entry["id"] == id) return entry;
  }
  throw std::invalid_argument("no item " + id);
}

Edit rename(const std::string& name) {
  // Copies the name into the function, since the edit runs after this call has returned.
  return [=](Json& d) { d["name"] = name; };
}
Edit setEnd(int64_t year) {
  return [=](Json& d) { d["endDate"] = millis(year, 12, 31); };
}
Edit setStart(int64_t year) {
  return [=](Json& d) { d["startDate"] = millis(year, 1, 1); };
}
Edit setAmount(const std::string& list, const std::string& id, double amount) {
  return [=](Json& d) { item(d[list], id)["annualAmount"] = amount; };
}
Edit setName(const std::string& list, const std::string& id, const std::string& name) {
  return [=](Json& d) { item(d[list], id)["name"] = name; };
}
// Ids are unique in the base lists, so at most one item goes; an id that is not there leaves the
// list as it was.
Edit remove(const std::string& list, const std::string& id) {
  return [=](Json& d) {
    Json& items = d[list];
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]["id"] == id) items.erase(i);
    }
  };
}
// Inserts a new expense after `after`, or first when `after` is empty; appends when `after` is "end".
Edit addExpense(const std::string& id, const std::string& after) {
  return [=](Json& d) {
    Json& items = d["expenses"];
    // Stays 0 when no item matches, which is how an empty `after` inserts first. With living at
    // index 0, inserting after it gives index 1, before travel.
    size_t at = 0;
    if (after == "end") at = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]["id"] == after) at = i + 1;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), flow(id, "customExpense", 1200.0));
  };
}
// Puts travel before living and leaves gifts third: a change of order with no change of content.
Edit swapFirstTwoExpenses() {
  return [](Json& d) { std::swap(d["expenses"][0], d["expenses"][1]); };
}
Edit addMagiYear(int64_t year) {
  return [=](Json& d) {
    d["irmaaMagiHistory"].push_back({{"year", year}, {"magi", 160000.0}, {"filingStatus", "single"}});
  };
}

// Each list of edits starts from the same base; merged lists the edits that build the expected
// plan directly, so their order may differ from that of the sides.
struct PlanMergeCase {
  std::string name;
  std::vector<Edit> mine;
  std::vector<Edit> theirs;
  std::optional<std::vector<Edit>> merged;  // none for a conflict
};

TEST(PlanEditMergeTest, MergesTheEditsOfBothSides) {
  // InsertAfterXBesideTheirAppend: mine has living, car, travel, gifts and theirs living, travel,
  // gifts, gym, so the result is living, car, travel, gifts, gym. InsertAfterAnItemTheirsDeleted:
  // mine left living unchanged, so its deletion stands and car, left without an item before it,
  // goes first, ahead of travel. MergeTheDecoderWouldRepair: mine runs from 2058 to 2060 and
  // theirs from 2026 to 2055; merged, the start would be 2058 and the end 2055.
  const PlanMergeCase cases[] = {
      {"OnlyTheirsChanged",
       {},
       {rename("Theirs"), setAmount("incomes", "rent", 20000.0)},
       std::vector{rename("Theirs"), setAmount("incomes", "rent", 20000.0)}},
      {"OnlyMineChanged", {setEnd(2065)}, {}, std::vector{setEnd(2065)}},
      {"DifferentTopLevelKeys", {rename("Mine")}, {setEnd(2065)}, std::vector{rename("Mine"), setEnd(2065)}},
      {"SameScalarSameValue",
       {rename("Both"), setEnd(2065)},
       {rename("Both")},
       std::vector{rename("Both"), setEnd(2065)}},
      {"SameScalarDifferentValues", {rename("Mine")}, {rename("Theirs")}, std::nullopt},
      {"DifferentItemsOfOneList",
       {setAmount("incomes", "salary", 130000.0)},
       {setAmount("incomes", "rent", 20000.0)},
       std::vector{setAmount("incomes", "salary", 130000.0), setAmount("incomes", "rent", 20000.0)}},
      {"DifferentFieldsOfOneItem",
       {setAmount("incomes", "salary", 130000.0)},
       {setName("incomes", "salary", "Pay")},
       std::vector{setAmount("incomes", "salary", 130000.0), setName("incomes", "salary", "Pay")}},
      {"SameFieldOfOneItemDifferently",
       {setAmount("incomes", "salary", 130000.0)},
       {setAmount("incomes", "salary", 125000.0)},
       std::nullopt},
      {"InsertAfterXBesideTheirAppend",
       {addExpense("car", "living")},
       {addExpense("gym", "end")},
       std::vector{addExpense("gym", "end"), addExpense("car", "living")}},
      {"SameItemAddedOnBothSides",
       {addExpense("car", "living"), setAmount("expenses", "gifts", 2500.0)},
       {addExpense("car", "living")},
       std::vector{addExpense("car", "living"), setAmount("expenses", "gifts", 2500.0)}},
      {"InsertAfterAnItemTheirsDeleted",
       {addExpense("car", "living")},
       {remove("expenses", "living"), setAmount("expenses", "gifts", 2500.0)},
       std::vector{remove("expenses", "living"), addExpense("car", ""), setAmount("expenses", "gifts", 2500.0)}},
      {"MineDeletesItemTheirsChanged",
       {remove("expenses", "travel")},
       {setAmount("expenses", "travel", 9000.0)},
       std::nullopt},
      {"MineChangesItemTheirsDeleted",
       {setAmount("expenses", "travel", 9000.0)},
       {remove("expenses", "travel")},
       std::nullopt},
      {"TheirsDeletesItemMineLeft",
       {setAmount("expenses", "living", 65000.0)},
       {remove("expenses", "travel")},
       std::vector{setAmount("expenses", "living", 65000.0), remove("expenses", "travel")}},
      {"MineDeletesItemTheirsLeft",
       {remove("incomes", "rent")},
       {setAmount("incomes", "salary", 125000.0)},
       std::vector{remove("incomes", "rent"), setAmount("incomes", "salary", 125000.0)}},
      {"ReorderAgainstChangedList", {swapFirstTwoExpenses()}, {setAmount("expenses", "gifts", 2500.0)}, std::nullopt},
      {"ReorderAgainstUnchangedList",
       {swapFirstTwoExpenses()},
       {rename("Theirs")},
       std::vector{swapFirstTwoExpenses(), rename("Theirs")}},
      {"EntriesWithoutIdsChangedOnBothSides", {addMagiYear(2025)}, {addMagiYear(2023)}, std::nullopt},
      {"EntriesWithoutIdsChangedOnOneSide",
       {addMagiYear(2025)},
       {rename("Theirs")},
       std::vector{addMagiYear(2025), rename("Theirs")}},
      // Each side alone is a valid plan; together the plan would end before it starts, which the
      // decoder would repair.
      {"MergeTheDecoderWouldRepair", {setStart(2058)}, {setEnd(2055)}, std::nullopt},
  };
  const FinancialPlanPtr base = edited({});
  for (const PlanMergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FinancialPlanPtr mine = edited(c.mine);
    const FinancialPlanPtr theirs = edited(c.theirs);
    if (c.merged) {
      // Comparing the written texts also checks the order of items, not just their values.
      EXPECT_EQ(mergePlanEdits(base, mine, theirs)->toJson().dump(), edited(*c.merged)->toJson().dump());
    } else {
      EXPECT_THROW(mergePlanEdits(base, mine, theirs), PlanEditConflict);
    }
  }
}

// Plans here are compared as shared pointers, by address and not by content, to tell a returned
// side from a new plan with the same content.
class PlanEditMergeIdentityTest : public ::testing::Test {
 protected:
  const FinancialPlanPtr base = edited({});
  const FinancialPlanPtr renamed = edited({rename("Renamed")});
  const FinancialPlanPtr longer = edited({setEnd(2065)});
};

TEST_F(PlanEditMergeIdentityTest, NothingChangedGivesTheSamePlan) {
  EXPECT_EQ(mergePlanEdits(base, base, base), base);
  // Equal in content but distinct objects: the draft is kept.
  const auto copy = std::make_shared<const FinancialPlan>(*base);
  // Both sides match the merged document, and mine is tested first.
  EXPECT_EQ(mergePlanEdits(base, copy, base), copy);
}

TEST_F(PlanEditMergeIdentityTest, TheOnlyChangedSideIsReturnedAsItIs) {
  // The merged document equals that of the changed side: theirs here, mine in the next check.
  EXPECT_EQ(mergePlanEdits(base, base, renamed), renamed);
  EXPECT_EQ(mergePlanEdits(base, renamed, base), renamed);
}

TEST_F(PlanEditMergeIdentityTest, BothSidesChangedTheSameWayGivesMine) {
  // A second object with the same content, so the result shows which side was returned.
  const FinancialPlanPtr alsoRenamed = edited({rename("Renamed")});
  EXPECT_EQ(mergePlanEdits(base, renamed, alsoRenamed), renamed);
}

TEST_F(PlanEditMergeIdentityTest, AMergeOfBothSidesIsANewPlan) {
  const FinancialPlanPtr merged = mergePlanEdits(base, renamed, longer);
  EXPECT_NE(merged, renamed);
  EXPECT_NE(merged, longer);
  EXPECT_EQ(merged->name, "Renamed");
  EXPECT_EQ(merged->endDate, DateTime::utc(2065, 12, 31));
}

// A side that the decoder would repair is merged in its repaired form, never handed back unrepaired.
TEST_F(PlanEditMergeIdentityTest, ASideTheDecoderWouldRepairIsNotReturnedAsItIs) {
  const auto endsAtStart = std::make_shared<const FinancialPlan>(base->copyWith({.endDate = base->startDate}));
  // Mine's normalised end is 2056 against 2060 in base, so it counts as a change and wins. Mine as
  // written still ends at its start and so differs from that form, which is why it is not returned
  // and a new plan is decoded.
  const FinancialPlanPtr merged = mergePlanEdits(base, endsAtStart, base);
  EXPECT_NE(merged, endsAtStart);
  // The thirty-year recovery horizon: the last day of the start year plus 30.
  EXPECT_EQ(merged->endDate, DateTime::utc(2056, 12, 31));
}

TEST(PlanEditMergeTest, SamePlanContentComparesTheNormalisedDocuments) {
  const FinancialPlanPtr base = edited({});
  EXPECT_TRUE(samePlanContent(*base, *base));
  EXPECT_TRUE(samePlanContent(*base, *edited({})));
  EXPECT_FALSE(samePlanContent(*base, *edited({rename("Other")})));
  // The same items in another order are different content.
  EXPECT_FALSE(samePlanContent(*base, *edited({swapFirstTwoExpenses()})));
  // The decoder replaces an end that is not after the start by the thirty-year horizon.
  EXPECT_TRUE(samePlanContent(base->copyWith({.endDate = base->startDate}),
                              base->copyWith({.endDate = DateTime::utc(2056, 12, 31)})));
}

// A number that is not finite reads back as the decoder's repair, so a plan holding one still
// equals its copy and merges with it.
TEST(PlanEditMergeTest, NonFiniteAmountsCompareInTheirRepairedForm) {
  const FinancialPlanPtr base = edited({});
  // JSON has no form for NaN: it is written as null, which the decoder then repairs.
  const auto broken = std::make_shared<engine::Income>(
      base->incomes[0]->copyWith({.annualAmount = std::numeric_limits<double>::quiet_NaN()}));
  const auto withNan = std::make_shared<const FinancialPlan>(
      base->copyWith({.incomes = std::vector<engine::IncomePtr>{broken, base->incomes[1]}}));
  // A separate object, so that the comparison below goes through the documents and not the
  // shortcut for one address.
  const auto copy = std::make_shared<const FinancialPlan>(*withNan);
  EXPECT_TRUE(samePlanContent(*withNan, *copy));
  // Both sides carry the same change, so there is no conflict, and the result is the plan the
  // decoder makes of it.
  EXPECT_EQ(mergePlanEdits(base, withNan, copy)->toJson().dump(),
            FinancialPlan::decode(withNan->toJson()).plan.toJson().dump());
}

// A name that is not UTF-8 cannot be written as JSON text; it compares and merges in the form a
// written plan reads back with, each bad byte replaced by U+FFFD.
TEST(PlanEditMergeTest, TextThatIsNotUtf8MergesInItsWrittenForm) {
  const FinancialPlanPtr base = edited({});
  // The byte E9 alone is no valid UTF-8 sequence; EF BF BD in the next plan is U+FFFD written in
  // UTF-8.
  const auto latin1 = std::make_shared<const FinancialPlan>(base->copyWith({.name = "Caf\xE9"}));
  const auto replaced = std::make_shared<const FinancialPlan>(base->copyWith({.name = "Caf\xEF\xBF\xBD"}));
  EXPECT_TRUE(samePlanContent(*latin1, *replaced));
  // Mine changes the name and theirs the end date, so a new plan is made, with the replaced name
  // from the normalised document.
  const FinancialPlanPtr merged = mergePlanEdits(base, latin1, edited({setEnd(2065)}));
  EXPECT_EQ(merged->name, "Caf\xEF\xBF\xBD");
  EXPECT_EQ(merged->endDate, DateTime::utc(2065, 12, 31));
}

}  // namespace
}  // namespace kestrova::app
