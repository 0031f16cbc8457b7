#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"
#include "engine/state/income_type.h"
#include "engine/tax/plan_action_category.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

class Income;
struct TaxableAggregationKey;
struct TaxableFlow;

// The texts of a flow's record, made only when the tax year keeps the record.
struct TaxableRecordTexts {
  std::string id;
  std::string name;
  std::optional<std::string> generatedFromId;
  // The reporter's details, a JSON object.
  Json metadata = Json::object();
};

// One taxable flow of a tax year, or the merged flows of one bucket.
struct TaxableRecord {
  // The reported entity's id, or the bucket's record id.
  std::string id;
  std::string name;
  // Negative for a capital loss.
  double amount = 0;
  EntityType entityType = EntityType::income;
  std::optional<std::string> generatedFromId;
  TaxTreatment taxTreatment = TaxTreatment::unknown;
  PlanActionCategory category = PlanActionCategory::income;
  // For a bucket, the time of the latest record merged into it.
  DateTime time;
  // The reporter's details ("incomeType", "ownerId", ...), a JSON object.
  Json metadata = Json::object();

  // The record of `flow` at `time` with its texts.
  static TaxableRecord of(const TaxableFlow& flow, TaxableRecordTexts texts, const DateTime& time);

  // taxDeferred and taxFree records stay among the year's records but count for nothing.
  bool counts() const { return taxTreatment != TaxTreatment::taxDeferred && taxTreatment != TaxTreatment::taxFree; }
  // The metadata text or flag under `key`; none when absent or of another kind.
  std::optional<std::string> metadataText(std::string_view key) const;
  std::optional<bool> metadataFlag(std::string_view key) const;
  // The "incomeType" metadata's type; customIncome when missing or unknown.
  IncomeType incomeType() const;
  // The one-time entity a calculator sees for the record; null for kinds no calculator taxes.
  // Unknown or missing type names fall back to the custom types.
  EntityPtr toEntity() const;
  // The amount of a counting custom-income record that stands for a distribution out of a
  // tax-deferred account; 0 for any other record.
  double retirementDistributionAmount() const;
};

// Source names of the custom incomes that stand for distributions out of tax-deferred accounts.
bool isRetirementDistributionSource(std::string_view sourceName);

// The metadata of a run's record of an income occurrence: its type, source name, owner, its own
// id as the source of wages subject to Social Security tax, and its investment-income flag.
Json incomeRecordMetadata(const Income& income);

}  // namespace kestrova::engine
