/*
 * Builds an asset whose entity value is derived equity, copies it with selected changes, and
 * converts it to and from JSON. Copying and reading both end in the constructor, which recomputes
 * the equity and fills in absent values. The writer omits a loan balance that the constructor
 * would derive again, so those two must change together.
 */
#include "engine/state/asset.h"

#include <utility>

#include "engine/base/json_read.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {

// The default balance reads the member loan, since p.loan has been moved from by then. This relies
// on loan being declared before loanBalance in the class.
Asset::Asset(AssetParams p)
    : Entity(EntityKind::asset, EntityType::asset),
      assetType(p.assetType),
      purchaseDate(p.purchaseDate),
      purchasePrice(p.purchasePrice),
      currentValue(p.currentValue),
      appreciationRate(p.appreciationRate),
      loan(std::move(p.loan)),
      loanBalance(p.loanBalance.value_or(loan ? loan->currentBalance : 0.0)) {
  id = std::move(p.id);
  name = std::move(p.name);
  // A market value of 500,000 with 300,000 owed gives 200,000; the result is negative when more is
  // owed than the asset is worth.
  value = currentValue - loanBalance;
  inflationAdjustedValue = p.inflationAdjustedValue.value_or(value);
  generatedFrom = std::move(p.generatedFrom);
  eventFrequency = p.eventFrequency.value_or(loan ? Frequency::monthly : Frequency::quarterly);
  startDate = p.startDate;
  endDate = p.endDate;
}

EntityMeta Asset::meta() const {
  // Built once and indexed by the enumerator's number, so assetTypeNames must keep the order of
  // AssetType.
  static const auto descriptions = prefixedNames(assetTypeNames, "Asset: ");
  return {EntityType::asset, descriptions[static_cast<size_t>(assetType)]};
}

Asset Asset::copyWith(const AssetPatch& patch) const {
  const double newCurrentValue = patch.currentValue       ? *patch.currentValue
                                 : (patch.value && !loan) ? *patch.value
                                                          : currentValue;
  // Passing the old inflation adjusted value keeps the constructor from resetting it to the new
  // equity. A patched balance leaves the loan's own currentBalance as it was, and an empty date in
  // the patch keeps the old one.
  return Asset({
      .id = id,
      .name = name,
      .assetType = assetType,
      .purchaseDate = purchaseDate,
      .purchasePrice = purchasePrice,
      .currentValue = newCurrentValue,
      .appreciationRate = appreciationRate,
      .loan = loan,
      .loanBalance = patch.loanBalance.value_or(loanBalance),
      .inflationAdjustedValue = patch.inflationAdjustedValue.value_or(inflationAdjustedValue),
      .generatedFrom = generatedFrom,
      .eventFrequency = patch.eventFrequency.value_or(eventFrequency),
      .startDate = patch.startDate ? patch.startDate : startDate,
      .endDate = patch.endDate ? patch.endDate : endDate,
  });
}

Json Asset::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  json["type"] = jsonName(assetType);
  // The market value, not the equity, goes out under this key, and fromJson reads it back as such.
  json["value"] = currentValue;
  json["purchaseDate"] = statejson::dateJson(purchaseDate);
  json["purchasePrice"] = purchasePrice;
  if (appreciationRate) json["appreciationRate"] = *appreciationRate;
  if (loan) {
    json["loan"] = loan->toJson();
    if (loanBalance != loan->currentBalance) json["loanBalance"] = loanBalance;
  }
  return json;
}

Asset Asset::fromJson(const Json& json, const DateTime& currentDate) {
  using namespace jsonread;
  std::string id = requiredString(json, "id");
  std::string name = requiredString(json, "name");
  const auto typeName = optionalString(json, "type");
  const AssetType type = typeName ? parseAssetType(*typeName).value_or(AssetType::other) : AssetType::other;
  const auto currentValueField = optionalNumber(json, "currentValue");
  const auto valueField = optionalNumber(json, "value");
  const double currentValue = currentValueField ? *currentValueField : valueField.value_or(0);
  const DateTime purchaseDate = statejson::readDate(json, "purchaseDate").value_or(currentDate);
  const double purchasePrice = optionalNumber(json, "purchasePrice").value_or(currentValue);
  const auto appreciationRate = optionalNumber(json, "appreciationRate");
  std::optional<AssetLoanTerms> loan;
  std::optional<double> loanBalance;
  // A loan of another kind, such as a number, counts as no loan. Its loanBalance is then not read
  // either, so the balance becomes 0.
  if (const Json* loanJson = find(json, "loan"); loanJson != nullptr && loanJson->is_object()) {
    loan = AssetLoanTerms::fromJson(*loanJson, currentDate);
    loanBalance = optionalNumber(json, "loanBalance");
  }
  return Asset({
      .id = std::move(id),
      .name = std::move(name),
      .assetType = type,
      .purchaseDate = purchaseDate,
      .purchasePrice = purchasePrice,
      .currentValue = currentValue,
      .appreciationRate = appreciationRate,
      .loan = std::move(loan),
      .loanBalance = loanBalance,
  });
}

}  // namespace kestrova::engine
