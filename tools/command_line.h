#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/date_time.h"

namespace kestrova::tools {

// A mistake in how the command was called; the driver prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options and positional arguments of one subcommand. Options are "--name value" pairs,
// or bare "--name" flags when the subcommand declares them as flags.
class CommandLine {
 public:
  CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
              const std::set<std::string>& flags = {});

  std::optional<std::string> option(const std::string& name) const;
  std::string requiredOption(const std::string& name) const;
  // A whole number option; a malformed one is a usage error.
  std::optional<long long> integerOption(const std::string& name) const;
  // An ISO-8601 date option; a malformed one is a usage error.
  std::optional<engine::DateTime> dateOption(const std::string& name) const;
  engine::DateTime requiredDateOption(const std::string& name) const;
  bool flag(const std::string& name) const { return flags_.count(name) > 0; }
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::map<std::string, std::string> options_;
  std::set<std::string> flags_;
  std::vector<std::string> positional_;
};

}  // namespace kestrova::tools
