#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/services/assistant_bridge/assistant_bridge_error.h"
#include "engine/base/json.h"

// The JSON-RPC 2.0 framing of the assistant bridge: one request line in, one answer line out.
namespace kestrova::app::bridgeprotocol {

// A request line that passed the envelope: the request object and its "id" as the answer
// writes it.
struct Request {
  engine::Json object;
  // JSON text: "null" when the request has no "id"; a number as the request wrote it, since
  // one beyond 64 bits read as a double would come back with other digits.
  std::string idJson;
};

// The request of a line, or none when the line gets no answer at all: bytes that are not
// UTF-8, text that does not begin with "{" after leading white space or is not JSON, a value
// that is not an object, or an object whose "jsonrpc" is not "2.0". Takes time linear in the
// line's length; run it off the event loop's thread.
std::optional<Request> parseRequestLine(std::string_view line);

// {"jsonrpc":"2.0","id":<id>,"result":<result>} and a line feed; `resultJson` goes in unchanged.
std::string successAnswer(std::string_view idJson, std::string_view resultJson);
// {"jsonrpc":"2.0","id":<id>,"error":{"code":..,"message":..,"data":.. when present}} and a line feed.
std::string errorAnswer(std::string_view idJson, const AssistantBridgeError& error);

}  // namespace kestrova::app::bridgeprotocol
