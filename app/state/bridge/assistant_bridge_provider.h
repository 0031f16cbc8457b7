#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "app/reactive/notifier.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/providers.h"
#include "app/services/assistant_bridge/assistant_bridge_handler.h"
#include "app/services/assistant_bridge/assistant_bridge_server.h"

namespace kestrova::app {

// Runs the assistant bridge while the user's access choice is not off: true while a server
// runs. Every new choice, and a new session database, stops the running server (its discovery
// file goes with it) before a new one starts with a new port and token. A server that cannot
// start leaves the error as the value; choosing again retries.
class AssistantBridge : public reactive::AsyncNotifier<bool>, public std::enable_shared_from_this<AssistantBridge> {
 public:
  QCoro::Task<bool> build(reactive::Ref& ref) override;

  // Closes the running server, if any; the value stays as it is. A second call does nothing.
  void stop();

 private:
  AssistantBridgeHandler::Callbacks handlerCallbacks(reactive::Ref& ref, AssistantAccess startedWith);

  std::unique_ptr<AssistantBridgeServer> server_;
};

extern const reactive::AsyncNotifierProvider<AssistantBridge> assistantBridgeProvider;

// Start-up's part: builds the bridge, which starts its server in the background when the stored
// access is not off. Start-up neither waits for it nor fails because of it; a failure stays in
// the container for the settings page to show.
void startAssistantBridge(reactive::ProviderContainer& container);

// The close sequence's part: closes the running server, if any, and removes its discovery file.
QCoro::Task<void> stopAssistantBridge(reactive::ProviderContainer& container);

}  // namespace kestrova::app
