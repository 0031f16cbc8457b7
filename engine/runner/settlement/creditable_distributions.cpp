#include "engine/runner/settlement/creditable_distributions.h"

#include <iterator>

namespace kestrova::engine {
namespace {

// Where the sums of `year` end among `sums`, which are in year order: the end, unless a later
// year was added to.
template <typename Iterator>
Iterator endOfYear(Iterator begin, Iterator end, int64_t year) {
  while (end != begin && std::prev(end)->year > year) --end;
  return end;
}

// The sum of the account among the sums of its year, which end at `end`; null without one.
template <typename Iterator>
auto* sumOf(Iterator begin, Iterator end, int64_t year, size_t accountPlace) {
  for (; end != begin && std::prev(end)->year == year; --end) {
    if (std::prev(end)->accountPlace == accountPlace) return &*std::prev(end);
  }
  return static_cast<decltype(&*begin)>(nullptr);
}

}  // namespace

void CreditableDistributions::add(int64_t year, size_t accountPlace, double amount) {
  const auto yearEnd = endOfYear(sums_.begin(), sums_.end(), year);
  Sum* sum = sumOf(sums_.begin(), yearEnd, year, accountPlace);
  if (sum == nullptr) sum = &*sums_.insert(yearEnd, Sum{.year = year, .accountPlace = accountPlace});
  sum->amount += amount;
}

double CreditableDistributions::distributed(int64_t year, size_t accountPlace) const {
  const Sum* sum = sumOf(sums_.begin(), endOfYear(sums_.begin(), sums_.end(), year), year, accountPlace);
  return sum != nullptr ? sum->amount : 0.0;
}

}  // namespace kestrova::engine
