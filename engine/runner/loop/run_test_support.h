#pragma once

// A runner's set-up with one run's context on it, for the tests of the handlers.

#include <memory>
#include <utility>

#include "engine/runner/events/cash_policy_execution.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/financial_plan_runner.h"

namespace kestrova::engine::testing {

// Dereferences to the run's context, which is what the handlers take; `setup()` is the runner.
class TestRun {
 public:
  TestRun() = default;
  explicit TestRun(std::unique_ptr<FinancialPlanRunner> setup)
      : setup_(std::move(setup)),
        context_(std::make_unique<RunContext>(*setup_, setup_->plan().assumptionGenerators,
                                              cashPolicySettlementHookFor(*setup_))) {}

  TestRun(TestRun&&) = default;
  // The old context goes before its set-up: it borrows from the set-up until it ends.
  TestRun& operator=(TestRun&& other) noexcept {
    if (this == &other) return *this;
    context_.reset();
    setup_ = std::move(other.setup_);
    context_ = std::move(other.context_);
    return *this;
  }

  RunContext& operator*() const { return *context_; }
  RunContext* operator->() const { return context_.get(); }
  const FinancialPlanRunner& setup() const { return *setup_; }

 private:
  std::unique_ptr<FinancialPlanRunner> setup_;
  std::unique_ptr<RunContext> context_;
};

}  // namespace kestrova::engine::testing
