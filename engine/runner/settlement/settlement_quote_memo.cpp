/*
 * Finds an earlier quote by its input, trying the quote under way before those set aside.
 */
#include "engine/runner/settlement/settlement_quote_memo.h"

namespace kestrova::engine {

std::optional<TaxSettlementQuote> SettlementQuoteMemo::recall(const TaxSettlementInput& input,
                                                              TaxSettlementQuote& current) {
  if (currentInput_ == input) return current;
  for (const auto& [priced, quote] : setAside_) {
    if (priced != input) continue;
    // Copied before replace, whose emplace_back can reallocate setAside_ and leave `quote`
    // dangling.
    TaxSettlementQuote repeated = quote;
    replace(current, std::nullopt);
    return repeated;
  }
  return std::nullopt;
}

void SettlementQuoteMemo::replace(TaxSettlementQuote& current, std::optional<TaxSettlementInput> next) {
  if (currentInput_) setAside_.emplace_back(*currentInput_, std::move(current));
  currentInput_ = next;
}

}  // namespace kestrova::engine
