/*
 * Turns a request line into a JSON object plus the text of its id, and builds the answer line
 * around that text. parseRequestLine() checks the bytes, the first character, the JSON and the
 * version before it reads the id. The answer builders insert the id text unchanged, so it must
 * already be valid JSON. An id that parsed to a double takes a second pass over the line, because
 * the parsed value no longer holds the digits as written.
 */
#include "app/services/assistant_bridge/bridge_protocol.h"

#include <cstddef>
#include <optional>
#include <string>

#include "app/data/backup/utf8.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app::bridgeprotocol {

using engine::Json;

namespace {

// Follows the parser's events to what a request wrote for its last top-level "id" when that is
// a number the parser hands over as a double: with a fraction or an exponent, or an integer
// beyond 64 bits.
class WrittenIdNumber {
 public:
  std::optional<std::string> text;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string& written) {
    // Depth 1 is directly inside the outermost object. In {"id":1.50,"p":{"id":2.5}} the inner
    // number arrives at depth 2 and is passed over, so text stays 1.50.
    if (depth_ == 1 && atId_) text = written;
    return true;
  }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return enter(); }
  bool key(std::string& key) {
    if (depth_ != 1) return true;
    atId_ = key == "id";
    // A repeated "id" starts afresh, so a number from an earlier one cannot remain:
    // {"id":1.5,"id":7} ends with no text.
    if (atId_) text.reset();
    return true;
  }
  bool end_object() { return leave(); }
  bool start_array(std::size_t) { return enter(); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

 private:
  bool enter() {
    ++depth_;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool atId_ = false;
};

// The id of a parsed request as JSON text for its answer.
std::string idJsonOf(const Json& request, std::string_view line) {
  const auto id = request.find("id");
  if (id == request.end()) return "null";
  // Other values can be written back from the parsed form, but a double loses its spelling: 1.50
  // would be dumped as 1.5.
  if (!id->is_number_float()) return id->dump();
  WrittenIdNumber written;
  Json::sax_parse(line, &written);
  return written.text.value_or(id->dump());
}

std::string answerHead(std::string_view idJson) {
  std::string head = R"({"jsonrpc":"2.0","id":)";
  head.append(idJson);
  return head;
}

}  // namespace

std::optional<Request> parseRequestLine(std::string_view line) {
  Json request;
  try {
    requireValidUtf8(line);
    const size_t start = line.find_first_not_of(" \t\r\n\f\v");
    // What parses after a leading "{" is an object, which the find() calls on the request rely on.
    if (start == std::string_view::npos || line[start] != '{') return std::nullopt;
    request = engine::parseJsonDocument(line);
  } catch (const engine::FormatError&) {
    return std::nullopt;
  }
  const auto version = request.find("jsonrpc");
  // Only the string compares equal; a number 2.0 is turned away too.
  if (version == request.end() || *version != "2.0") return std::nullopt;
  // Read before the request is moved into the result, which would leave no id to find.
  std::string idJson = idJsonOf(request, line);
  return Request{std::move(request), std::move(idJson)};
}

std::string successAnswer(std::string_view idJson, std::string_view resultJson) {
  std::string answer = answerHead(idJson) + R"(,"result":)";
  // A line feed inside resultJson would split the answer for a peer that reads by line, so it has
  // to be JSON on a single line.
  answer.append(resultJson);
  answer += "}\n";
  return answer;
}

std::string errorAnswer(std::string_view idJson, const AssistantBridgeError& error) {
  Json body = Json::object();
  body["code"] = error.code();
  body["message"] = error.what();
  if (error.data()) body["data"] = *error.data();
  // dump() without an indent adds no line breaks and escapes those in the message, so the error
  // stays on one line.
  return answerHead(idJson) + R"(,"error":)" + body.dump() + "}\n";
}

}  // namespace kestrova::app::bridgeprotocol
