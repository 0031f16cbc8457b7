/*
 * Refuses plans, households and financial states whose names, dates, rates, milestones or item
 * counts pass the bounds in documentlimits, by throwing DocumentLimitExceeded at the first breach.
 * The overloads of requireWithinLimits build a subject such as `Plan "p1"` and hand it to small
 * checks that finish the message with it. The one taking a JSON document checks the dates and
 * milestones as written and then runs the plan overload, so both forms must pass. The larger item
 * bound for projection is a separate call.
 */
#include "app/plan/document_limits.h"

#include <optional>
#include <string>
#include <utility>

#include "app/plan/plan_assumptions_summary.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"
#include "engine/plan/decoder_field_readers.h"
#include "engine/state/value_ranges.h"

namespace kestrova::app {

using namespace documentlimits;

namespace {

// Counts the bytes that do not start with the bits 10, since UTF-8 gives that prefix to the second
// and later bytes of a character. "é" is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does
// not, so the two bytes make one character.
size_t characterCount(std::string_view utf8) {
  size_t count = 0;
  for (const char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string quoted(std::string_view kind, std::string_view id) {
  return std::string(kind) + " \"" + std::string(id) + "\"";
}

template <typename Named>
void requireNamesWithinLimit(const std::vector<std::shared_ptr<const Named>>& items, std::string_view kind) {
  for (const auto& item : items) requireNameWithinLimit(item->name, quoted(kind, item->id));
}

// Both ends count: 1900 and 2200 + 120 = 2320 are plan years, 1899 and 2321 are not.
bool isPlanYear(int64_t year) {
  return year >= earliestBirthYear && year <= latestPlanYear;
}

// Ends the sentence for market rates and growth rates alike, so its wording has to match what
// engine::isAnnualRate refuses.
std::string rateRangeText() {
  return "that is -100% or less or above 100%.";
}

std::string planYearsText() {
  return std::to_string(earliestBirthYear) + " to " + std::to_string(latestPlanYear);
}

// The market rates and the growth of each income and expense: what the projection compounds.
void requireRatesWithinLimits(const engine::FinancialPlan& plan, const std::string& subject) {
  const PlanAssumptionsSummary rates = summarizePlanAssumptions(plan);
  const std::pair<const char*, double> market[] = {
      {"an inflation rate", rates.inflation},    {"a stock growth rate", rates.capitalGrowth},
      {"a dividend yield", rates.dividendYield}, {"a cash interest rate", rates.cashInterest},
      {"a bond total return", rates.bondYield},  {"a bond interest yield", rates.bondInterestYield}};
  for (const auto& [name, rate] : market) {
    if (!engine::isAnnualRate(rate)) throw DocumentLimitExceeded(subject + " has " + name + " " + rateRangeText());
  }
  const auto requireGrowth = [&](const auto& items, std::string_view kind) {
    for (const auto& item : items) {
      // An item without its own growth rate passes.
      if (item->annualGrowthRate && !engine::isAnnualRate(*item->annualGrowthRate)) {
        throw DocumentLimitExceeded(subject + " gives " + quoted(kind, item->id) + " a growth rate " + rateRangeText());
      }
    }
  };
  requireGrowth(plan.incomes, "income");
  requireGrowth(plan.expenses, "expense");
}

void requireDatesWithinLimits(const engine::DateTime& start, const engine::DateTime& end, const std::string& subject) {
  const int64_t firstYear = start.toUtc().year();
  const int64_t lastYear = end.toUtc().year();
  // The range comes first, so a plan from 2026 to the year 150 is reported as outside 1900 to
  // 2320, not as ending before it starts.
  if (!isPlanYear(firstYear) || !isPlanYear(lastYear)) {
    throw DocumentLimitExceeded(subject + " starts or ends outside " + planYearsText() + ".");
  }
  if (!end.isAfter(start)) throw DocumentLimitExceeded(subject + " does not end after it starts.");
  // Only calendar years are subtracted: 1 January 2026 to 31 December 2176 gives 2176 - 2026 = 150
  // and passes, though it lasts almost 151 years.
  if (lastYear - firstYear > maxPlanYears) {
    throw DocumentLimitExceeded(subject + " ends more than " + std::to_string(maxPlanYears) +
                                " years after it starts.");
  }
}

// A member's milestone values as numbers, whole or not: a document may hold any.
struct MilestoneNumbers {
  std::optional<double> retirementYear;
  std::optional<double> retirementMonth;
  std::optional<double> longevityAge;
};

// `gives` opens the message: `Plan "p" gives member "u1"`.
void requireMilestoneWithinLimits(const MilestoneNumbers& milestone, const std::string& gives) {
  // Compares as doubles, because a written 1e308 has no int64_t value to convert to. An unset
  // value passes, and 0 and 120 are both accepted.
  if (milestone.longevityAge && *milestone.longevityAge > static_cast<double>(maxLongevityAge)) {
    throw DocumentLimitExceeded(gives + " a longevity age above " + std::to_string(maxLongevityAge) + ".");
  }
  if (milestone.longevityAge && *milestone.longevityAge < 0) {
    throw DocumentLimitExceeded(gives + " a negative longevity age.");
  }
  const auto isPlanYearNumber = [](double year) {
    return year >= static_cast<double>(earliestBirthYear) && year <= static_cast<double>(latestPlanYear);
  };
  if (milestone.retirementYear && !isPlanYearNumber(*milestone.retirementYear)) {
    throw DocumentLimitExceeded(gives + " a retirement year outside " + planYearsText() + ".");
  }
  if (milestone.retirementMonth && (*milestone.retirementMonth < 1 || *milestone.retirementMonth > 12)) {
    throw DocumentLimitExceeded(gives + " a retirement month outside 1 to 12.");
  }
}

}  // namespace

void requireNameWithinLimit(std::string_view name, std::string_view subject) {
  if (characterCount(name) > maxNameCharacters) {
    throw DocumentLimitExceeded(std::string(subject) + " has a name longer than " + std::to_string(maxNameCharacters) +
                                " characters.");
  }
}

void requireWithinLimits(const engine::FinancialPlan& plan) {
  const std::string subject = quoted("Plan", plan.id);
  requireNameWithinLimit(plan.name, subject);
  requireDatesWithinLimits(plan.startDate, plan.endDate, subject);
  // Incomes and expenses share one bound: 400 + 601 = 1001 is refused. Counting first also spares
  // the growth checks a walk over an oversized list.
  if (plan.incomes.size() + plan.expenses.size() > maxPlanItems) {
    throw DocumentLimitExceeded(subject + " has more than " + std::to_string(maxPlanItems) + " incomes and expenses.");
  }
  requireRatesWithinLimits(plan, subject);
  // Integers may be rounded as doubles, but only beyond 2^53, far outside these bounds, so no
  // verdict changes.
  const auto asNumber = [](const std::optional<int64_t>& value) {
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
  };
  for (const engine::PlanUserMilestone& milestone : plan.milestones.users) {
    requireMilestoneWithinLimits({.retirementYear = asNumber(milestone.retirementYear),
                                  .retirementMonth = asNumber(milestone.retirementMonth),
                                  .longevityAge = asNumber(milestone.longevityAge)},
                                 subject + " gives " + quoted("member", milestone.userId));
  }
}

void requireWithinLimits(const engine::Json& document, const engine::FinancialPlan& plan) {
  const std::string subject = quoted("Plan", plan.id);
  // Gives the date the document holds, or the decoded one where present() finds none, so a written
  // start can be checked against a decoded end. A parse failure is turned into
  // DocumentLimitExceeded, which keeps the plan named in the message.
  const auto writtenDate = [&](const char* key, std::string_view name, const engine::DateTime& decoded) {
    const engine::Json* value = engine::plandecode::present(document, key);
    if (value == nullptr) return decoded;
    try {
      return engine::plandecode::parseDate(*value);
    } catch (const engine::KestrovaError&) {
      // A text that is no date, or a date past the ones a clock can hold.
      throw DocumentLimitExceeded(subject + " has " + std::string(name) + " that cannot be read.");
    }
  };
  requireDatesWithinLimits(writtenDate("startDate", "a start date", plan.startDate),
                           writtenDate("endDate", "an end date", plan.endDate), subject);
  const engine::Json* milestones = engine::plandecode::present(document, "milestones");
  const engine::Json* users =
      milestones != nullptr && milestones->is_object() ? engine::plandecode::present(*milestones, "users") : nullptr;
  if (users != nullptr && users->is_array()) {
    for (const engine::Json& entry : *users) {
      const engine::Json* userId = entry.is_object() ? engine::jsonread::find(entry, "userId") : nullptr;
      // Without a text userId there is no member to name in a message, so the entry is passed over
      // here.
      if (userId == nullptr || !userId->is_string()) continue;
      // Values that are missing or not numbers come back unset and so pass; 2050.5 stays a
      // fraction instead of being cut to a year.
      const auto written = [&](const char* key) {
        const engine::Json* value = engine::jsonread::find(entry, key);
        return value != nullptr && value->is_number() ? std::optional<double>(value->get<double>()) : std::nullopt;
      };
      requireMilestoneWithinLimits(
          {.retirementYear = written("retirementYear"),
           .retirementMonth = written("retirementMonth"),
           .longevityAge = written("longevityAge")},
          subject + " gives " + quoted("member", engine::trim(userId->get_ref<const std::string&>())));
    }
  }
  // Last, so that a broken written value is reported before the decoded plan is looked at; the
  // plan's name, item count and rates are checked only here.
  requireWithinLimits(plan);
}

void requireProjectable(const engine::FinancialPlan& plan) {
  if (plan.incomes.size() + plan.expenses.size() > maxProjectedPlanItems) {
    throw DocumentLimitExceeded(quoted("Plan", plan.id) + " has more than " + std::to_string(maxProjectedPlanItems) +
                                " incomes and expenses to project.");
  }
}

void requireWithinLimits(const engine::UserAccountContext& household) {
  for (const engine::UserProfile& user : household.users) {
    const std::string subject = quoted("Household member", user.id);
    // A member without a name counts as zero characters and passes.
    requireNameWithinLimit(user.name.value_or(""), subject);
    if (user.birthYear < earliestBirthYear || user.birthYear > latestBirthYear) {
      throw DocumentLimitExceeded(subject + " has a birth year outside " + std::to_string(earliestBirthYear) + " to " +
                                  std::to_string(latestBirthYear) + ".");
    }
  }
}

void requireWithinLimits(const engine::CurrentFinancialState& state) {
  requireNamesWithinLimit(state.cashAccounts, "Account");
  requireNamesWithinLimit(state.investmentAccounts, "Account");
  requireNamesWithinLimit(state.assets, "Asset");
  requireNamesWithinLimit(state.debts, "Debt");
}

}  // namespace kestrova::app
