/*
 * Opens a sum from its first flow and turns it back into a flow or a record. A sum opened with a
 * key is a bucket: it takes its facts from the key and derives its id by rebuilding that key from
 * flow(). A sum opened without one takes the flow's facts and gets its id from the kept texts.
 */
#include "engine/tax/taxable_sum.h"

#include <string_view>
#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Copies the characters so that the sum can outlive the viewed text; none stays distinct from an
// empty text.
std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

TaxableSum::TaxableSum(const TaxableFlow& flow, const TaxableAggregationKey* key, const DateTime& at,
                       std::optional<TaxableRecordTexts> recordTexts)
    : amount(flow.amount),
      entityType(flow.entityType),
      taxTreatment(flow.taxTreatment),
      category(flow.category),
      // A bucket keeps its key's facts, which are the flow's as far as its taxes read them. Made
      // in place: a year opens a sum for every bucket and loose flow.
      typeName(key ? key->typeName : flow.typeName),
      socialSecuritySource(owned(key ? key->socialSecuritySource : flow.socialSecuritySource)),
      owner(key ? key->owner : flow.owner),
      netInvestmentIncome(key ? key->netInvestmentIncome : flow.netInvestmentIncome),
      isRealizedSale(key ? key->isRealizedSale : flow.isRealizedSale),
      isShortTerm(key ? key->isShortTerm : flow.isShortTerm),
      time(at),
      kindsCode(key ? key->kindsCode() : 0),
      isBucket(key != nullptr),
      texts(std::move(recordTexts)) {}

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
  // Dereferencing the member makes the view point at this sum's own string, not at a temporary
  // copy.
  if (socialSecuritySource) flow.socialSecuritySource = *socialSecuritySource;
  return flow;
}

std::string TaxableSum::id() const {
  // Relies on a bucket's facts always yielding a key again, as the result is dereferenced
  // unchecked.
  if (isBucket) return flow().key()->recordId();
  if (!texts) throw StateError("A taxable flow kept without its texts has no id.");
  return texts->id;
}

TaxableRecord TaxableSum::record() const {
  // Copies the texts, so the sum keeps its own and can make the record again. Without texts a flow
  // kept on its own gets an empty id here, where id() would throw.
  TaxableRecord record = TaxableRecord::of(flow(), texts.value_or(TaxableRecordTexts{}), time);
  // Replaces whatever id the first flow's texts brought along.
  if (isBucket) record.id = flow().key()->recordId();
  return record;
}

}  // namespace kestrova::engine
