#include "app/data/plans_repository.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "app/data/external_plan_errors.h"
#include "app/data/plan_row_decoding.h"
#include "app/data/repository_write_units.h"
#include "app/data/row_queries.h"
#include "app/data/row_time_texts.h"
#include "app/plan/document_limits.h"
#include "app/store/sql/table_writes.h"

namespace kestrova::app {

using engine::DateTime;
using engine::FinancialPlan;
using engine::Json;
using Revisions = engine::OrderedMap<std::string, std::string>;

namespace {

std::string compactJson(const FinancialPlan& plan) {
  return plan.toJson().dump();
}

// A revision after `current` (when it is one), so that revisions of a plan never repeat or go back.
DateTime revisionAfter(const std::optional<std::string>& current, const DateTime& now) {
  if (!current) return now;
  try {
    const DateTime stored = DateTime::parse(*current);
    return now.isAfter(stored) ? now : stored.add(DateTime::Duration(1));
  } catch (const engine::KestrovaError&) {
    return now;
  }
}

}  // namespace

PlansRepository::PlansRepository(TavorinDatabase* database, PlanLoadDiagnosticSink* diagnosticSink, Clock clock)
    : database_(requireInjectedDatabase(database)), diagnosticSink_(diagnosticSink), clock_(std::move(clock)) {}

std::vector<FinancialPlan> PlansRepository::loadAll() const {
  std::vector<FinancialPlan> plans;
  for (auto& record : loadBackedUpPlanRecords()) plans.push_back(std::move(record.plan));
  return plans;
}

std::vector<BackedUpPlanRecord> PlansRepository::loadBackedUpPlanRecords() const {
  std::vector<BackedUpPlanRecord> records;
  for (const PlanRow& row : activeRowsOldestFirst()) records.push_back({decode(row), row.bookkeeping.updatedAt});
  return records;
}

std::vector<RawPlanDocument> PlansRepository::loadRawPlanDocuments() const {
  std::vector<RawPlanDocument> documents;
  for (const PlanRow& row : activeRowsOldestFirst()) documents.push_back({row.planJson, row.bookkeeping.updatedAt});
  return documents;
}

QCoro::Task<FinancialPlan> PlansRepository::create(FinancialPlan plan) {
  co_return co_await database_.writeUserData([&](UserDataWriteContext& unit) { return create(unit, plan); });
}

FinancialPlan PlansRepository::create(UserDataWriteContext& unit, const FinancialPlan& plan) {
  nestedUnit(unit, [&] {
    const std::string now = nowText();
    insertPlan(plan, compactJson(plan), now, now);
  });
  return plan;
}

QCoro::Task<> PlansRepository::update(FinancialPlan plan) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { update(unit, plan); });
}

void PlansRepository::update(UserDataWriteContext& unit, const FinancialPlan& plan) {
  nestedUnit(unit, [&] { writePlan(findRow(plan.id), plan, compactJson(plan), nowText()); });
}

QCoro::Task<> PlansRepository::deletePlan(std::string planId) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { deletePlan(unit, planId); });
}

void PlansRepository::deletePlan(UserDataWriteContext& unit, const std::string& planId) {
  nestedUnit(unit, [&] {
    const std::optional<PlanRow> row = findRow(planId);
    if (row && !row->bookkeeping.deletedAt) softDelete(*row, nowText());
  });
}

QCoro::Task<> PlansRepository::replaceAll(std::vector<FinancialPlan> plans,
                                          std::unordered_set<std::string> changedPlanIds) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { replaceAll(unit, plans, changedPlanIds); });
}

void PlansRepository::replaceAll(UserDataWriteContext& unit, const std::vector<FinancialPlan>& plans,
                                 const std::unordered_set<std::string>& changedPlanIds) {
  nestedUnit(unit, [&] {
    const std::vector<PlanRow> rows = selectRows<PlanRow>(database_.connection(), planRowsTable(), "");
    std::unordered_map<std::string, const PlanRow*> rowsById;
    for (const PlanRow& row : rows) rowsById.emplace(row.bookkeeping.localId, &row);
    std::unordered_set<std::string> listedIds;
    for (const FinancialPlan& plan : plans) listedIds.insert(plan.id);
    const std::string now = nowText();

    for (const FinancialPlan& plan : plans) {
      const auto stored = rowsById.find(plan.id);
      const std::optional<PlanRow> row =
          stored == rowsById.end() ? std::nullopt : std::optional<PlanRow>(*stored->second);
      const std::string revision = row && !changedPlanIds.contains(plan.id) ? row->bookkeeping.updatedAt : now;
      writePlan(row, plan, compactJson(plan), revision);
    }
    for (const PlanRow& row : rows) {
      if (!row.bookkeeping.deletedAt && !listedIds.contains(row.bookkeeping.localId)) softDelete(row, now);
    }
  });
}

QCoro::Task<> PlansRepository::replaceAllBackedUpPlanRecords(std::vector<BackedUpPlanRecord> records) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { replaceAllBackedUpPlanRecords(unit, records); });
}

void PlansRepository::replaceAllBackedUpPlanRecords(UserDataWriteContext& unit,
                                                    const std::vector<BackedUpPlanRecord>& records) {
  nestedUnit(unit, [&] {
    const std::string now = nowText();
    sql::deleteAllRows(database_.connection(), planRowsTable());
    for (const BackedUpPlanRecord& record : records) {
      const std::string revision = record.lastModified && !record.lastModified->empty() ? *record.lastModified : now;
      insertPlan(record.plan, compactJson(record.plan), revision, revision);
    }
  });
}

QCoro::Task<Revisions> PlansRepository::applyExternalChanges(std::vector<ExternalPlanChange> changes) {
  co_return co_await database_.writeUserData(
      [&](UserDataWriteContext& unit) { return applyExternalChanges(unit, changes); });
}

Revisions PlansRepository::applyExternalChanges(UserDataWriteContext& unit,
                                                const std::vector<ExternalPlanChange>& changes) {
  return nestedUnit(unit, [&] {
    Revisions revisions;
    for (const ExternalPlanChange& change : changes) applyExternalChange(change, revisions);
    return revisions;
  });
}

void PlansRepository::applyExternalChange(const ExternalPlanChange& change, Revisions& revisions) {
  const std::optional<PlanRow> row = findRow(change.id);
  const std::optional<std::string> currentRevision =
      row && !row->bookkeeping.deletedAt ? std::optional<std::string>(row->bookkeeping.updatedAt) : std::nullopt;
  if (change.baseLastModified != currentRevision) throw ExternalPlanConflict(change.id);
  const std::string revision = timestampText(revisionAfter(currentRevision, clock_()));

  if (!change.plan) {
    if (currentRevision) softDelete(*row, revision);
    return;
  }
  Json document = *change.plan;
  if (document.is_object()) document.erase("lastModified");
  const FinancialPlan plan = FinancialPlan::decode(document).plan;
  if (plan.id != change.id) throw InvalidExternalPlan(change.id);
  try {
    requireWithinLimits(document, plan);
  } catch (const DocumentLimitExceeded& exceeded) {
    throw InvalidExternalPlan(change.id, exceeded.what());
  }
  revisions.insertOrAssign(change.id, revision);
  // Stored as the assistant sent it, not as this app would write the decoded plan.
  writePlan(row, plan, document.dump(), revision);
}

std::optional<PlanRow> PlansRepository::findRow(const std::string& planId) const {
  return selectFirstRow<PlanRow>(database_.connection(), planRowsTable(), "WHERE \"local_id\" = ?", {planId});
}

std::vector<PlanRow> PlansRepository::activeRowsOldestFirst() const {
  std::vector<PlanRow> rows = selectRows<PlanRow>(database_.connection(), planRowsTable(),
                                                  "WHERE \"deleted_at\" IS NULL ORDER BY \"created_at\" ASC");
  // By instant: creation times of differing precision sort wrongly as text. A time that cannot
  // be read goes last, in text order.
  std::vector<std::pair<std::optional<int64_t>, size_t>> order;
  for (size_t index = 0; index < rows.size(); ++index)
    order.emplace_back(timestampInstant(rows[index].bookkeeping.createdAt), index);
  std::stable_sort(order.begin(), order.end(), [](const auto& left, const auto& right) {
    if (left.first.has_value() != right.first.has_value()) return left.first.has_value();
    return left.first < right.first;
  });
  std::vector<PlanRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& [instant, index] : order) sorted.push_back(std::move(rows[index]));
  return sorted;
}

FinancialPlan PlansRepository::decode(const PlanRow& row) const {
  DecodedPlanRow decoded = decodePlanRow(row, clock_());
  if (decoded.diagnostic && diagnosticSink_) diagnosticSink_->write(*decoded.diagnostic);
  return std::move(decoded.plan);
}

std::string PlansRepository::nowText() const {
  return timestampText(clock_());
}

void PlansRepository::writePlan(const std::optional<PlanRow>& stored, const FinancialPlan& plan,
                                const std::string& planJson, const std::string& revision) {
  if (!stored) {
    insertPlan(plan, planJson, revision, revision);
    return;
  }
  const PlanRowsCompanion content{.bookkeeping = BookkeepingSlots::changedAndUndeleted(stored->bookkeeping, revision),
                                  .name = plan.name,
                                  .planJson = planJson,
                                  .startDay = utcDayText(plan.startDate),
                                  .endDay = utcDayText(plan.endDate)};
  sql::update(database_.connection(), content.values(), stored->bookkeeping.localId);
}

void PlansRepository::insertPlan(const FinancialPlan& plan, const std::string& planJson, const std::string& createdAt,
                                 const std::string& updatedAt) {
  PlanRowsCompanion record = PlanRowsCompanion::insert(plan.id, plan.name, planJson, createdAt, updatedAt, 1);
  record.startDay = utcDayText(plan.startDate);
  record.endDay = utcDayText(plan.endDate);
  sql::insert(database_.connection(), record.values());
}

void PlansRepository::softDelete(const PlanRow& row, const std::string& deletedAt) {
  const PlanRowsCompanion deletion{.bookkeeping = BookkeepingSlots::softDeleted(row.bookkeeping, deletedAt)};
  sql::update(database_.connection(), deletion.values(), row.bookkeeping.localId);
}

}  // namespace kestrova::app
