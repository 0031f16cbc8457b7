/*
 * Pins the JSON language of tax rules: amount expressions, value rules, tables, brackets and
 * liability methods. Small helpers run a reader and return the message of its `FormatError`, so
 * most error tests are tables of input and expected text. The last tests cover writing: canonical
 * input must come back unchanged, and other accepted spellings must come back in canonical form.
 * Because whole strings are compared, error wording, paths, key order and number format are all
 * fixed here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_amount_expression.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_tables.h"
#include "engine/tax/rules/tax_value_rule.h"

namespace kestrova::engine {
namespace {

// The message of the FormatError a read ends with, or a note when it does not fail that way.
std::string formatErrorOf(const std::function<void()>& read) {
  // Only `FormatError` is turned into text. Another exception type leaves this function and fails
  // the test that called it.
  try {
    read();
  } catch (const FormatError& error) {
    return error.what();
  }
  // Matches none of the expected messages, so input that is wrongly accepted shows up as a plain
  // mismatch.
  return "<no format error>";
}

// The fixed path "p" is what appears in the expected messages, alone or followed by a key such as
// "p.add".
std::string expressionError(const char* json) {
  return formatErrorOf([&] { TaxAmountExpression::fromJsonValue(Json::parse(json), "p"); });
}
std::string valueRuleError(const char* json) {
  return formatErrorOf([&] { TaxValueRule::fromJsonValue(Json::parse(json), "p"); });
}
// Takes no path, because the method reader names its own "liability_method" paths.
std::string methodError(const char* json) {
  return formatErrorOf([&] { TaxLiabilityMethod::fromJson(Json::parse(json)); });
}

// One input and the complete message it must produce.
struct ErrorCase {
  const char* json;
  const char* message;
};

// --- Amount expressions ---

TEST(TaxAmountExpressionTest, ReadsEachOperator) {
  using Kind = TaxAmountExpressionKind;
  const auto read = [](const char* json) { return TaxAmountExpression::fromJsonValue(Json::parse(json), "p"); };

  // A bare number is a constant expression; no operator object is needed.
  EXPECT_EQ(read("2.5").constant, 2.5);
  EXPECT_EQ(read(R"({"ref": "federal_agi"})").reference.name, "federal_agi");
  // The age is cut to a whole number, so 65.9 becomes 65, and an extra key beside `at_least` is
  // ignored.
  EXPECT_EQ(read(R"({"age_count": {"at_least": 65.9, "note": "ignored"}})").atLeastAge, 65);
  EXPECT_EQ(read(R"({"income_type": "rentalIncome"})").incomeType.key, "rentalIncome");

  const TaxAmountExpression component = read(R"({"tax_component": "nonqualified_dividends"})");
  EXPECT_EQ(component.kind, Kind::taxComponent);
  // The key is kept as written alongside the selector it resolves to.
  EXPECT_EQ(component.taxComponentKey, "nonqualified_dividends");
  EXPECT_EQ(component.taxComponent, TaxComponentSelector::nonQualifiedDividends);

  // A single operand is enough for `subtract`; the list only has to be non-empty.
  const TaxAmountExpression subtract = read(R"({"subtract": [5]})");
  EXPECT_EQ(subtract.kind, Kind::subtract);
  ASSERT_EQ(subtract.operands.size(), 1u);
  EXPECT_EQ(subtract.operands[0].constant, 5);

  // A clamp may leave out either bound. With only `max` given, the lower bound is a null pointer,
  // so it must be tested before use.
  const TaxAmountExpression clamp = read(R"({"clamp": {"value": {"ref": "earned_income"}, "max": 100}})");
  EXPECT_EQ(clamp.kind, Kind::clamp);
  EXPECT_EQ(clamp.clampValue->reference.name, "earned_income");
  EXPECT_EQ(clamp.clampMin, nullptr);
  EXPECT_EQ(clamp.clampMax->constant, 100);
}

TEST(TaxAmountExpressionTest, SupportedReferencesAreTheFixedNamesAndThreePrefixedForms) {
  // Any non-empty income type key counts as resolvable, even the unknown "x", and an age of 0 is
  // allowed. "retirement_distributions" resolves too, although only some computations supply its
  // value.
  for (const char* name : {"federal_agi", "retirement_distributions", "federal_itemizes", "income_type:x",
                           "age_count_at_least:65", "age_count_at_least:0", "tax_component:dividends_total"}) {
    EXPECT_TRUE(TaxFactReference::to(name).isResolvable()) << name;
  }
  // Names are case-sensitive, and a prefix without its colon is treated as an ordinary name. A
  // prefix with nothing after it fails, as does an age that is negative or not whole.
  for (const char* name :
       {"", "agi", "Federal_agi", "income_type:", "income_type", "age_count_at_least:-1",
        "age_count_at_least:", "age_count_at_least:6.5", "tax_component:dividends", "tax_component:"}) {
    EXPECT_FALSE(TaxFactReference::to(name).isResolvable()) << name;
  }
}

TEST(TaxAmountExpressionTest, ReadErrorsNameThePath) {
  // An expression object must hold exactly one key, so even an added "note" is refused, unlike
  // inside `age_count`. List operators add their own name to the path, giving "p.max", while the
  // parts of a clamp are reported as "p.value" and "p.max" without the word clamp. `round_down`
  // wants exactly two operands, and the second must be a constant above zero: a reference, 0, one
  // operand or three all give the same message.
  const ErrorCase cases[] = {
      {R"("x")", "Expected map for p but got String"},
      {R"({"ref": "federal_agi", "note": "x"})", "Tax amount expression for p must define exactly one operator"},
      {"{}", "Tax amount expression for p must define exactly one operator"},
      {R"({"constant": 5})", "Unsupported tax amount expression for p"},
      {R"({"ref": 5})", "Expression ref for p must be a string"},
      {R"({"ref": ""})", "Expression ref for p must be a string"},
      {R"({"ref": "agi"})", "Unsupported expression reference \"agi\" for p"},
      {R"({"ref": "age_count_at_least:-1"})", "Unsupported expression reference \"age_count_at_least:-1\" for p"},
      {R"({"ref": "income_type:"})", "Unsupported expression reference \"income_type:\" for p"},
      {R"({"age_count": 65})", "Expected map for p.age_count but got int"},
      {R"({"age_count": {}})", "age_count.at_least for p must be a non-negative number"},
      {R"({"age_count": {"at_least": -1}})", "age_count.at_least for p must be a non-negative number"},
      {R"({"age_count": {"at_least": "65"}})", "age_count.at_least for p must be a non-negative number"},
      {R"({"age_count": {"at_least": 1e30}})", "age_count.at_least for p must be a non-negative number"},
      {R"({"income_type": ""})", "income_type selector for p must be a non-empty string"},
      {R"({"tax_component": 1})", "tax_component selector for p must be a non-empty string"},
      {R"({"tax_component": "Dividends_total"})", "Unsupported tax_component \"Dividends_total\" for p"},
      {R"({"add": []})", "p.add must be a non-empty list"},
      {R"({"min": 5})", "p.min must be a non-empty list"},
      {R"({"max": [1, {"ref": "x"}]})", "Unsupported expression reference \"x\" for p.max"},
      {R"({"round_down": [{"ref": "federal_agi"}, {"ref": "earned_income"}]})",
       "round_down requires a value and a positive constant increment"},
      {R"({"round_down": [{"ref": "federal_agi"}, 0]})",
       "round_down requires a value and a positive constant increment"},
      {R"({"round_down": [{"ref": "federal_agi"}]})", "round_down requires a value and a positive constant increment"},
      {R"({"round_down": [1, 2, 3]})", "round_down requires a value and a positive constant increment"},
      {R"({"round_down": {}})", "p.round_down must be a non-empty list"},
      {R"({"clamp": [1]})", "Expected map for p.clamp but got list"},
      {R"({"clamp": {"min": 0}})", "Clamp expression for p requires value"},
      {R"({"clamp": {"value": {"ref": "bad"}}})", "Unsupported expression reference \"bad\" for p.value"},
      {R"({"clamp": {"value": 1, "max": "x"}})", "Expected map for p.max but got String"},
  };
  // The helper returns a `std::string`, so this compares text and not pointers. The input is added
  // to the failure output to show which row broke.
  for (const auto& c : cases) EXPECT_EQ(expressionError(c.json), c.message) << c.json;
}

// --- Value rules ---

TEST(TaxValueRuleTest, NumberAndConstantObjectAreTheSameConstantRule) {
  // A bare number and a `constant` object give the same rule, and both are written as the bare
  // number. The value is held as a double, so 1500 comes out as "1500.0"; other keys beside
  // `constant` are ignored.
  for (const char* json : {"1500", R"({"constant": 1500})", R"({"constant": 1500.0, "note": "x"})"}) {
    const TaxValueRule rule = TaxValueRule::fromJsonValue(Json::parse(json), "p");
    EXPECT_EQ(rule.constantValue(), 1500) << json;
    EXPECT_EQ(rule.toJson().dump(), "1500.0") << json;
  }
}

// When an object holds several rule keys, the choice does not depend on the order in which they
// are written. A filing status map or an income range table wins over an expression, and an
// expression wins over a constant. The keys that lose are not reported as errors.
TEST(TaxValueRuleTest, KeysAreLookedForInFixedOrder) {
  const auto kindOf = [](const char* json) { return TaxValueRule::fromJsonValue(Json::parse(json), "p").kind; };
  EXPECT_EQ(kindOf(R"({"expression": {"ref": "federal_agi"}, "constant": 5})"), TaxValueRuleKind::expression);
  EXPECT_EQ(kindOf(R"({"expression": 5, "filing_status_map": {"single": 1}})"), TaxValueRuleKind::filingStatusMap);
  EXPECT_EQ(kindOf(R"({"expression": 5, "income_range_table": {"rows": [{"value": 1}]}})"),
            TaxValueRuleKind::incomeRangeTable);
  // An expression has no constant value, so the result is empty and not 0.
  EXPECT_EQ(TaxValueRule::fromJsonValue(Json::parse(R"({"expression": {"ref": "federal_agi"}})"), "p").constantValue(),
            std::nullopt);
}

TEST(TaxValueRuleTest, FilingStatusMapLaterAliasReplacesEarlierInPlace) {
  // "married_joint" and "married_filing_jointly" name the same status. The third entry therefore
  // overwrites the value 1 with 3 but keeps the first position, which leaves two entries, and
  // writing uses the canonical names in that order.
  const TaxValueRule rule = TaxValueRule::fromJsonValue(
      Json::parse(R"({"filing_status_map": {"married_joint": 1, "hoh": 2, "married_filing_jointly": 3}})"), "p");
  ASSERT_EQ(rule.filingStatusMap.size(), 2u);
  EXPECT_EQ(rule.entryFor(TaxFilingStatus::marriedFilingJointly)->constantValue(), 3);
  // A status the map does not list gives a null pointer, so callers must check before they
  // dereference.
  EXPECT_EQ(rule.entryFor(TaxFilingStatus::single), nullptr);
  EXPECT_EQ(rule.toJson().dump(), R"({"filing_status_map":{"married_filing_jointly":3.0,"head_of_household":2.0}})");
}

TEST(TaxValueRuleTest, ReadErrorsNameThePath) {
  // A nested error carries the status key as the rule spelled it, "hoh" here, and not its
  // canonical name. An unknown status is reported against the path of the whole rule, "p". A null
  // `constant` counts as present but not numeric, so it does not fall through to the unsupported
  // rule message.
  const ErrorCase cases[] = {
      {"[]", "Expected map for p but got list"},
      {"null", "Expected map for p but got null"},
      {R"({"constant": "1500"})", "p.constant must be numeric"},
      {R"({"constant": null})", "p.constant must be numeric"},
      {R"({"note": 1})", "Unsupported tax value rule for p"},
      {R"({"filing_status_map": []})", "Expected map for p.filing_status_map but got list"},
      {R"({"filing_status_map": {}})", "p.filing_status_map cannot be empty"},
      {R"({"filing_status_map": {"single": 1, "widow": 1}})", "Unsupported filing status \"widow\" in p"},
      {R"({"filing_status_map": {"single": "x"}})", "Expected map for p.filing_status_map.single but got String"},
      {R"({"filing_status_map": {"hoh": {"filing_status_map": {}}}})",
       "p.filing_status_map.hoh.filing_status_map cannot be empty"},
      {R"({"income_range_table": 5})", "Expected map for p.income_range_table but got int"},
      {R"({"expression": {"ref": "x"}})", "Unsupported expression reference \"x\" for p.expression"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueRuleError(c.json), c.message) << c.json;
}

// --- Tables ---

TEST(TaxTablesTest, IncomeRangeRowsReadTheirBoundKind) {
  // Covers the ways a row can state its upper bound. `up_to` marks the bound as inclusive and
  // `up_to_exclusive` does not; a null or missing `up_to` leaves the row open, with `inclusive`
  // still true.
  const TaxIncomeRangeTable table = TaxIncomeRangeTable::fromJson(Json::parse(
      R"({"rows": [{"up_to": 100, "value": 1}, {"up_to_exclusive": 200, "value": 2},
                   {"up_to": null, "value": 3}, {"value": 4}]})"));
  ASSERT_EQ(table.rows.size(), 4u);
  // No `base` was given, so the table falls back to this reference.
  EXPECT_EQ(table.base.reference.name, "taxable_income_before_current_rule");
  EXPECT_EQ(table.rows[0].upperBound, 100);
  EXPECT_TRUE(table.rows[0].inclusive);
  EXPECT_EQ(table.rows[1].upperBound, 200);
  EXPECT_FALSE(table.rows[1].inclusive);
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(table.rows[i].upperBound, std::nullopt);
    EXPECT_TRUE(table.rows[i].inclusive);
  }
  // A missing default stays empty and is not turned into 0.
  EXPECT_FALSE(table.defaultValue.has_value());
}

TEST(TaxTablesTest, ReadErrorsUseTheTablesOwnPaths) {
  // The table readers take no path argument; their messages start from the table's own name
  // wherever the table is nested.
  const auto rangeError = [](const char* json) {
    return formatErrorOf([&] { TaxIncomeRangeTable::fromJson(Json::parse(json)); });
  };
  const auto lookupError = [](const char* json) {
    return formatErrorOf([&] { TaxLookupTable::fromJson(Json::parse(json)); });
  };
  // Two bound keys in one row are refused even when both are null, because it is their presence
  // that counts. A null `default` is an error as well, although a null `up_to` simply means no
  // bound.
  const ErrorCase rangeCases[] = {
      {"{}", "income_range_table requires non-empty rows"},
      {R"({"rows": []})", "income_range_table requires non-empty rows"},
      {R"({"rows": {"value": 1}})", "income_range_table requires non-empty rows"},
      {R"({"rows": [5]})", "Expected map for income_range_table.rows but got int"},
      {R"({"rows": [{"up_to": 1}]})", "income_range_table row requires value"},
      {R"({"rows": [{"up_to": 1, "up_to_exclusive": 2, "value": 1}]})",
       "income_range_table row cannot have both upper bounds"},
      {R"({"rows": [{"up_to": null, "up_to_exclusive": null, "value": 1}]})",
       "income_range_table row cannot have both upper bounds"},
      {R"({"rows": [{"up_to": "100", "value": 1}]})", "income_range_table upper bound must be finite"},
      {R"({"rows": [{"up_to": 100, "value": {"x": 1}}]})", "Unsupported tax value rule for income_range_table.row"},
      {R"({"base": {"ref": "x"}, "rows": [{"value": 1}]})",
       "Unsupported expression reference \"x\" for income_range_table.base"},
      {R"({"rows": [{"value": 1}], "default": null})", "Expected map for income_range_table.default but got null"},
  };
  for (const auto& c : rangeCases) EXPECT_EQ(rangeError(c.json), c.message) << c.json;

  // JSON text has no way to write infinity, so the value is put in after parsing.
  Json infinite = Json::parse(R"({"rows": [{"up_to_exclusive": 0, "value": 1}]})");
  infinite["rows"][0]["up_to_exclusive"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatErrorOf([&] { TaxIncomeRangeTable::fromJson(infinite); }),
            "income_range_table upper bound must be finite");

  // Lookup rows word a bad bound differently from range rows: "must be numeric" where the other
  // table says "must be finite". An error in a row's value uses the path "lookup_table.row", while
  // a row that is not an object uses "lookup_table.rows".
  const ErrorCase lookupCases[] = {
      {R"({"rows": []})", "lookup_table requires non-empty rows"},
      {R"({"rows": ["x"]})", "Expected map for lookup_table.rows but got String"},
      {R"({"rows": [{"up_to": 1}]})", "lookup_table row requires value"},
      {R"({"rows": [{"up_to": "1", "value": 1}]})", "lookup_table row up_to must be numeric"},
      {R"({"rows": [{"value": []}]})", "Expected map for lookup_table.row but got list"},
      {R"({"base": [], "rows": [{"value": 1}]})", "Expected map for lookup_table.base but got list"},
      {R"({"rows": [{"value": 1}], "default": "x"})", "Expected map for lookup_table.default but got String"},
  };
  for (const auto& c : lookupCases) EXPECT_EQ(lookupError(c.json), c.message) << c.json;
}

// --- Brackets and liability methods ---

TEST(TaxBracketTest, ReadsRateBoundAndIndexedFlag) {
  const auto read = [](const char* json) { return TaxBracket::fromJson(Json::parse(json)); };
  // The brackets are compared member by member. The parentheses around the expected value keep its
  // commas from splitting the macro's arguments.
  EXPECT_EQ(read(R"({"rate": 0.1, "up_to": 11000})"), (TaxBracket{0.1, 11000, true}));
  // A null `up_to` means the open top bracket, and a null `indexed` means the default, true.
  EXPECT_EQ(read(R"({"rate": 0.37, "up_to": null, "indexed": null})"), (TaxBracket{0.37, std::nullopt, true}));
  EXPECT_EQ(read(R"({"rate": 0, "indexed": false})"), (TaxBracket{0, std::nullopt, false}));

  // The second row has a bad `indexed` and no rate, and the missing rate wins. A null rate counts
  // as present, so it is reported as not numeric instead of missing.
  const ErrorCase cases[] = {
      {R"({"up_to": 10000})", "Tax bracket missing rate"},
      {R"({"indexed": "yes"})", "Tax bracket missing rate"},
      {R"({"rate": 0.1, "indexed": "yes"})", "Tax bracket indexed must be a boolean"},
      {R"({"rate": null})", "Tax bracket rate must be numeric"},
      {R"({"rate": "0.1"})", "Tax bracket rate must be numeric"},
      {R"({"rate": 0.1, "up_to": "10000"})", "Tax bracket up_to must be numeric"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatErrorOf([&] { TaxBracket::fromJson(Json::parse(c.json)); }), c.message) << c.json;
  }
}

TEST(TaxBracketTest, BracketListMayBeMissingOnlyWhenAllowed) {
  // A default-constructed `Json` is null, which lets the test tell a key that is null from one
  // that is absent, passed as a null pointer.
  const Json null;
  EXPECT_TRUE(parseTaxBrackets(nullptr, "filing_status.income_brackets", true).empty());
  EXPECT_TRUE(parseTaxBrackets(&null, "filing_status.income_brackets", true).empty());
  const Json list = Json::parse(R"([{"rate": 0.1, "up_to": 100}, {"rate": 0.2}])");
  EXPECT_EQ(parseTaxBrackets(&list, "x").size(), 2u);

  EXPECT_EQ(formatErrorOf([] { parseTaxBrackets(nullptr, "amt.brackets"); }), "amt.brackets must be a list");
  EXPECT_EQ(formatErrorOf([&] { parseTaxBrackets(&null, "amt.brackets"); }), "amt.brackets must be a list");
  // `allowMissing` excuses only an absent or null value; an object in place of the list still
  // fails.
  const Json object = Json::parse(R"({"rate": 0.1})");
  EXPECT_EQ(formatErrorOf([&] { parseTaxBrackets(&object, "amt.brackets", true); }), "amt.brackets must be a list");
  // The item error uses the list's path without an index.
  const Json number = Json::parse("[0.1]");
  EXPECT_EQ(formatErrorOf([&] { parseTaxBrackets(&number, "amt.brackets"); }),
            "Expected map for amt.brackets but got double");
}

TEST(TaxLiabilityMethodTest, ReadErrors) {
  // With `brackets` null, the reader turns to `income_brackets`, and the empty list there gives
  // the "requires brackets" message; with neither key, the message is "must be a list". For
  // `base_plus_recapture`, a missing key is reported before the base is read, and a base of the
  // same type is refused even when it is well formed.
  const ErrorCase cases[] = {
      {"{}", "liability_method requires type"},
      {R"({"type": ""})", "liability_method requires type"},
      {R"({"type": 1})", "liability_method requires type"},
      {R"({"type": "progressive"})", "Unsupported liability_method type \"progressive\""},
      {R"({"type": "progressive_brackets"})", "liability_method.brackets must be a list"},
      {R"({"type": "progressive_brackets", "brackets": []})",
       "progressive_brackets liability_method requires brackets"},
      {R"({"type": "progressive_brackets", "brackets": null, "income_brackets": []})",
       "progressive_brackets liability_method requires brackets"},
      {R"({"type": "progressive_brackets", "brackets": [5]})",
       "Expected map for liability_method.brackets but got int"},
      {R"({"type": "flat_rate"})", "flat_rate liability_method requires rate"},
      {R"({"type": "flat_rate", "rate": "0.05"})", "flat_rate liability_method requires rate"},
      {R"({"type": "lookup_table"})", "Expected map for liability_method.lookup_table but got null"},
      {R"({"type": "lookup_table", "lookup_table": {"rows": []}})", "lookup_table requires non-empty rows"},
      {R"({"type": "base_plus_recapture", "recapture": 0})",
       "base_plus_recapture liability_method requires base_method"},
      {R"({"type": "base_plus_recapture", "base_method": {"type": "flat_rate", "rate": 0.05}})",
       "base_plus_recapture liability_method requires recapture"},
      {R"({"type": "base_plus_recapture", "base_method": 5, "recapture": 0})",
       "Expected map for liability_method.base_method but got int"},
      {R"({"type": "base_plus_recapture", "recapture": 0, "base_method":
           {"type": "base_plus_recapture", "base_method": {"type": "flat_rate", "rate": 0.05}, "recapture": 0}})",
       "base_plus_recapture cannot nest another base_plus_recapture method"},
      {R"({"type": "base_plus_recapture", "base_method": {"type": "flat_rate", "rate": 0.05}, "recapture": {}})",
       "Unsupported tax value rule for liability_method.recapture"},
  };
  for (const auto& c : cases) EXPECT_EQ(methodError(c.json), c.message) << c.json;
}

// --- Canonical writing ---

TEST(TaxRuleLanguageTest, CanonicalFormsReadBackUnchanged) {
  // Nests the rule kinds and expression operators inside one another, so that one comparison
  // covers their writers together. Line breaks do not matter, since both sides are dumped from
  // parsed JSON, but key order and forms such as 12000.0 do. The age of 65 has no decimal point
  // because it is held as an integer.
  const char* valueRule = R"({"filing_status_map":{
    "single":12000.0,
    "married_filing_jointly":{"expression":{"clamp":{
      "value":{"subtract":[{"ref":"federal_agi"},{"age_count":{"at_least":65}}]},
      "min":0.0,
      "max":{"max":[{"income_type":"salary"},{"tax_component":"dividends_total"}]}}}},
    "head_of_household":{"income_range_table":{
      "base":{"round_down":[{"ref":"state_starting_income"},100.0]},
      "rows":[
        {"up_to":10000.0,"value":0.0},
        {"up_to_exclusive":20000.0,"value":{"expression":{"multiply":[
          {"add":[{"ref":"income_type:pension"},1.0]},
          {"min":[2.0,{"ref":"tax_component:qualified_dividends"}]}]}}},
        {"value":{"filing_status_map":{"single":1.0}}}],
      "default":5.0}}}})";
  const Json rule = Json::parse(valueRule);
  EXPECT_EQ(TaxValueRule::fromJsonValue(rule, "p").toJson().dump(), rule.dump());

  // The three texts cover all four method kinds, as the progressive brackets appear as the base
  // method of the first. Its first bracket has `indexed` set to false, the only value that is
  // written out.
  const char* methods[] = {
      R"({"type":"base_plus_recapture",
          "base_method":{"type":"progressive_brackets","brackets":[
            {"up_to":11000.0,"rate":0.1,"indexed":false},{"rate":0.22}]},
          "recapture":{"expression":{"ref":"tax_before_current_adjustment"}}})",
      R"({"type":"lookup_table","lookup_table":{
          "base":{"ref":"taxable_income_before_current_rule"},
          "rows":[{"up_to":5000.0,"value":0.0},{"value":{"expression":{"ref":"federal_agi"}}}],
          "default":1.0}})",
      R"({"type":"flat_rate","rate":0.0307})",
  };
  for (const char* json : methods) {
    const Json method = Json::parse(json);
    EXPECT_EQ(TaxLiabilityMethod::fromJson(method).toJson().dump(), method.dump());
  }
}

TEST(TaxRuleLanguageTest, OtherAcceptedFormsAreWrittenCanonically) {
  // Inputs that are accepted but written differently. An unused `constant` beside the expression
  // is dropped, 65.9 becomes 65, a null `up_to` disappears, and {"constant": 1} shrinks to 1.0.
  // The table's default base is written out in full, and clamp parts come out with `value` ahead
  // of `max` whatever order they were read in.
  const struct {
    const char* input;
    const char* written;
  } rules[] = {
      {R"({"expression": 5, "constant": 6})", R"({"expression":5.0})"},
      {R"({"expression": {"age_count": {"at_least": 65.9, "note": 1}}})",
       R"({"expression":{"age_count":{"at_least":65}}})"},
      {R"({"income_range_table": {"rows": [{"up_to": null, "value": {"constant": 1}}]}})",
       R"({"income_range_table":{"base":{"ref":"taxable_income_before_current_rule"},"rows":[{"value":1.0}]}})"},
      {R"({"expression": {"clamp": {"max": 9, "value": 1}}})", R"({"expression":{"clamp":{"value":1.0,"max":9.0}}})"},
  };
  for (const auto& c : rules) {
    EXPECT_EQ(TaxValueRule::fromJsonValue(Json::parse(c.input), "p").toJson().dump(), c.written) << c.input;
  }

  // The other bracket key is accepted on reading but written as `brackets`. In the bracket itself,
  // `indexed` true and the null bound both equal their defaults, so only the rate is left.
  const TaxLiabilityMethod method = TaxLiabilityMethod::fromJson(Json::parse(
      R"({"type": "progressive_brackets", "income_brackets": [{"indexed": true, "rate": 0.05, "up_to": null}]})"));
  EXPECT_EQ(method.toJson().dump(), R"({"type":"progressive_brackets","brackets":[{"rate":0.05}]})");
}

}  // namespace
}  // namespace kestrova::engine
