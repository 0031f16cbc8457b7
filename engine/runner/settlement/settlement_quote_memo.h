#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/tax/tax_settlement_input.h"
#include "engine/tax/tax_settlement_quote.h"

namespace kestrova::engine {

// What a settlement preview remembers of its trials' quotes, by the input each priced: trials
// often repeat the funding of an earlier one. The quote under way stays the caller's and is set
// aside only when another takes its place, so that a new quote is never copied. Most previews
// set nothing aside, so the storage is made only by one that does.
class SettlementQuoteMemo {
 public:
  // A copy of the quote of an earlier trial of `input`: `current`, the quote under way, or one
  // set aside, in which case `current` is set aside and the copy is to take its place.
  std::optional<TaxSettlementQuote> recall(const TaxSettlementInput& input, TaxSettlementQuote& current);
  // Sets `current` aside, when it has an input, before a new quote takes its place: the quote of
  // `next`, or one never to be recalled when there is none.
  void replace(TaxSettlementQuote& current, std::optional<TaxSettlementInput> next);

 private:
  std::optional<TaxSettlementInput> currentInput_;
  std::vector<std::pair<TaxSettlementInput, TaxSettlementQuote>> setAside_;
};

}  // namespace kestrova::engine
