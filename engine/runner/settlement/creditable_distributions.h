#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova::engine {

// What a run's draws out of tax-deferred accounts count toward each year's required minimums, by
// year and by the account's place among the keys of the run's accounts table, so that booking a
// draw compares and hashes no id.
class CreditableDistributions {
 public:
  // The sum of one account's draws in one year.
  struct Sum {
    int64_t year = 0;
    size_t accountPlace = 0;
    double amount = 0;
  };

  // Adds `amount` to the account's sum for `year`.
  void add(int64_t year, size_t accountPlace, double amount);
  // The account's sum for `year`; 0 without any.
  double distributed(int64_t year, size_t accountPlace) const;
  // The sums in year order, and those of a year in the order they were first added to.
  const std::vector<Sum>& sums() const { return sums_; }

 private:
  // A run draws on a few accounts a year, year after year: one list of all the sums, searched
  // from its end, finds the year's sums there and allocates only as the list grows.
  std::vector<Sum> sums_;
};

}  // namespace kestrova::engine
