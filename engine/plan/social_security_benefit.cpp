/*
 * Stores yearly Social Security benefits per plan member, reads and writes them as JSON, and turns
 * them into incomes for the plan. Every change returns a new value and leaves the original as it
 * was. Reading a benefit checks only that one benefit; repeated or unknown members are found by
 * validateForUserIds, which the caller has to run on the whole list. Claim years are likewise
 * brought into the permitted range only when withClaimAgesInRange or clampStartYear is called.
 */
#include "engine/plan/social_security_benefit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/hash_combine.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

constexpr int64_t earliestClaimAge = 62;
constexpr int64_t latestClaimAge = 70;

// birthYear + age, held at the largest year instead of overflowing.
int64_t yearAtAge(int64_t birthYear, int64_t age) {
  // The builtin reports overflow instead of running into undefined behaviour. Ages here are
  // positive, so the sum can only overflow upwards, and the maximum is the right side to stop at.
  int64_t year = 0;
  return __builtin_add_overflow(birthYear, age, &year) ? std::numeric_limits<int64_t>::max() : year;
}

// A missing or non-numeric value reads as NaN, which fails every check of the reader.
double numberOrNan(const Json* value) {
  // The null test must come first, as a missing key arrives as a null pointer.
  return value != nullptr && value->is_number() ? jsonread::toDouble(*value) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// Derived from the member alone, so renaming the member also changes the id of the income.
std::string SocialSecurityBenefit::incomeId() const {
  return "socialSecurity_" + userId;
}

std::shared_ptr<const Income> SocialSecurityBenefit::toIncome(const DateTime& planEndDate,
                                                              const DateTime& inflationBaseDate) const {
  // Written as a negated comparison so that a NaN amount is turned away too; `annualAmount <= 0`
  // would let it through.
  if (!(annualAmount > 0)) return nullptr;
  std::optional<DateTime> start;
  try {
    start = DateTime::utc(startYear, 1, 1);
  } catch (const RangeError&) {
    // A year no date can hold cannot become an income.
    return nullptr;
  }
  // A benefit that starts exactly on the end date is dropped as well, since it would cover no
  // time.
  if (!start->isBefore(planEndDate)) return nullptr;
  // With an annual frequency the amount per payment and the amount per year are the same, so both
  // fields take annualAmount.
  return std::make_shared<const Income>(IncomeParams{
      .flow = {.id = incomeId(),
               .name = "Social Security",
               .value = annualAmount,
               .annualAmount = annualAmount,
               .frequency = Frequency::annual,
               .startDate = start,
               .endDate = planEndDate,
               .ownerId = userId,
               .isInflationAdjusted = true,
               .inflationBaseDate = inflationBaseDate},
      .type = IncomeType::socialSecurity,
      .sourceName = "socialSecurityBenefit",
  });
}

SocialSecurityBenefit SocialSecurityBenefit::copyWith(const Patch& patch) const {
  SocialSecurityBenefit copy = *this;
  if (patch.userId) copy.userId = *patch.userId;
  if (patch.startYear) copy.startYear = *patch.startYear;
  return copy;
}

// For birth year 1960 the range is 2022 to 2030: 2019 becomes 2022, 2035 becomes 2030, and 2025
// stays. std::clamp needs its lower bound not above the upper one; that holds even near the
// integer limit, where both bounds stop at the same largest year.
int64_t SocialSecurityBenefit::clampStartYear(int64_t startYear, int64_t birthYear) {
  return std::clamp(startYear, yearAtAge(birthYear, earliestClaimAge), yearAtAge(birthYear, latestClaimAge));
}

Json SocialSecurityBenefit::toJson() const {
  Json json = Json::object();
  json["userId"] = userId;
  json["startYear"] = startYear;
  json["annualAmount"] = annualAmount;
  // Written for older readers; benefits always follow inflation.
  json["isInflationAdjusted"] = true;
  return json;
}

// Checks run in the order userId, startYear, annualAmount, so input with several bad values
// reports the earliest of these. The stored id is the trimmed one. The isInflationAdjusted key
// written by toJson is not read back.
SocialSecurityBenefit SocialSecurityBenefit::fromJson(const Json& json) {
  const Json* userId = jsonread::find(json, "userId");
  std::string trimmedId = userId != nullptr && userId->is_string() ? trim(userId->get_ref<const std::string&>()) : "";
  if (trimmedId.empty()) throw FormatError("socialSecurity.userId must be a non-empty string.");

  const double year = numberOrNan(jsonread::find(json, "startYear"));
  // Whole numbers beyond the int64 range are refused rather than overflowing.
  if (!(std::trunc(year) == year && std::fabs(year) < 0x1p63)) {
    throw FormatError("socialSecurity.startYear must be a finite whole year.");
  }
  const double amount = numberOrNan(jsonread::find(json, "annualAmount"));
  if (!(std::isfinite(amount) && amount > 0)) {
    throw FormatError("socialSecurity.annualAmount must be finite and greater than zero.");
  }
  return {std::move(trimmedId), toInt64Checked(year), amount};
}

// Combines the same three fields that the defaulted equality compares, so equal benefits hash
// equally. A field added to the struct joins the equality by itself but has to be added here by
// hand.
size_t SocialSecurityBenefit::hash() const {
  size_t seed = std::hash<std::string>{}(userId);
  seed = hashCombine(seed, std::hash<int64_t>{}(startYear));
  return hashCombine(seed, std::hash<double>{}(annualAmount));
}

// Returns a copy, so changing the result does not change the list.
std::optional<SocialSecurityBenefit> SocialSecurityBenefits::forUser(std::string_view userId) const {
  const auto it =
      std::find_if(users.begin(), users.end(), [&](const auto& benefit) { return benefit.userId == userId; });
  if (it == users.end()) return std::nullopt;
  return *it;
}

// Benefits without an income are skipped, so the result can be shorter than users and positions in
// the two lists need not match.
std::vector<std::shared_ptr<const Income>> SocialSecurityBenefits::toIncomes(const DateTime& planEndDate,
                                                                             const DateTime& inflationBaseDate) const {
  std::vector<std::shared_ptr<const Income>> incomes;
  for (const auto& benefit : users) {
    if (auto income = benefit.toIncome(planEndDate, inflationBaseDate)) incomes.push_back(std::move(income));
  }
  return incomes;
}

// Each benefit passes all three checks before the next one is looked at, and the duplicate check
// comes first. The start year is not checked here.
void SocialSecurityBenefits::validateForUserIds(const std::vector<std::string>& userIds) const {
  std::unordered_set<std::string> seen;
  for (const auto& benefit : users) {
    // insert reports false in `second` when the id is already in the set, so the error is raised
    // at the second occurrence.
    if (!seen.insert(benefit.userId).second) {
      throw StateError(fmt::format("Duplicate Social Security benefit for user \"{}\".", benefit.userId));
    }
    if (std::find(userIds.begin(), userIds.end(), benefit.userId) == userIds.end()) {
      throw StateError(fmt::format("Social Security benefit references unknown user \"{}\".", benefit.userId));
    }
    if (!(std::isfinite(benefit.annualAmount) && benefit.annualAmount > 0)) {
      throw StateError(
          fmt::format("Social Security benefit for \"{}\" must be finite and greater than zero.", benefit.userId));
    }
  }
}

// A member without an entry in the map keeps the start year unchanged, even one outside the claim
// ages.
SocialSecurityBenefits SocialSecurityBenefits::withClaimAgesInRange(
    const std::unordered_map<std::string, int64_t>& birthYearByUserId) const {
  SocialSecurityBenefits result = *this;
  for (auto& benefit : result.users) {
    const auto birthYear = birthYearByUserId.find(benefit.userId);
    if (birthYear != birthYearByUserId.end()) {
      benefit.startYear = SocialSecurityBenefit::clampStartYear(benefit.startYear, birthYear->second);
    }
  }
  return result;
}

// If newUserId already has a benefit, the result holds two for that member, which
// validateForUserIds refuses.
SocialSecurityBenefits SocialSecurityBenefits::renameUser(std::string_view oldUserId,
                                                          const std::string& newUserId) const {
  SocialSecurityBenefits result = *this;
  for (auto& benefit : result.users) {
    if (benefit.userId == oldUserId) benefit.userId = newUserId;
  }
  return result;
}

// The order of the remaining benefits is kept, and an id that is not present gives an equal copy.
SocialSecurityBenefits SocialSecurityBenefits::removeUser(std::string_view userId) const {
  SocialSecurityBenefits result;
  std::copy_if(users.begin(), users.end(), std::back_inserter(result.users),
               [&](const auto& benefit) { return benefit.userId != userId; });
  return result;
}

Json SocialSecurityBenefits::toJson() const {
  Json benefits = Json::array();
  for (const auto& benefit : users) benefits.push_back(benefit.toJson());
  Json json = Json::object();
  json["users"] = std::move(benefits);
  return json;
}

// Order counts: the same benefits in a different order are not equal. Two separate copies holding
// a NaN amount are unequal as well.
bool SocialSecurityBenefits::operator==(const SocialSecurityBenefits& other) const {
  // The same value is equal to itself even when it holds a NaN amount.
  return this == &other || users == other.users;
}

}  // namespace kestrova::engine
