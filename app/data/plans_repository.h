#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/data/backed_up_plan_record.h"
#include "app/data/external_plan_change.h"
#include "app/data/plan_load_diagnostic_sink.h"
#include "app/data/raw_plan_document.h"
#include "app/store/plan_tables.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// The plans of the session database, one row of `plans` per plan. Removals are soft deletes;
// reads see active rows only, writes find a row by id whether it is active or not. Each write
// is one write unit: on its own, or nested in the caller's unit when given one. Rows whose
// document cannot be read load as repaired plans and are reported to the diagnostic sink; the
// read never rewrites them. Keeps no state between calls.
class PlansRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database. Without a sink
  // diagnostics are dropped.
  explicit PlansRepository(TavorinDatabase* database, PlanLoadDiagnosticSink* diagnosticSink = nullptr,
                           Clock clock = engine::DateTime::now);

  // The plans of loadBackedUpPlanRecords, in the same order.
  std::vector<engine::FinancialPlan> loadAll() const;
  // Every active plan, oldest created first, with its revision.
  std::vector<BackedUpPlanRecord> loadBackedUpPlanRecords() const;
  // Every active plan's stored text, oldest created first, not decoded.
  std::vector<RawPlanDocument> loadRawPlanDocuments() const;

  // Inserts a new row; fails when any row, even a soft-deleted one, has the plan's id.
  QCoro::Task<engine::FinancialPlan> create(engine::FinancialPlan plan);
  engine::FinancialPlan create(UserDataWriteContext& unit, const engine::FinancialPlan& plan);

  // Inserts the plan's row, or rewrites it and revives it when soft-deleted.
  QCoro::Task<> update(engine::FinancialPlan plan);
  void update(UserDataWriteContext& unit, const engine::FinancialPlan& plan);

  // Soft-deletes the plan's active row; a missing or deleted row is left alone.
  QCoro::Task<> deletePlan(std::string planId);
  void deletePlan(UserDataWriteContext& unit, const std::string& planId);

  // Makes `plans` the complete set of active plans. Every listed plan's row is rewritten, but
  // only those in `changedPlanIds` get a new revision; active plans not listed are soft-deleted.
  QCoro::Task<> replaceAll(std::vector<engine::FinancialPlan> plans, std::unordered_set<std::string> changedPlanIds);
  void replaceAll(UserDataWriteContext& unit, const std::vector<engine::FinancialPlan>& plans,
                  const std::unordered_set<std::string>& changedPlanIds);

  // Removes every plan row and inserts the records afresh, each created and modified at its
  // revision (now when it has none). Rows that refer to plans must be gone first.
  QCoro::Task<> replaceAllBackedUpPlanRecords(std::vector<BackedUpPlanRecord> records);
  void replaceAllBackedUpPlanRecords(UserDataWriteContext& unit, const std::vector<BackedUpPlanRecord>& records);

  // Applies the assistant's batch all or nothing: each change must quote the plan's current
  // revision (none for a plan without an active row). Yields each upserted plan's new revision;
  // revisions of one plan strictly increase even when the clock stands still or goes back.
  // Throws ExternalPlanConflict or InvalidExternalPlan naming the change's id; a plan past the
  // document limits is an InvalidExternalPlan with the limit as its reason.
  QCoro::Task<engine::OrderedMap<std::string, std::string>> applyExternalChanges(
      std::vector<ExternalPlanChange> changes);
  engine::OrderedMap<std::string, std::string> applyExternalChanges(UserDataWriteContext& unit,
                                                                    const std::vector<ExternalPlanChange>& changes);

 private:
  std::optional<PlanRow> findRow(const std::string& planId) const;
  std::vector<PlanRow> activeRowsOldestFirst() const;
  engine::FinancialPlan decode(const PlanRow& row) const;
  std::string nowText() const;

  // Inserts the plan at `revision`, or rewrites the stored row's content at `revision`, clearing
  // its deletion and keeping its creation time.
  void writePlan(const std::optional<PlanRow>& stored, const engine::FinancialPlan& plan, const std::string& planJson,
                 const std::string& revision);
  void insertPlan(const engine::FinancialPlan& plan, const std::string& planJson, const std::string& createdAt,
                  const std::string& updatedAt);
  void softDelete(const PlanRow& row, const std::string& deletedAt);
  void applyExternalChange(const ExternalPlanChange& change, engine::OrderedMap<std::string, std::string>& revisions);

  TavorinDatabase& database_;
  PlanLoadDiagnosticSink* diagnosticSink_;
  Clock clock_;
};

}  // namespace kestrova::app
