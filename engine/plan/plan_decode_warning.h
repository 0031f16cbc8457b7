#pragma once

#include <string>

namespace kestrova::engine {

// One repair the plan decoder made: where in the document, and what it did.
struct PlanDecodeWarning {
  std::string path;     // "plan.incomes[2].name"
  std::string message;  // one of the fixed sentences of decode_messages.h

  bool operator==(const PlanDecodeWarning&) const = default;
};

}  // namespace kestrova::engine
