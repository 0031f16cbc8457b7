#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/json.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_result.h"

namespace kestrova::app {

// The messages between the application and a long-lived solver worker, in their JSON forms.
// The worker sends its control channel first, then progress, then one done or error message;
// the application's only message is solverCancelMessage.

// {"type": "solverControlReady", "port": the worker's control channel}.
struct SolverControlReadyMessage {
  int64_t port = 0;
};

// {"type": "solverDone", "result": the result's JSON}.
struct SolverDoneMessage {
  engine::SolverResult result;
};

// {"type": "solverError", "error": text, "stackTrace": text}.
struct SolverErrorMessage {
  std::string error;
  std::string stackTrace;
};

using SolverWorkerMessage =
    std::variant<SolverControlReadyMessage, engine::SolverProgressEvent, SolverDoneMessage, SolverErrorMessage>;

inline constexpr std::string_view solverCancelMessage = "cancel";
// How long an exited worker may still deliver its result before the run fails.
inline constexpr std::chrono::milliseconds solverExitGrace{10};

engine::Json toJson(const SolverWorkerMessage& message);

// The message a map stands for, tested in this order: a progress event, "solverControlReady",
// "solverDone", "solverError"; none for anything else. An error without "error" reads as
// "Solver failed", without "stackTrace" as empty. The result of "solverDone" must be an object
// (ArgumentError "Expected an object, got " and the value); its reader's errors pass through.
std::optional<SolverWorkerMessage> decodeSolverWorkerMessage(const engine::Json& message);

}  // namespace kestrova::app
