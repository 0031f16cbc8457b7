#pragma once

#include <functional>

#include "app/data/plan_load_diagnostic_sink.h"

namespace kestrova::app {

// The sink the plans service installs: in a development build it hands each diagnostic on (to
// the diagnostics list); in a release build it discards them.
class DebugPlanLoadDiagnosticSink : public PlanLoadDiagnosticSink {
 public:
  DebugPlanLoadDiagnosticSink(bool enabled, std::function<void(const PlanLoadDiagnostic&)> record)
      : enabled_(enabled), record_(std::move(record)) {}

  void write(const PlanLoadDiagnostic& diagnostic) override {
    if (enabled_ && record_) record_(diagnostic);
  }

 private:
  bool enabled_;
  std::function<void(const PlanLoadDiagnostic&)> record_;
};

}  // namespace kestrova::app
