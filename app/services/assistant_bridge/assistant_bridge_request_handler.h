#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "engine/base/json.h"

namespace kestrova::app {

// What the bridge server hands an admitted request to.
class AssistantBridgeRequestHandler {
 public:
  virtual ~AssistantBridgeRequestHandler() = default;
  // The method's result as compact JSON text. AssistantBridgeError for an answer the peer is
  // meant to see; any other error is answered as an internal error. `params` still holds "token".
  virtual QCoro::Task<std::string> handle(std::string method, engine::Json params) = 0;
};

}  // namespace kestrova::app
