/*
 * Turns the engine's error texts, stopped runs and cash policy refusals into sentences for the
 * user. A failure text is tried against known causes in a fixed order: a missing household member,
 * a shortfall, the causes in failureToMend, and last a general apology. A stopped run brings its
 * amounts as JSON details instead of text, but both routes end in shortfallText, so a shortfall
 * reads the same either way. Recognition rests on the engine's exact phrases: if one changes
 * there, its pattern here must change too, or the user gets the apology.
 */
#include "app/shaping/projection_messages.h"

#include <regex>
#include <utility>

#include "app/shaping/decimal_text.h"
#include "app/shaping/formatting.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/state/date_anchor.h"

namespace kestrova::app {

namespace {

// An amount the engine wrote, or none when the text is no number.
std::optional<double> readAmount(std::string text) {
  // One leading plus is dropped, so "+5" is parsed as "5". In "+-5" or "++5" it stays, because
  // erasing it would turn a malformed text into one that looks signed correctly.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.erase(0, 1);
  return parseDecimal(text);
}

// An amount that could not be read prints as "unknown", so the sentence keeps the amounts that
// could.
std::string amountText(const std::optional<double>& amount) {
  return amount ? formatCurrencyFixed(*amount) : "unknown";
}

std::string shortfallText(const std::string& day, const std::optional<double>& requested,
                          const std::optional<double>& funded, const std::optional<double>& remaining) {
  return "The plan runs out of funds on " + day + ". Requested: " + amountText(requested) +
         ". Available funding: " + amountText(funded) + ". Still needed: " + amountText(remaining) + ".";
}

// The calendar day of the event on the user's clock.
std::string eventDay(const std::string& time) {
  // A time that does not parse costs only the date: the sentence then says "on this point" and
  // still gives the amounts.
  try {
    return engine::dateText(engine::DateTime::parse(time).toLocal());
  } catch (const engine::KestrovaError&) {
    return "this point";
  }
}

// A missing key and a value that is not a number both give none, so a text such as "n/a" ends up
// as "unknown" instead of raising an error.
std::optional<double> detail(const engine::Json& details, std::string_view key) {
  const engine::Json* value = engine::jsonread::find(details, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return engine::jsonread::toDouble(*value);
}

// The wording of a failure that trying again cannot mend, saying what to change; none for others.
// Names and ids are matched only up to the length a plan's name may have, so that a hostile one
// cannot make the search costly.
std::optional<std::string> failureToMend(const std::string& text) {
  // Group 1 is the kind, group 2 the name and group 3 the resolved date. The id in parentheses is
  // matched but not captured, so it stays out of the user's sentence. The patterns are static
  // because compiling a std::regex is slow; each is built on the first call only.
  static const std::regex anchoredOutside(
      R"re((income|expense|auto-investment) "([^"]{0,200})" \([^()]{0,200}\)\.(?:startDate|endDate) )re"
      R"re(resolves to ([0-9-]{10}), outside the plan window)re");
  static const std::regex anchoredBackwards(
      R"re((income|expense|auto-investment) "([^"]{0,200})" \([^()]{0,200}\) resolves to start )re"
      R"re([0-9-]{10} at or after end)re");
  static const std::regex tooManyItems(R"(has more than ([0-9]{1,9}) incomes and expenses to project)");
  std::smatch match;
  if (std::regex_search(text, match, anchoredOutside)) {
    return "The " + match[1].str() + " \"" + match[2].str() + "\" would start or end on " + match[3].str() +
           ", outside the plan's dates. Change its dates, or the milestone they follow.";
  }
  if (std::regex_search(text, match, anchoredBackwards)) {
    return "The " + match[1].str() + " \"" + match[2].str() +
           "\" would not end after it starts. Change its dates, or the milestones they follow.";
  }
  if (std::regex_search(text, match, tooManyItems)) {
    return "This plan has more than " + match[1].str() +
           " incomes and expenses, more than a projection takes. Delete some of them.";
  }
  if (text.find(" does not amortize balance ") != std::string::npos) {
    return "An asset's loan payment does not cover its interest. Raise the payment or lower the interest rate.";
  }
  // A balance grown past what the engine can count or hold.
  if (text.find("Value out of integer range") != std::string::npos ||
      text.find("Projection figures are too large") != std::string::npos) {
    return "The plan's amounts grow too large to project. Lower its growth, return, appreciation or inflation "
           "rates, or its amounts.";
  }
  return std::nullopt;
}

}  // namespace

std::string projectionFailureMessage(std::string_view errorText) {
  // The quotes must hold at least one character; an empty name does not count as a member
  // reference and falls through to the later checks.
  static const std::regex memberReference(R"(references unknown user(?:Id)? "[^"]+")");
  // The amount groups accept malformed numbers such as "1e" or "--" on purpose: readAmount then
  // gives none for that one amount, and the rest of the shortfall is still reported. The time ends
  // at the first whitespace, so words after it, such as "strategy=ordered", are left out.
  static const std::regex shortfall(
      R"(Insufficient funds to cover (?:expense withdrawal|tax payment)\. requested=([0-9.eE+-]+) )"
      R"(funded=([0-9.eE+-]+) remaining=([0-9.eE+-]+) eventTime=([^\s]+))");
  // The match results point into this string, so it must be a named copy that outlives them;
  // regex_search refuses a temporary here.
  const std::string text(errorText);
  // Tested before the shortfall, so a text that holds both is worded as the missing member.
  if (std::regex_search(text, memberReference)) {
    return "This plan refers to a household member who is no longer available. Update the household in Settings, "
           "or review the plan's milestones, Social Security, and retirement-linked dates.";
  }
  if (std::smatch match; std::regex_search(text, match, shortfall)) {
    return shortfallText(eventDay(match[4]), readAmount(match[1]), readAmount(match[2]), readAmount(match[3]));
  }
  return failureToMend(text).value_or("The projection could not be completed. Please try again.");
}

std::string projectionStoppedMessage(const engine::PlanProjectionRun& run) {
  const engine::Json details = run.stopDetails.value_or(engine::Json::object());
  const auto requested = detail(details, "requested");
  const auto funded = detail(details, "funded");
  const auto remaining = detail(details, "remaining");
  const std::string day = run.stoppedAt ? engine::dateText(*run.stoppedAt) : "this point";
  // One known amount is enough for the long sentence. With only requested = 99 it reads
  // "Requested: $99.00", and the other two are "unknown".
  if (!requested && !funded && !remaining) return "The plan runs out of funds on " + day + ".";
  return shortfallText(day, requested, funded, remaining);
}

// The whole message must be equal to an entry: the same words with a full stop added give none.
std::optional<std::string> cashPolicyValidationMessage(std::string_view engineMessage) {
  static constexpr std::pair<std::string_view, std::string_view> userTexts[] = {
      {"Cash boundaries must be finite and nonnegative", "Cash boundaries must be finite and nonnegative."},
      {"Cash policy sale accounts must be nonempty and unique", "Select each sale account only once."},
      {"Cash minimum must not exceed maximum", "Cash minimum must not exceed maximum."},
      {"Cash restoration requires sale accounts and a cash destination",
       "Select sale accounts and a cash destination to restore cash."},
      {"Cash surplus investment requires source and destination",
       "Select source and destination accounts to invest surplus cash."},
  };
  for (const auto& [message, userText] : userTexts) {
    if (message == engineMessage) return std::string(userText);
  }
  return std::nullopt;
}

}  // namespace kestrova::app
