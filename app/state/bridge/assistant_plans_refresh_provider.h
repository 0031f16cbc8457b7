#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/services/assistant_bridge/assistant_plans_refresh.h"

namespace kestrova::app {

// Holds the one refresh that reloads the plans after the assistant's commits. It reloads only
// while no plan has unsaved edits, runs a waiting reload as soon as the edits are gone, and
// after a reload that published reads every plan's simulation settings again.
class AssistantPlansRefreshHolder : public reactive::Notifier<std::shared_ptr<AssistantPlansRefresh>>,
                                    public std::enable_shared_from_this<AssistantPlansRefreshHolder> {
 public:
  std::shared_ptr<AssistantPlansRefresh> build(reactive::Ref& ref) override;

 private:
  std::function<bool()> unsavedEditsTest() const;
  QCoro::Task<bool> reload();
};

extern const reactive::NotifierProvider<AssistantPlansRefreshHolder> assistantPlansRefreshProvider;

}  // namespace kestrova::app
