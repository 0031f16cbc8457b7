/*
 * Converts a whole backup between its JSON document and the envelope struct. Reading goes in
 * stages: nesting depth, schema version, presence and kind of the top-level values, the nested
 * readers, then the document limits and the uniqueness of ids. The first failure throws, so the
 * order of the stages decides which error a document with several faults gives. Simulation
 * settings are the exception: a damaged one is dropped and the rest still read.
 */
#include "app/data/backup/app_backup_envelope.h"

#include "app/data/backup/backed_up_record_json.h"
#include "app/data/backup/backup_record_ids.h"
#include "app/plan/document_limits.h"
#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::FormatError;
using engine::Json;

namespace {

template <typename Record>
Json jsonList(const std::vector<Record>& records) {
  // Starts as an array so that an empty vector is written as [] and not as null, which the reader
  // would refuse for "plans".
  Json list = Json::array();
  for (const Record& record : records) list.push_back(backupJson(record));
  return list;
}

// The text under `key` when it is non-empty; FormatError(message) otherwise.
std::string nonEmptyText(const Json& json, const char* key, const char* message) {
  const Json* value = engine::jsonread::find(json, key);
  // The null and kind tests come first because get_ref needs a string to look into.
  if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
    throw FormatError(message);
  }
  return value->get<std::string>();
}

// The object under `key`; FormatError(message) otherwise.
const Json& object(const Json& json, const char* key, const char* message) {
  const Json* value = engine::jsonread::find(json, key);
  if (value == nullptr || !value->is_object()) throw FormatError(message);
  // The reference points into `json`, so the document must outlive it.
  return *value;
}

// The list under `key`, or null for a list that may be absent and is; FormatError(message) otherwise.
const Json* list(const Json& json, const char* key, const char* message, bool mayBeAbsent) {
  const Json* value = engine::jsonread::find(json, key);
  // A JSON null counts as absent here. With mayBeAbsent false, as for "plans", null fails like any
  // other wrong kind.
  if (mayBeAbsent && (value == nullptr || value->is_null())) return nullptr;
  if (value == nullptr || !value->is_array()) throw FormatError(message);
  return value;
}

// A version written as 1.0 is stored as a real, so it fails the integer test and is reported as
// missing, while the integer 2 is reported as unsupported.
int64_t schemaVersionOf(const Json& json) {
  const Json* value = engine::jsonread::find(json, "schemaVersion");
  if (value == nullptr || !value->is_number_integer()) throw FormatError("Backup file is missing schemaVersion.");
  // The number is compared in the signedness it is stored with, so a large unsigned value is not
  // squeezed into int64_t first.
  if (value->is_number_unsigned() ? value->get<uint64_t>() != 1 : value->get<int64_t>() != 1) {
    throw FormatError("Unsupported backup schema version: " + value->dump() + ".");
  }
  return AppBackupEnvelope::currentSchemaVersion;
}

// Each element must be an object (FormatError(message) otherwise) and is read by `read`.
template <typename Read>
auto readObjects(const Json* elements, const char* message, Read read) {
  // The element type is whatever `read` returns for a JSON object, so one template serves plans,
  // entities and snapshots. An absent list gives an empty vector.
  std::vector<decltype(read(Json::object()))> records;
  if (elements == nullptr) return records;
  records.reserve(elements->size());
  for (const Json& element : *elements) {
    if (!element.is_object()) throw FormatError(message);
    records.push_back(read(element));
  }
  return records;
}

// Unlike readObjects, an element that is not an object is passed over instead of failing the
// backup. The settings that remain keep their order.
std::vector<SimulationSettings> readSimulationSettings(const Json* elements) {
  std::vector<SimulationSettings> settings;
  if (elements == nullptr) return settings;
  for (const Json& element : *elements) {
    if (!element.is_object()) continue;
    try {
      SimulationSettings read = SimulationSettings::fromJson(element);
      if (!read.planId.empty()) settings.push_back(std::move(read));
    } catch (const engine::KestrovaError&) {
      // A damaged document is left out: its plan falls back to default settings.
    }
  }
  return settings;
}

// Names and birth years within the document limits; each plan is held to them as it is read.
void requireEnvelopeWithinLimits(const AppBackupEnvelope& envelope) {
  // The checks throw at the first breach, in this order: state, household, entities, snapshot
  // items.
  requireWithinLimits(envelope.currentFinancialState);
  if (envelope.globalSettings.userContext) requireWithinLimits(*envelope.globalSettings.userContext);
  for (const BackedUpFinancialEntityRecord& entity : envelope.financialEntities) {
    requireNameWithinLimit(entity.name, "Financial entity \"" + entity.bookkeeping.localId + "\"");
  }
  for (const BackedUpFinancialSnapshotRecord& snapshot : envelope.financialSnapshots) {
    for (const BackedUpFinancialSnapshotItemRecord& item : snapshot.items) {
      requireNameWithinLimit(item.nameAtSnapshot, "Financial snapshot item \"" + item.bookkeeping.localId + "\"");
    }
  }
}

}  // namespace

Json AppBackupEnvelope::toJson() const {
  // Keys come out in the order they are assigned below, so moving a line changes the written
  // document.
  Json json = Json::object();
  json["schemaVersion"] = schemaVersion;
  json["exportedAt"] = exportedAt;
  json["current_date"] = currentDate;
  json["current_financial_state"] = currentFinancialState.toJson();
  json["appVersion"] = appVersion;
  json["globalSettings"] = globalSettings.toJson();
  json["plans"] = jsonList(plans);
  json["financial_entities"] = jsonList(financialEntities);
  json["financial_snapshots"] = jsonList(financialSnapshots);
  // Leaving the key out reads back as an empty vector, because the reader lets this list be
  // absent.
  if (!simulationSettings.empty()) {
    Json list = Json::array();
    for (const SimulationSettings& settings : simulationSettings) list.push_back(settings.toJson());
    json["simulationSettings"] = std::move(list);
  }
  return json;
}

AppBackupEnvelope AppBackupEnvelope::fromJson(const Json& json) {
  // Runs before any nested reader descends into the document.
  engine::requireJsonNestingWithinLimit(json);
  const int64_t schemaVersion = schemaVersionOf(json);
  std::string exportedAt = nonEmptyText(json, "exportedAt", "Backup file is missing exportedAt.");
  std::string appVersion = nonEmptyText(json, "appVersion", "Backup file is missing appVersion.");
  const Json& settings = object(json, "globalSettings", "Backup file is missing a globalSettings object.");
  std::string currentDate = nonEmptyText(json, "current_date", "Backup file is missing current_date.");
  const Json& state = object(json, "current_financial_state", "Backup file is missing current_financial_state.");
  // All four list checks finish before any content is read, so a malformed simulationSettings is
  // reported ahead of a date that does not parse.
  const Json* plans = list(json, "plans", "Backup file is missing a plans list.", false);
  const Json* entities = list(json, "financial_entities", "Backup financial_entities must be a list.", true);
  const Json* snapshots = list(json, "financial_snapshots", "Backup financial_snapshots must be a list.", true);
  const Json* simulation = list(json, "simulationSettings", "Backup simulationSettings must be a list.", true);

  // Must be parsed before currentDate is moved into the envelope. The state below is read with
  // this UTC date.
  const engine::DateTime stateDate = engine::DateTime::parse(currentDate).toUtc();
  // Braced initialisers run in the order written, so nested errors surface in that order: state,
  // global settings, plans, entities, snapshots.
  AppBackupEnvelope envelope{
      .schemaVersion = schemaVersion,
      .exportedAt = std::move(exportedAt),
      .currentDate = std::move(currentDate),
      .currentFinancialState = engine::CurrentFinancialState::fromJson(state, stateDate),
      .appVersion = std::move(appVersion),
      .globalSettings = GlobalSettings::fromJson(settings),
      .plans = readObjects(plans, "Backup plan entry must be a JSON object.", readBackedUpPlanRecord),
      .financialEntities =
          readObjects(entities, "Backup financial entity must be a JSON object.", readBackedUpEntityRecord),
      .financialSnapshots =
          readObjects(snapshots, "Backup financial snapshot must be a JSON object.", readBackedUpSnapshotRecord),
      .simulationSettings = readSimulationSettings(simulation),
  };
  // Limits come before ids: a document that breaks both rules reports the limit.
  requireEnvelopeWithinLimits(envelope);
  requireUniqueRecordIds(envelope);
  return envelope;
}

}  // namespace kestrova::app
