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
  engine::FinancialPlan create(const engine::FinancialPlan& plan) { return repository_.create(plan); }
  void update(const engine::FinancialPlan& plan) { repository_.update(plan); }
  void deletePlan(const std::string& planId) { repository_.deletePlan(planId); }
  void replaceAll(const std::vector<engine::FinancialPlan>& plans,
                  const std::unordered_set<std::string>& changedPlanIds) {
    repository_.replaceAll(plans, changedPlanIds);
  }
  void replaceAllBackedUpPlanRecords(const std::vector<BackedUpPlanRecord>& records) {
    repository_.replaceAllBackedUpPlanRecords(records);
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
