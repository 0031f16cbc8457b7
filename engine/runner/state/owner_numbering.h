#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {

struct FinancialSnapshot;
struct UserAccountContext;

// The dense number of an owner id among a set-up's owners.
using OwnerNumber = uint32_t;

// An owner id reached a run that the set-up never gave a number.
KESTROVA_DEFINE_ERROR(UnnumberedOwnerError, StateError);

// The numbers of every owner a set-up's runs can meet, given once before any run: the household's
// members in household order, then whoever else the start snapshot's cash accounts and then its
// investment accounts name as an owner, each id once in the order first met. Deaths only pass
// accounts to members, so a run meets no other owner. Shared read-only by the set-up's runs.
class OwnerNumbering {
 public:
  OwnerNumbering() = default;
  // The household's members alone: the numbers they have in every numbering of the household.
  explicit OwnerNumbering(const std::optional<UserAccountContext>& household);
  OwnerNumbering(const std::optional<UserAccountContext>& household, const FinancialSnapshot& startSnapshot);

  // Numbers are 0 to size() - 1.
  size_t size() const { return ids_.size(); }
  std::optional<OwnerNumber> find(std::string_view id) const;
  // The number of `id`; an UnnumberedOwnerError when it has none.
  OwnerNumber require(std::string_view id) const;
  // The id of `owner`, which stays where it is for as long as the numbering lives.
  const std::string& idOf(OwnerNumber owner) const { return ids_[owner]; }
  // The ids of `owners`, in their order.
  std::vector<std::string> idsOf(std::span<const OwnerNumber> owners) const;

 private:
  void add(const std::string& id);

  std::vector<std::string> ids_;
};

}  // namespace kestrova::engine
