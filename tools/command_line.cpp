/*
 * Sorts a subcommand's arguments into options, flags and positionals in one pass of the
 * constructor, against the names the caller declares. The getters then look up the stored text and
 * convert it on demand. So an unknown, repeated or valueless option fails at construction, while a
 * malformed number or date fails only when its getter runs.
 */
#include "tools/command_line.h"

#include "engine/base/errors.h"

#include <charconv>

namespace kestrova::tools {

CommandLine::CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flags) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with("--")) {
      positional_.push_back(argument);
      continue;
    }
    const std::string name = argument.substr(2);
    if (flags.count(name)) {
      // Unlike an option with a value, a flag may be repeated: inserting it again changes nothing.
      flags_.insert(name);
    } else if (valueOptions.count(name)) {
      if (i + 1 >= arguments.size()) throw UsageError("option --" + name + " needs a value");
      // The next argument becomes the value whatever it looks like, so "--count --detailed" stores
      // "--detailed" for count; ++i keeps the loop from reading it again.
      if (!options_.emplace(name, arguments[++i]).second) throw UsageError("option --" + name + " given twice");
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
}

std::optional<std::string> CommandLine::option(const std::string& name) const {
  const auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

std::string CommandLine::requiredOption(const std::string& name) const {
  if (auto value = option(name)) return *value;
  throw UsageError("option --" + name + " is required");
}

std::optional<long long> CommandLine::integerOption(const std::string& name) const {
  const auto text = option(name);
  if (!text) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // from_chars stops at the first character it cannot use: "3x" yields 3 with end short of the
  // text, which the second test rejects. The first rejects text without a leading number, and
  // overflow.
  if (error != std::errc() || end != text->data() + text->size()) {
    throw UsageError("option --" + name + " needs a whole number, got '" + *text + "'");
  }
  return value;
}

std::optional<engine::DateTime> CommandLine::dateOption(const std::string& name) const {
  const auto text = option(name);
  if (!text) return std::nullopt;
  try {
    return engine::DateTime::parse(*text);
  } catch (const engine::FormatError&) {
    throw UsageError("option --" + name + " needs an ISO-8601 date, got '" + *text + "'");
  }
}

engine::DateTime CommandLine::requiredDateOption(const std::string& name) const {
  // Throws when the option is absent, so the dereference below never meets an empty optional.
  requiredOption(name);
  return *dateOption(name);
}

}  // namespace kestrova::tools
