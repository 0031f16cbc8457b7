/*
 * Reads income range tables and lookup tables from JSON and writes them back. One pair of
 * templates handles the base, the rows and the default for both kinds, while each row type reads
 * its own bound and value. The rows are checked before the base is parsed, and the default comes
 * last, which decides the error reported when several parts are bad. Rows keep their document
 * order in both directions.
 */
#include "engine/tax/rules/tax_tables.h"

#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view incomeRangeTableName = "income_range_table";
constexpr std::string_view lookupTableName = "lookup_table";

std::string named(std::string_view tableName, std::string_view suffix) {
  return std::string(tableName) + std::string(suffix);
}

// Every row of both tables needs a value; it is checked first and read after the bound.
const Json& requiredRowValue(const Json& row, std::string_view tableName) {
  // Only a missing key fails here; an explicit null is passed on to TaxValueRule.
  const Json* value = member(row, "value");
  if (value == nullptr) throw FormatError(named(tableName, " row requires value"));
  return *value;
}

TaxValueRule readRowValue(const Json& value, std::string_view tableName) {
  return TaxValueRule::fromJsonValue(value, named(tableName, ".row"));
}

// Base, rows and default, shared by both table kinds; their texts differ only by the table name.
template <typename Table>
Table readTable(const Json& object, std::string_view tableName) {
  const Json* rows = member(object, "rows");
  if (rows == nullptr || !rows->is_array() || rows->empty()) {
    throw FormatError(named(tableName, " requires non-empty rows"));
  }
  Table table;
  const Json* base = member(object, "base");
  // A missing or null base becomes a reference to the income before the current rule. writeTable
  // puts the base out in every case, so a table read without one has it spelled out when written.
  table.base = (base == nullptr || base->is_null())
                   ? TaxAmountExpression::referenceTo("taxable_income_before_current_rule")
                   : TaxAmountExpression::fromJsonValue(*base, named(tableName, ".base"));
  const std::string rowsPath = named(tableName, ".rows");
  for (const auto& row : *rows) {
    // The row type is taken from the table's own rows container, which lets one template call the
    // right fromJson for both kinds.
    table.rows.push_back(decltype(table.rows)::value_type::fromJson(ensureMap(row, rowsPath)));
  }
  // Unlike the base, a null default isn't treated as absent but handed to TaxValueRule.
  if (const Json* fallback = member(object, "default")) {
    table.defaultValue = TaxValueRule::fromJsonValue(*fallback, named(tableName, ".default"));
  }
  return table;
}

template <typename Table>
Json writeTable(const Table& table) {
  Json json = Json::object({{"base", table.base.toJson()}, {"rows", Json::array()}});
  for (const auto& row : table.rows) json["rows"].push_back(row.toJson());
  if (table.defaultValue) json["default"] = table.defaultValue->toJson();
  return json;
}

}  // namespace

TaxIncomeRangeTableRow TaxIncomeRangeTableRow::fromJson(const Json& object) {
  const Json& value = requiredRowValue(object, incomeRangeTableName);
  const Json* inclusiveBound = member(object, "up_to");
  const Json* exclusiveBound = member(object, "up_to_exclusive");
  // The presence of both keys is enough to fail, even if one is null, as in {"up_to": null,
  // "up_to_exclusive": 5}.
  if (inclusiveBound != nullptr && exclusiveBound != nullptr) {
    throw FormatError("income_range_table row cannot have both upper bounds");
  }
  TaxIncomeRangeTableRow row;
  // A row with neither key counts as inclusive and has no upper bound, while {"up_to_exclusive":
  // 50000} gives inclusive false and an upper bound of 50000.
  row.inclusive = exclusiveBound == nullptr;
  const Json* bound = row.inclusive ? inclusiveBound : exclusiveBound;
  if (bound != nullptr && !bound->is_null()) {
    // The kind is tested first so that only a number reaches the conversion.
    if (!bound->is_number() || !std::isfinite(jsonread::toDouble(*bound))) {
      throw FormatError("income_range_table upper bound must be finite");
    }
    row.upperBound = jsonread::toDouble(*bound);
  }
  row.value = readRowValue(value, incomeRangeTableName);
  return row;
}

Json TaxIncomeRangeTableRow::toJson() const {
  Json json = Json::object();
  // The flag picks the key. Without a bound neither key is written, which fromJson reads as an
  // unbounded row again.
  if (upperBound) json[inclusive ? "up_to" : "up_to_exclusive"] = *upperBound;
  json["value"] = value.toJson();
  return json;
}

TaxIncomeRangeTable TaxIncomeRangeTable::fromJson(const Json& object) {
  return readTable<TaxIncomeRangeTable>(object, incomeRangeTableName);
}

Json TaxIncomeRangeTable::toJson() const {
  return writeTable(*this);
}

TaxLookupTableRow TaxLookupTableRow::fromJson(const Json& object) {
  const Json& value = requiredRowValue(object, lookupTableName);
  TaxLookupTableRow row;
  const Json* upTo = member(object, "up_to");
  // A null bound means the same as a missing one: the row has no upper limit.
  if (upTo != nullptr && !upTo->is_null()) {
    if (!upTo->is_number()) throw FormatError("lookup_table row up_to must be numeric");
    row.upTo = jsonread::toDouble(*upTo);
  }
  row.value = readRowValue(value, lookupTableName);
  return row;
}

Json TaxLookupTableRow::toJson() const {
  Json json = Json::object();
  if (upTo) json["up_to"] = *upTo;
  json["value"] = value.toJson();
  return json;
}

TaxLookupTable TaxLookupTable::fromJson(const Json& object) {
  return readTable<TaxLookupTable>(object, lookupTableName);
}

Json TaxLookupTable::toJson() const {
  return writeTable(*this);
}

}  // namespace kestrova::engine
