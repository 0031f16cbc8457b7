/*
 * Pins how an income class schedule is read, which error wins when several apply, and what is
 * written back. The tests start from one valid schedule, change a copy of it and compare the whole
 * error message. Cases with two mistakes at once fix the order of the checks, so moving a check in
 * the reader can break them even if each check still works.
 */
#include "engine/tax/rules/tax_income_class.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Builds a fresh valid schedule on each call, so a test can alter its copy freely. Key order and
// number format are already canonical, which lets the round-trip test compare against this same
// text. The first class leaves out `reporting` and the second sets it, so both paths are covered.
Json schedule() {
  return Json::parse(R"({
    "base_rate": 0.05,
    "residual": {"taxable_detail": "ordinary_taxable", "tax_detail": "ordinary_tax"},
    "classes": [
      {"name": "Interest and dividends",
       "amount": {"expression": {"add": [{"tax_component": "taxable_interest"}, {"tax_component": "dividends_total"}]}},
       "liability_method": {"type": "flat_rate", "rate": 0.05},
       "taxable_detail": "interest_taxable", "tax_detail": "interest_tax"},
      {"name": "Long-term gains",
       "amount": {"expression": {"tax_component": "long_term_capital_gains"}},
       "liability_method": {"type": "progressive_brackets",
                            "brackets": [{"up_to": 10000.0, "rate": 0.02}, {"rate": 0.04, "indexed": false}]},
       "taxable_detail": "gains_taxable", "tax_detail": "gains_tax", "reporting": "preferential"}
    ]})");
}

// Requires a `FormatError` whose message matches in full; part of the text is not enough.
void expectScheduleFailure(const Json& object, const std::string& message) {
  EXPECT_THAT([&] { TaxIncomeClassSchedule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(message)));
}

TEST(TaxIncomeClassTest, ScheduleReadsEveryClassAndWritesTheCanonicalForm) {
  const TaxIncomeClassSchedule read = TaxIncomeClassSchedule::fromJson(schedule());
  EXPECT_EQ(read.baseRate, 0.05);
  EXPECT_EQ(read.residualTaxableDetail, "ordinary_taxable");
  EXPECT_EQ(read.residualTaxDetail, "ordinary_tax");
  // Stops the test here on a wrong count, since the next lines index into the list.
  ASSERT_EQ(read.classes.size(), 2u);
  EXPECT_EQ(read.classes[0].reporting, TaxIncomeClassReporting::separate);
  EXPECT_EQ(read.classes[1].reporting, TaxIncomeClassReporting::preferential);
  EXPECT_EQ(read.classes[1].liabilityMethod.kind, TaxLiabilityMethodKind::progressiveBrackets);
  EXPECT_EQ(read.toJson().dump(), schedule().dump());
}

TEST(TaxIncomeClassTest, ScheduleChecksResidualFirstThenRateDetailsAndClasses) {
  // Each row replaces or removes one top-level key of the valid schedule. The rate gives the same
  // message whether it is out of range, text or missing.
  const struct {
    const char* key;
    const char* value;  // nullptr removes the key
    const char* message;
  } cases[] = {
      {"base_rate", "1.01", "income_classes.base_rate must be between 0 and 1"},
      {"base_rate", "-0.01", "income_classes.base_rate must be between 0 and 1"},
      {"base_rate", "\"0.05\"", "income_classes.base_rate must be between 0 and 1"},
      {"base_rate", nullptr, "income_classes.base_rate must be between 0 and 1"},
      {"residual", "[]", "Expected map for income_classes.residual but got list"},
      {"residual", R"({"taxable_detail": "", "tax_detail": "t"})",
       "income_classes.residual.taxable_detail must be a non-empty string"},
      {"residual", R"({"taxable_detail": "a"})", "income_classes.residual.tax_detail must be a non-empty string"},
      {"classes", "[]", "income_classes.classes must be a non-empty list"},
      {"classes", "{}", "income_classes.classes must be a non-empty list"},
      {"classes", "[7]", "Expected map for income_classes.classes[0] but got int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + std::string(" ") + (c.value == nullptr ? "removed" : c.value));
    Json object = schedule();
    if (c.value == nullptr) {
      object.erase(c.key);
    } else {
      // The value is JSON text, so "\"0.05\"" puts in a string and "[]" an empty list.
      object[c.key] = Json::parse(c.value);
    }
    expectScheduleFailure(object, c.message);
  }

  // A missing residual is reported even when the rate is bad as well.
  Json noResidual = schedule();
  noResidual.erase("residual");
  // Outside 0 to 1, so a reader that checked the rate first would give the rate message here.
  noResidual["base_rate"] = 2;
  expectScheduleFailure(noResidual, "Expected map for income_classes.residual but got null");

  // The second class's path carries its index.
  Json badSecond = schedule();
  badSecond["classes"][1].erase("name");
  expectScheduleFailure(badSecond, "income_classes.classes[1].name must be a non-empty string");
}

TEST(TaxIncomeClassTest, DetailKeysMustBeUniqueExceptTheResidualPair) {
  // Each row changes one detail key of one class so that it equals a key already in use. The
  // message is the same for all of them and does not name the key.
  const struct {
    int classIndex;
    const char* key;
    const char* value;
  } clashes[] = {
      {1, "tax_detail", "interest_tax"},      // two classes share a tax detail
      {0, "taxable_detail", "ordinary_tax"},  // a class reuses the residual's tax detail
      {1, "taxable_detail", "interest_taxable"},
      {0, "tax_detail", "interest_taxable"},  // a class's own two keys
  };
  for (const auto& clash : clashes) {
    SCOPED_TRACE(clash.value);
    Json object = schedule();
    object["classes"][clash.classIndex][clash.key] = clash.value;
    expectScheduleFailure(object, "income_classes report detail keys must be unique");
  }

  // The residual may use one key for both of its entries; the classes still have keys of their own
  // here.
  Json samePair = schedule();
  samePair["residual"] = Json::parse(R"({"taxable_detail": "ordinary", "tax_detail": "ordinary"})");
  EXPECT_EQ(TaxIncomeClassSchedule::fromJson(samePair).residualTaxDetail, "ordinary");
}

TEST(TaxIncomeClassTest, ClassChecksItsKeysInOrderUnderItsPath) {
  // The second class serves as the base because it has all the keys, `reporting` included.
  const Json valid = schedule()["classes"][1];
  // Most rows break two keys, and the message shows which is checked first. With `amount` removed
  // and `reporting` set to 3, the missing amount wins; with `amount` as an empty object, the
  // reporting type wins, because the amount is parsed only after that check.
  const struct {
    const char* json;  // merged over the valid class; null removes a key
    const char* message;
  } cases[] = {
      {R"({"name": "", "tax_detail": null})", "income_classes.classes[1].name must be a non-empty string"},
      {R"({"taxable_detail": 5, "tax_detail": null})",
       "income_classes.classes[1].taxable_detail must be a non-empty string"},
      {R"({"tax_detail": null, "amount": null})", "income_classes.classes[1].tax_detail must be a non-empty string"},
      {R"({"amount": null, "reporting": 3})", "income_classes.classes[1] requires amount"},
      {R"({"reporting": 3, "amount": {}})", "income_classes.classes[1].reporting must be a string"},
      {R"({"amount": {}, "liability_method": null})",
       "Unsupported tax value rule for income_classes.classes[1].amount"},
      {R"({"liability_method": null, "reporting": "bogus"})",
       "Expected map for income_classes.classes[1].liability_method but got null"},
      {R"({"reporting": "Preferential"})", "Unsupported income class reporting \"Preferential\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Json object = valid;
    const Json patch = Json::parse(c.json);
    // Null in the patch means removal, so a key that is really null cannot be tested through this
    // table.
    for (const auto& [key, value] : patch.items()) {
      if (value.is_null()) {
        object.erase(key);
      } else {
        object[key] = value;
      }
    }
    EXPECT_THAT([&] { TaxIncomeClassRule::fromJson(object, "income_classes.classes[1]"); },
                ThrowsMessage<FormatError>(StrEq(c.message)));
  }

  // An explicit null, set directly: it reads as the default, and writing the class drops the key.
  Json nullReporting = valid;
  nullReporting["reporting"] = nullptr;
  const TaxIncomeClassRule rule = TaxIncomeClassRule::fromJson(nullReporting, "income_classes.classes[1]");
  EXPECT_EQ(rule.reporting, TaxIncomeClassReporting::separate);
  EXPECT_FALSE(rule.toJson().contains("reporting"));
}

}  // namespace
}  // namespace kestrova::engine
