/*
 * Reads and writes a locality's tax pipeline: a named starting base plus lists of adjustments.
 * Reading first refuses foreign keys, then resolves the base, then fills the lists, and this order
 * decides which error a pack with several faults reports.
 */
#include "engine/tax/rules/local_tax_pipeline.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

using Field = TaxAdjustmentListField<LocalTaxPipeline>;
// Pairs each JSON key with its member. The key check, the reader and the writer all work from this
// table, so a list added here is accepted, read and written alike.
constexpr std::array<Field, 3> adjustmentLists{{
    {"subtractions", &LocalTaxPipeline::subtractions},
    {"exemptions", &LocalTaxPipeline::exemptions},
    {"credits", &LocalTaxPipeline::credits},
}};

bool isPipelineKey(std::string_view key) {
  return key == "starting_base" || std::any_of(adjustmentLists.begin(), adjustmentLists.end(),
                                               [&](const Field& field) { return field.key == key; });
}

}  // namespace

LocalTaxPipeline LocalTaxPipeline::fromJson(const Json& object) {
  // Foreign keys are collected before throwing, so one message names them all, separated by
  // commas.
  std::string unsupported;
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    if (isPipelineKey(entry.key())) continue;
    if (!unsupported.empty()) unsupported += ", ";
    unsupported += entry.key();
  }
  if (!unsupported.empty()) throw FormatError("local_pipeline does not support " + unsupported);

  const std::string* startingBase = nonEmptyText(member(object, "starting_base"));
  if (startingBase == nullptr) throw FormatError("local_pipeline requires starting_base");
  LocalTaxPipeline pipeline;
  // The default base in the struct does not stand in for a missing one; by this point a text is
  // present and is resolved by name.
  pipeline.startingBase = localTaxBaseSourceFromConfigKey(*startingBase);
  readAdjustmentLists(object, adjustmentLists, "local_pipeline.", pipeline);
  return pipeline;
}

Json LocalTaxPipeline::toJson() const {
  Json json = Json::object();
  json["starting_base"] = jsonName(startingBase);
  writeAdjustmentLists(json, adjustmentLists, *this);
  return json;
}

}  // namespace kestrova::engine
