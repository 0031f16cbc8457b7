#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/data/plans_repository.h"

namespace kestrova::app {

// The plans repository as the state containers reach it, with the sink it reports repairs to.
// Every result and error is the repository's own.
class PlansService {
 public:
  PlansService(TavorinDatabase* database, std::shared_ptr<PlanLoadDiagnosticSink> sink)
      : sink_(std::move(sink)), repository_(database, sink_.get()) {}

  std::vector<engine::FinancialPlan> loadAll() const { return repository_.loadAll(); }
  std::vector<BackedUpPlanRecord> loadBackedUpPlanRecords() const { return repository_.loadBackedUpPlanRecords(); }
  // Each write is a unit of its own, awaited by the caller; the service must outlive it.
  QCoro::Task<engine::FinancialPlan> create(engine::FinancialPlan plan) { return repository_.create(std::move(plan)); }
  QCoro::Task<> update(engine::FinancialPlan plan) { return repository_.update(std::move(plan)); }
  QCoro::Task<> deletePlan(std::string planId) { return repository_.deletePlan(std::move(planId)); }
  QCoro::Task<> replaceAll(std::vector<engine::FinancialPlan> plans, std::unordered_set<std::string> changedPlanIds) {
    return repository_.replaceAll(std::move(plans), std::move(changedPlanIds));
  }
  QCoro::Task<> replaceAllBackedUpPlanRecords(std::vector<BackedUpPlanRecord> records) {
    return repository_.replaceAllBackedUpPlanRecords(std::move(records));
  }
  // Hands the diagnostic to the sink.
  void recordDiagnostic(const PlanLoadDiagnostic& diagnostic) { sink_->write(diagnostic); }

  // For writes that join a caller's write unit.
  PlansRepository& repository() { return repository_; }

 private:
  std::shared_ptr<PlanLoadDiagnosticSink> sink_;
  PlansRepository repository_;
};

}  // namespace kestrova::app
