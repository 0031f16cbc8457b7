#pragma once

#include <memory>

#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/state/asset_loan_terms.h"
#include "engine/state/asset_type.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

struct AssetParams {
  std::string id;
  std::string name;
  AssetType assetType = AssetType::other;
  DateTime purchaseDate;
  double purchasePrice = 0;
  double currentValue = 0;
  std::optional<double> appreciationRate;
  std::optional<AssetLoanTerms> loan;
  std::optional<double> loanBalance;             // defaults to the loan's current balance, else 0
  std::optional<double> inflationAdjustedValue;  // defaults to the equity
  EntityPtr generatedFrom;
  std::optional<Frequency> eventFrequency;  // defaults to monthly with a loan, quarterly without
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

struct AssetPatch {
  std::optional<double> currentValue;
  // Taken as the new current value only for an asset without a loan.
  std::optional<double> value;
  std::optional<double> loanBalance;
  std::optional<double> inflationAdjustedValue;
  std::optional<Frequency> eventFrequency;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

// A physical asset, possibly financed. Its entity value is the owner's equity: the current
// market value less the loan balance.
class Asset : public Entity {
 public:
  explicit Asset(AssetParams params);

  AssetType assetType;
  DateTime purchaseDate;
  double purchasePrice;
  double currentValue;
  std::optional<double> appreciationRate;
  std::optional<AssetLoanTerms> loan;
  double loanBalance;

  std::shared_ptr<Entity> clone() const override { return std::make_shared<Asset>(*this); }
  EntityMeta meta() const override;
  Asset copyWith(const AssetPatch& patch) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::asset; }

  Json toJson() const;
  // Missing dates default to `currentDate`.
  static Asset fromJson(const Json& json, const DateTime& currentDate);
};

}  // namespace kestrova::engine
