/*
 * Ties the bridge server's life to the access choice and the session database. The build watches
 * both, so a change to either disposes the old server and builds again. Requests then reach the
 * application through callbacks, which look up the current state each time they are called. They
 * hold weak pointers, because the handler can outlive the bridge, and each one copes with its
 * target being gone.
 */
#include "app/state/bridge/assistant_bridge_provider.h"

#include "app/services/app_error_log.h"
#include "app/services/application_support_folder.h"
#include "app/state/bridge/assistant_access_setting.h"
#include "app/state/bridge/assistant_activity_log.h"
#include "app/state/bridge/assistant_plan_projector.h"
#include "app/state/bridge/assistant_plans_refresh_provider.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_dirty_provider.h"

namespace kestrova::app {

QCoro::Task<bool> AssistantBridge::build(reactive::Ref& ref) {
  ref.keepAlive();
  // The old server closes, and its discovery file goes, before the next build starts one.
  ref.onDispose([weakSelf = weak_from_this()] {
    if (const auto self = weakSelf.lock()) self->stop();
  });
  const AssistantAccess access = co_await ref.watchFuture(assistantAccessSettingProvider);
  // The bridge may have been disposed during the wait; its dispose callback has then already run
  // and would not close a server started now. Returning before the database is watched also means
  // that a new database rebuilds nothing while access is off.
  if (access == AssistantAccess::off || !ref.isLive()) co_return false;
  const std::shared_ptr<TavorinDatabase> database = ref.watch(tavorinDatabaseProvider);
  // The handler may outlive the server by a request still being answered: it keeps its database.
  auto handler =
      std::shared_ptr<AssistantBridgeHandler>(new AssistantBridgeHandler(database.get(), handlerCallbacks(ref, access)),
                                              [database](AssistantBridgeHandler* owned) { delete owned; });
  server_ = AssistantBridgeServer::start(ref.read(applicationSupportFolderProvider), std::move(handler));
  co_return true;
}

void AssistantBridge::stop() {
  // The move empties server_ before the close, so a later stop finds nothing to close, whether it
  // comes from the dispose callback or from the close sequence.
  if (auto server = std::move(server_)) server->close();
}

AssistantBridgeHandler::Callbacks AssistantBridge::handlerCallbacks(reactive::Ref& ref, AssistantAccess startedWith) {
  const std::weak_ptr<AssistantBridge> weakSelf = weak_from_this();
  const std::weak_ptr<AssistantActivityLog> activity = ref.notifier(assistantActivityLogProvider);
  const std::weak_ptr<AssistantPlansRefresh> refresh = ref.read(assistantPlansRefreshProvider);
  return {
      .access =
          [weakSelf, startedWith] {
            const auto self = weakSelf.lock();
            if (!self || !self->isLive()) return AssistantAccess::off;
            // The choice is read per request. While the setting has no value, the access the
            // server was started with stands in.
            const auto current = self->ref().read(assistantAccessSettingProvider);
            return current.hasValue() ? current.value() : startedWith;
          },
      .hasUnsavedEdits =
          [weakSelf] {
            const auto self = weakSelf.lock();
            // A bridge that is gone counts as having unsaved edits, the answer that makes the
            // handler refuse a commit.
            return !self || !self->isLive() || self->ref().read(planDirtyProvider);
          },
      .recordActivity =
          [activity](const AssistantActivity& entry) {
            if (const auto log = activity.lock(); log && log->isLive()) log->record(entry);
          },
      .scheduleRefresh =
          [refresh] {
            if (const auto owned = refresh.lock()) owned->schedule();
          },
      .projector = ref.read(assistantPlanProjectorProvider),
      .reportUnexpectedError = [](std::exception_ptr error,
                                  const std::string& context) { reportUnexpectedError(context, error); },
  };
}

const reactive::AsyncNotifierProvider<AssistantBridge> assistantBridgeProvider("assistantBridgeProvider");

void startAssistantBridge(reactive::ProviderContainer& container) {
  // Reading builds it; the bridge keeps itself alive and holds its outcome as its value.
  container.read(assistantBridgeProvider);
}

QCoro::Task<void> stopAssistantBridge(reactive::ProviderContainer& container) {
  container.notifier(assistantBridgeProvider)->stop();
  co_return;
}

}  // namespace kestrova::app
