#include "engine/tax/taxable_sum.h"

#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {

TaxableSum TaxableSum::of(const TaxableFlow& flow, const DateTime& time, bool isBucket,
                          std::optional<TaxableRecordTexts> texts) {
  // A bucket keeps its key's facts, which are the flow's as far as its taxes read them.
  const std::optional<TaxableAggregationKey> key = isBucket ? flow.key() : std::nullopt;
  const TaxableFlow& facts = key ? TaxableFlow{.amount = flow.amount,
                                               .entityType = key->entityType,
                                               .taxTreatment = key->taxTreatment,
                                               .category = key->category,
                                               .typeName = key->typeName,
                                               .socialSecuritySource = key->socialSecuritySource,
                                               .owner = key->owner,
                                               .netInvestmentIncome = key->netInvestmentIncome,
                                               .isRealizedSale = key->isRealizedSale,
                                               .isShortTerm = key->isShortTerm}
                                 : flow;
  TaxableSum sum{.amount = facts.amount,
                 .entityType = facts.entityType,
                 .taxTreatment = facts.taxTreatment,
                 .category = facts.category,
                 .typeName = std::string(facts.typeName),
                 .owner = std::string(facts.owner),
                 .netInvestmentIncome = facts.netInvestmentIncome,
                 .isRealizedSale = facts.isRealizedSale,
                 .isShortTerm = facts.isShortTerm,
                 .time = time,
                 .kindsCode = key ? key->kindsCode() : 0,
                 .isBucket = isBucket,
                 .texts = std::move(texts)};
  if (facts.socialSecuritySource) sum.socialSecuritySource.emplace(*facts.socialSecuritySource);
  return sum;
}

TaxableFlow TaxableSum::flow() const {
  TaxableFlow flow{.amount = amount,
                   .entityType = entityType,
                   .taxTreatment = taxTreatment,
                   .category = category,
                   .typeName = typeName,
                   .owner = owner,
                   .netInvestmentIncome = netInvestmentIncome,
                   .isRealizedSale = isRealizedSale,
                   .isShortTerm = isShortTerm};
  if (socialSecuritySource) flow.socialSecuritySource = *socialSecuritySource;
  return flow;
}

bool TaxableSum::isBucketOf(const TaxableAggregationKey& key, uint32_t code) const {
  // Equal codes mean equal kinds and flags, the presence of a Social Security source included.
  return isBucket && kindsCode == code && typeName == key.typeName && owner == key.owner &&
         (!socialSecuritySource || *socialSecuritySource == *key.socialSecuritySource);
}

std::string TaxableSum::id() const {
  if (isBucket) return flow().key()->recordId();
  if (!texts) throw StateError("A taxable flow kept without its texts has no id.");
  return texts->id;
}

TaxableRecord TaxableSum::record() const {
  TaxableRecord record = TaxableRecord::of(flow(), texts.value_or(TaxableRecordTexts{}), time);
  if (isBucket) record.id = flow().key()->recordId();
  return record;
}

}  // namespace kestrova::engine
