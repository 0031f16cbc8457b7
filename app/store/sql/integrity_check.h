#pragma once

#include <string>
#include <vector>

#include "app/store/sql/companion.h"

namespace kestrova::app::sql {

struct IntegrityFailure {
  std::string field;
  std::string reason;

  bool operator==(const IntegrityFailure&) const = default;
};

// Every column a write of `companion` would break, in declaration order: a present NULL in a
// NOT NULL column, and on insert an absent column that has neither NULL nor a default to fall back on.
std::vector<IntegrityFailure> validateIntegrity(const Companion& companion, bool isInserting);

// Throws InvalidDataError naming the companion and every failure when there is one.
void requireIntegrity(const Companion& companion, bool isInserting);

}  // namespace kestrova::app::sql
