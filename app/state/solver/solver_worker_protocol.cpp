/*
 * Turns worker messages into JSON and back. Writing picks the form by the variant's alternative;
 * reading tries the progress decoder first, then goes by the "type" text. Messages of an unknown
 * type give no value, but a done message without an object as its result throws.
 */
#include "app/state/solver/solver_worker_protocol.h"

#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

// Gives no value unless the message is an object with a string under "type", so the caller can
// compare the outcome without further checks.
std::optional<std::string> typeOf(const engine::Json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return std::nullopt;
  return type->get<std::string>();
}

// A value's text: strings as they are, anything else as JSON.
std::string textOf(const engine::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A null counts as missing and takes the fallback, an empty string is kept, and a number such as
// 42 becomes "42".
std::string textOr(const engine::Json& message, const char* key, std::string fallback) {
  const auto found = message.find(key);
  if (found == message.end() || found->is_null()) return fallback;
  return textOf(*found);
}

}  // namespace

engine::Json toJson(const SolverWorkerMessage& message) {
  // The stated return type lets the braced lists become Json and gives all alternatives the one
  // type std::visit requires. The last branch takes whatever the earlier ones leave, which is the
  // error message.
  return std::visit(
      [](const auto& known) -> engine::Json {
        using T = std::decay_t<decltype(known)>;
        if constexpr (std::is_same_v<T, SolverControlReadyMessage>) {
          return {{"type", "solverControlReady"}, {"port", known.port}};
        } else if constexpr (std::is_same_v<T, engine::SolverProgressEvent>) {
          return known.toJson();
        } else if constexpr (std::is_same_v<T, SolverDoneMessage>) {
          return {{"type", "solverDone"}, {"result", known.result.toJson()}};
        } else {
          return {{"type", "solverError"}, {"error", known.error}, {"stackTrace", known.stackTrace}};
        }
      },
      message);
}

std::optional<SolverWorkerMessage> decodeSolverWorkerMessage(const engine::Json& message) {
  if (auto progress = engine::decodeSolverProgressEvent(message)) return SolverWorkerMessage(std::move(*progress));
  const std::optional<std::string> type = typeOf(message);
  // An empty type equals none of these texts, so it falls through to the final return.
  if (type == "solverControlReady") {
    const auto port = message.find("port");
    if (port == message.end() || !port->is_number_integer()) return std::nullopt;
    return SolverControlReadyMessage{port->get<int64_t>()};
  }
  if (type == "solverDone") {
    // A missing result becomes a null value and so fails the object check below like any other
    // wrong value.
    const engine::Json result = message.contains("result") ? message.at("result") : engine::Json();
    if (!result.is_object()) throw engine::ArgumentError("Expected an object, got " + textOf(result));
    return SolverDoneMessage{engine::SolverResult::fromJson(result)};
  }
  if (type == "solverError") {
    return SolverErrorMessage{textOr(message, "error", "Solver failed"), textOr(message, "stackTrace", "")};
  }
  return std::nullopt;
}

}  // namespace kestrova::app
