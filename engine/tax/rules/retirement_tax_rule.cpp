/*
 * Holds contribution limits by account kind and works out the limit for an age. A rule is a handle
 * on a shared source, which has either its limits from the start or a producer that fills them on
 * first use. The accessors and the writer go through `limits()`, which runs the producer at most
 * once with success. Copies share the source, so they share that result, and limits may be
 * refilled in place only when one handle is left.
 */
#include "engine/tax/rules/retirement_tax_rule.h"

#include <mutex>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view retirementPath = "retirement";

std::vector<RetirementCatchUpRule> readCatchUpRules(const Json* value) {
  std::vector<RetirementCatchUpRule> rules;
  // Missing and null both mean no rules, which makes the plain catch-up amount apply.
  if (value == nullptr || value->is_null()) return rules;
  if (!value->is_array()) throw FormatError("catch_up_rules must be a list");
  for (size_t i = 0; i < value->size(); ++i) {
    const std::string path = "catch_up_rules[" + std::to_string(i) + "]";
    rules.push_back(RetirementCatchUpRule::fromJson(ensureMap((*value)[i], path), path));
  }
  return rules;
}

std::optional<RetirementContributionLimit> readLimit(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  // An absent or null account kind is no error; the rule just has no limit for it.
  if (value == nullptr || value->is_null()) return std::nullopt;
  return RetirementContributionLimit::fromJson(ensureMap(value, key));
}

}  // namespace

RetirementCatchUpRule RetirementCatchUpRule::fromJson(const Json& object, std::string_view path) {
  RetirementCatchUpRule rule;
  rule.minAge = requiredWholeRuleNumber(object, "min_age", mustBeNumericMessage(path, "min_age"));
  rule.additionalLimit = requiredRuleNumber(object, "additional_limit", mustBeNumericMessage(path, "additional_limit"));
  // Any max_age that is not a number means the band has no upper age.
  const Json* maxAge = member(object, "max_age");
  if (maxAge != nullptr && maxAge->is_number()) {
    rule.maxAge = wholeRuleNumber(jsonread::toDouble(*maxAge), mustBeNumericMessage(path, "max_age"));
    // Compared as whole numbers. Equal ages are allowed and make a band of one year, while 60 to
    // 59 is rejected.
    if (*rule.maxAge < rule.minAge) throw FormatError(std::string(path) + ".max_age must be >= min_age");
  }
  return rule;
}

Json RetirementCatchUpRule::toJson() const {
  Json json = Json::object();
  json["min_age"] = minAge;
  if (maxAge) json["max_age"] = *maxAge;
  json["additional_limit"] = additionalLimit;
  return json;
}

double RetirementContributionLimit::limitForAge(std::optional<int64_t> age) const {
  if (!age) return limit;
  // The plain catch-up counts only while the rule list is empty. Once there is a rule, an age
  // outside its band gets the base limit alone.
  if (catchUpRules.empty()) return *age >= catchUpAge ? limit + catchUp : limit;
  // Both ends of a band are included, and the first match in file order wins, even if a later band
  // is narrower or larger. With 7,500 from age 50 listed before 11,250 for 60 to 63, age 61 gets
  // 23,000 + 7,500 = 30,500.
  for (const auto& rule : catchUpRules) {
    if (rule.minAge <= *age && (!rule.maxAge || *rule.maxAge >= *age)) return limit + rule.additionalLimit;
  }
  return limit;
}

RetirementContributionLimit RetirementContributionLimit::fromJson(const Json& object) {
  RetirementContributionLimit result;
  result.limit = requiredRuleNumber(object, "limit", mustBeNumericMessage(retirementPath, "limit"));
  result.catchUp = optionalRuleNumber(object, "catch_up", mustBeNumericMessage(retirementPath, "catch_up")).value_or(0);
  // Without the key, the default set in the struct stays.
  result.catchUpAge =
      optionalWholeRuleNumber(object, "catch_up_age", mustBeNumericMessage(retirementPath, "catch_up_age"))
          .value_or(result.catchUpAge);
  result.catchUpRules = readCatchUpRules(member(object, "catch_up_rules"));
  return result;
}

Json RetirementContributionLimit::toJson() const {
  Json json = Json::object();
  json["limit"] = limit;
  // Writes only the catch-up form that `limitForAge` uses. A plain catch-up read beside rules is
  // dropped, which changes no limit.
  if (!catchUpRules.empty()) {
    Json rules = Json::array();
    for (const auto& rule : catchUpRules) rules.push_back(rule.toJson());
    json["catch_up_rules"] = std::move(rules);
  } else {
    json["catch_up"] = catchUp;
    json["catch_up_age"] = catchUpAge;
  }
  return json;
}

struct RetirementTaxRule::Source {
  std::once_flag once;
  LimitsProducer producer;  // empty once the limits are known
  Limits limits;
};

RetirementTaxRule::RetirementTaxRule(Limits limits) : source_(std::make_shared<Source>()) {
  source_->limits = std::move(limits);
}

RetirementTaxRule::RetirementTaxRule(std::shared_ptr<Source> source) : source_(std::move(source)) {}

RetirementTaxRule RetirementTaxRule::lazy(LimitsProducer producer) {
  auto source = std::make_shared<Source>();
  source->producer = std::move(producer);
  return RetirementTaxRule(std::move(source));
}

const RetirementTaxRule::Limits& RetirementTaxRule::limits() const {
  // If the producer throws, the flag stays unset and the next caller tries again. Other threads
  // wait here until the limits are stored.
  std::call_once(source_->once, [this] {
    // A rule built straight from limits has nothing to produce.
    if (!source_->producer) return;
    source_->limits = source_->producer();
    // Cleared only after the limits are stored, so a throw leaves the producer in place for the
    // retry. An empty producer also tells `refillableLimits` that the limits are known.
    source_->producer = nullptr;
  });
  return source_->limits;
}

const std::optional<RetirementContributionLimit>& RetirementTaxRule::traditional401k() const {
  return limits().traditional401k;
}

const std::optional<RetirementContributionLimit>& RetirementTaxRule::traditionalIra() const {
  return limits().traditionalIra;
}

RetirementTaxRule::Limits* RetirementTaxRule::refillableLimits() {
  // Looks at the producer instead of calling `limits()`, so that asking does not set off the work.
  // A use count above 1 means that a copy would see the change.
  if (source_.use_count() != 1 || source_->producer) return nullptr;
  return &source_->limits;
}

RetirementTaxRule RetirementTaxRule::fromJson(const Json& object) {
  return RetirementTaxRule(Limits{readLimit(object, "traditional_401k"), readLimit(object, "traditional_ira")});
}

Json RetirementTaxRule::toJson() const {
  Json json = Json::object();
  // For a lazy rule, writing counts as a first use and runs the producer.
  if (const auto& limit = traditional401k()) json["traditional_401k"] = limit->toJson();
  if (const auto& limit = traditionalIra()) json["traditional_ira"] = limit->toJson();
  return json;
}

}  // namespace kestrova::engine
