#pragma once

#include <string>

namespace kestrova::app {

// A stored plan that had to be repaired or rewritten while it was loaded.
struct PlanLoadDiagnostic {
  std::string planId;
  std::string message;

  bool operator==(const PlanLoadDiagnostic&) const = default;
};

// Where the plans repository reports the plans it repaired.
class PlanLoadDiagnosticSink {
 public:
  virtual ~PlanLoadDiagnosticSink() = default;
  virtual void write(const PlanLoadDiagnostic& diagnostic) = 0;
};

}  // namespace kestrova::app
