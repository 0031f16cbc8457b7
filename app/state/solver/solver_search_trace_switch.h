#pragma once

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// Whether a Find Answers answer lists the steps of its search: a developer's view, off unless
// turned on; nothing in Find Answers turns it on. Gone when nothing reads it.
class SolverSearchTraceSwitch : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;
  void set(bool shown);
};

extern const reactive::NotifierProvider<SolverSearchTraceSwitch> showSolverSearchTraceProvider;

}  // namespace kestrova::app
