#include "app/services/assistant_bridge/bridge_protocol.h"

#include "app/data/backup/utf8.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app::bridgeprotocol {

using engine::Json;

std::optional<Json> parseRequestLine(std::string_view line) {
  Json request;
  try {
    requireValidUtf8(line);
    const size_t start = line.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos || line[start] != '{') return std::nullopt;
    request = engine::parseJsonDocument(line);
  } catch (const engine::FormatError&) {
    return std::nullopt;
  }
  const auto version = request.find("jsonrpc");
  if (version == request.end() || *version != "2.0") return std::nullopt;
  return request;
}

std::string successAnswer(const Json& id, std::string_view resultJson) {
  std::string answer = R"({"jsonrpc":"2.0","id":)" + id.dump() + R"(,"result":)";
  answer.append(resultJson);
  answer += "}\n";
  return answer;
}

std::string errorAnswer(const Json& id, const AssistantBridgeError& error) {
  Json body = Json::object();
  body["code"] = error.code();
  body["message"] = error.what();
  if (error.data()) body["data"] = *error.data();
  Json answer = Json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = id;
  answer["error"] = std::move(body);
  return answer.dump() + "\n";
}

}  // namespace kestrova::app::bridgeprotocol
