#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_tables.h"
#include "engine/tax/rules/tax_value_rule.h"

namespace kestrova::engine {

// One bracket of a progressive schedule; `upTo` none is the open top bracket.
struct TaxBracket {
  double rate = 0;
  std::optional<double> upTo;
  bool indexed = true;  // whether the projection into later years scales `upTo`

  static TaxBracket fromJson(const Json& object);
  Json toJson() const;
  bool operator==(const TaxBracket&) const = default;
};

// Absent or null with `allowMissing` → empty; a list → its brackets; otherwise
// "<path> must be a list".
std::vector<TaxBracket> parseTaxBrackets(const Json* value, std::string_view path, bool allowMissing = false);
Json taxBracketsToJson(const std::vector<TaxBracket>& brackets);

enum class TaxLiabilityMethodKind { progressiveBrackets, flatRate, lookupTable, basePlusRecapture };

// How a tax is worked out from its base.
struct TaxLiabilityMethod {
  TaxLiabilityMethodKind kind = TaxLiabilityMethodKind::progressiveBrackets;
  std::vector<TaxBracket> brackets;                      // progressiveBrackets
  double rate = 0;                                       // flatRate
  std::shared_ptr<const TaxLookupTable> lookupTable;     // lookupTable
  std::shared_ptr<const TaxLiabilityMethod> baseMethod;  // basePlusRecapture (never itself one)
  std::optional<TaxValueRule> recapture;                 // basePlusRecapture

  static TaxLiabilityMethod fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
