#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/json.h"

namespace kestrova::app {

// An error answer of the assistant bridge that the peer is meant to see: a JSON-RPC error code,
// its message and, when there is something to add, a data object.
class AssistantBridgeError : public engine::KestrovaError {
 public:
  AssistantBridgeError(int64_t code, const std::string& message, std::optional<engine::Json> data = std::nullopt)
      : engine::KestrovaError(message), code_(code), data_(std::move(data)) {}
  const char* typeName() const noexcept override { return "AssistantBridgeError"; }

  int64_t code() const noexcept { return code_; }
  const std::optional<engine::Json>& data() const noexcept { return data_; }

 private:
  int64_t code_;
  std::optional<engine::Json> data_;
};

}  // namespace kestrova::app
