#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::engine {

// An age band with its own extra contribution limit; `maxAge` none = no upper age.
struct RetirementCatchUpRule {
  int64_t minAge = 0;
  std::optional<int64_t> maxAge;
  double additionalLimit = 0;

  static RetirementCatchUpRule fromJson(const Json& object, std::string_view path);
  Json toJson() const;
};

// The yearly contribution limit of one account kind.
struct RetirementContributionLimit {
  double limit = 0;
  double catchUp = 0;  // used only when there are no catch-up rules
  int64_t catchUpAge = 50;
  std::vector<RetirementCatchUpRule> catchUpRules;

  // The limit at `age`; without an age, the base limit.
  double limitForAge(std::optional<int64_t> age) const;

  static RetirementContributionLimit fromJson(const Json& object);
  Json toJson() const;
};

// The retirement contribution limits of a pack (`retirement`). A pack carried into a later
// year holds one built by `lazy`, whose scaled limits are worked out on first use; so every
// reader, the writer included, goes through the accessors.
class RetirementTaxRule {
 public:
  struct Limits {
    std::optional<RetirementContributionLimit> traditional401k;
    std::optional<RetirementContributionLimit> traditionalIra;
  };
  using LimitsProducer = std::function<Limits()>;

  explicit RetirementTaxRule(Limits limits);
  // Calls `producer` once, on the first use of an accessor of this rule or of any copy, and
  // keeps its result; safe when copies are read from several threads. If it throws, the next
  // use calls it again.
  static RetirementTaxRule lazy(LimitsProducer producer);

  const std::optional<RetirementContributionLimit>& traditional401k() const;
  const std::optional<RetirementContributionLimit>& traditionalIra() const;
  // The limits of a rule made from limits, to be set anew in place by the one holder of the rule,
  // before anyone reads it again; null for limits still to be worked out or shared with a copy.
  Limits* refillableLimits();

  static RetirementTaxRule fromJson(const Json& object);
  Json toJson() const;

 private:
  struct Source;
  explicit RetirementTaxRule(std::shared_ptr<Source> source);
  const Limits& limits() const;

  std::shared_ptr<Source> source_;
};

}  // namespace kestrova::engine
