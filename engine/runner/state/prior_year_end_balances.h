#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova::engine {

// Pre-tax account balances at the last year end, by the account's place among the keys of the
// accounts table: only the places given a balance keep one, and a year end fills those alone.
class PriorYearEndBalances {
 public:
  PriorYearEndBalances() = default;
  // Room for the accounts of a table of `places` keys.
  explicit PriorYearEndBalances(size_t places) : balances_(places) {}

  // Keeps `balance` for the account at `place`, which must be within the room made.
  void set(size_t place, double balance) {
    std::optional<double>& kept = balances_.at(place);
    if (!kept) ++kept_;
    kept = balance;
  }
  // The balance kept for the account at `place`; null for none, as for a place outside the room.
  const double* find(size_t place) const {
    return place < balances_.size() && balances_[place] ? &*balances_[place] : nullptr;
  }
  double* find(size_t place) { return place < balances_.size() && balances_[place] ? &*balances_[place] : nullptr; }
  // Sets every balance kept to 0.
  void setKeptToZero() {
    for (std::optional<double>& balance : balances_) {
      if (balance) *balance = 0.0;
    }
  }
  bool empty() const { return kept_ == 0; }

 private:
  std::vector<std::optional<double>> balances_;
  size_t kept_ = 0;
};

}  // namespace kestrova::engine
