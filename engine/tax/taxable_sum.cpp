#include "engine/tax/taxable_sum.h"

#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {

TaxableSum::TaxableSum(const TaxableFlow& flow, const TaxableAggregationKey* key, const DateTime& at,
                       std::optional<TaxableRecordTexts> recordTexts)
    : amount(flow.amount),
      entityType(flow.entityType),
      taxTreatment(flow.taxTreatment),
      category(flow.category),
      time(at),
      kindsCode(key ? key->kindsCode() : 0),
      isBucket(key != nullptr),
      texts(std::move(recordTexts)) {
  // A bucket keeps its key's facts, which are the flow's as far as its taxes read them.
  const auto keep = [this](const auto& facts) {
    typeName = facts.typeName;
    if (facts.socialSecuritySource) socialSecuritySource.emplace(*facts.socialSecuritySource);
    owner = facts.owner;
    netInvestmentIncome = facts.netInvestmentIncome;
    isRealizedSale = facts.isRealizedSale;
    isShortTerm = facts.isShortTerm;
  };
  if (key) {
    keep(*key);
  } else {
    keep(flow);
  }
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
