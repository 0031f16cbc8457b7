/*
 * Turns the policy sections of a plan document into typed policies in two passes. The sanitize
 * functions work on a copy of the JSON, dropping or replacing what cannot be used and recording
 * warnings in the shared context. The parse functions then read the repaired copy strictly,
 * filling gaps from default-constructed rules and throwing on some kinds of bad input.
 * decodePlanPolicies runs the repair once and wraps each read in a recovery with its own default,
 * so the repair has to come first. The RMD rule is the exception: it is repaired and parsed in one
 * step from the original document.
 */
#include "engine/plan/plan_policy_decoding.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/plan/decoder_field_readers.h"

namespace kestrova::engine::plandecode {
namespace {

constexpr std::string_view expensePolicyPath = "plan.expensePolicy";
constexpr std::string_view incomePolicyPath = "plan.incomePolicy";

// The pointer is tested first, so a null pointer is never dereferenced.
bool isAbsent(const Json* value) {
  return value == nullptr || value->is_null();
}

// Erasing is how a refused value reaches its default: the strict reader finds nothing under the
// key. The value is passed as a finished copy, so changing the object cannot disturb a repair
// still reading from it.
void putOrErase(Json& object, const std::string& key, std::optional<Json> value) {
  if (value) {
    object[key] = std::move(*value);
  } else {
    object.erase(key);
  }
}

// The elements of `array` that are text naming a value of `names`, in order; `onDropped` runs
// once per other element.
template <typename E, size_t N, typename OnDropped>
Json keepNamed(const Json& array, const EnumNames<E, N>& names, OnDropped onDropped) {
  Json kept = Json::array();
  for (const auto& element : array) {
    // The kind is checked before get, which throws for anything but text. Elements are copied in
    // their original spelling, and a name that occurs twice is kept twice.
    if (element.is_string() && names.parse(element.get<std::string>())) {
      kept.push_back(element);
    } else {
      onDropped();
    }
  }
  return kept;
}

// ---- Repairs ----

void sanitizeSellOrder(Json& rule, const std::string& path, PlanDecodeContext& context) {
  const Json* order = present(rule, "nonCashSellOrder");
  if (order == nullptr) return;
  const std::string orderPath = fieldPath(path, "nonCashSellOrder");
  if (!order->is_array()) {
    // With the key gone, parsePlainRuleFields leaves the default rule's order in place. The erase
    // also ends the life of what `order` points to, so it must not be read afterwards.
    rule.erase("nonCashSellOrder");
    context.warn(orderPath, decodemsg::defaultSellOrder);
    return;
  }
  // Each unknown entry gives a warning on the same list path, so two of them in a list give two
  // equal warnings. The kept list is built before it is stored because `order` still points into
  // the rule. If nothing is kept, the rule gets an empty order, not the default one.
  Json kept = keepNamed(*order, entityTypeNames, [&] { context.warn(orderPath, decodemsg::unknownSellOrderEntry); });
  rule["nonCashSellOrder"] = std::move(kept);
}

void sanitizeStrategy(Json& rule, const std::string& path, PlanDecodeContext& context) {
  const Json* strategy = present(rule, "withdrawStrategy");
  if (strategy == nullptr) return;
  const std::string strategyPath = fieldPath(path, "withdrawStrategy");
  if (!strategy->is_object()) {
    rule.erase("withdrawStrategy");
    context.warn(strategyPath, decodemsg::invalidStrategy);
    return;
  }
  // Edits go to a copy and are stored only at the end, once the type has turned out to be known.
  Json repaired = *strategy;
  const Json* type = present(repaired, "type");
  // A missing type or one that is not text is treated as empty text, which avoids an exception
  // from get.
  const std::string typeText = type != nullptr && type->is_string() ? type->get<std::string>() : std::string();
  if (typeText == ByTaxBucketWithdrawStrategy::typeName) {
    const Json* buckets = present(repaired, "bucketOrder");
    if (buckets != nullptr && buckets->is_array()) {
      // Unknown buckets are dropped without a warning, unlike unknown entries of the sell order.
      Json kept = keepNamed(*buckets, withdrawalAccountBucketNames, [] {});
      repaired["bucketOrder"] = std::move(kept);
    } else {
      // Without the list, parseWithdrawStrategy keeps the bucket order a new strategy starts with.
      repaired.erase("bucketOrder");
    }
  } else if (typeText == ByAccountOrderWithdrawStrategy::typeName) {
    // Warnings name the rule's path, not the strategy's.
    sanitizeStringList(repaired, "orderedIds", path, context);
  } else {
    // The rule itself survives an unknown strategy; it simply reads back with none.
    rule.erase("withdrawStrategy");
    context.warn(strategyPath, decodemsg::unknownStrategy);
    return;
  }
  rule["withdrawStrategy"] = std::move(repaired);
}

// None stands for both an absent rule, which is silent, and a value of the wrong kind, which is
// warned about. Callers treat the two alike by leaving the key out. A bad field inside an object
// never costs the rule, because each step repairs or removes just its own field in the copy.
std::optional<Json> sanitizeWithdrawalRule(const Json* value, const std::string& path, PlanDecodeContext& context) {
  if (isAbsent(value)) return std::nullopt;
  if (!value->is_object()) {
    context.warn(path, decodemsg::invalidWithdrawalRule);
    return std::nullopt;
  }
  Json rule = *value;
  sanitizeStringList(rule, "preferredCashEntityIds", path, context);
  dropInvalidOptionalBool(rule, "allowUseAllCashProportionally", path, context);
  dropInvalidOptionalBool(rule, "allowSellNonCashIfInsufficient", path, context);
  sanitizeSellOrder(rule, path, context);
  sanitizeStrategy(rule, path, context);
  return rule;
}

// Follows the contract of sanitizeWithdrawalRule, so either can be handed to
// sanitizePolicyRuleCollection as its repair step.
std::optional<Json> sanitizeDepositRule(const Json* value, const std::string& path, PlanDecodeContext& context) {
  if (isAbsent(value)) return std::nullopt;
  if (!value->is_object()) {
    context.warn(path, decodemsg::invalidDepositRule);
    return std::nullopt;
  }
  Json rule = *value;
  sanitizeStringList(rule, "preferredCashEntityIds", path, context);
  dropInvalidOptionalBool(rule, "allowSplitProportionally", path, context);
  return rule;
}

// Rules keyed by type name. A key that names no type stands for `fallback`; the first entry of
// each type wins, even when its rule is then refused.
template <typename Type, size_t N, typename Repair>
Json sanitizePolicyRuleCollection(const Json* value, const std::string& path, PlanDecodeContext& context,
                                  const EnumNames<Type, N>& types, Type fallback, Repair repair) {
  // An object is returned in every case, even for an absent collection, so callers can store the
  // result without a check.
  Json repaired = Json::object();
  if (isAbsent(value)) return repaired;
  if (!value->is_object()) {
    context.warn(path, decodemsg::invalidPolicyCollection);
    return repaired;
  }
  // One flag per type, indexed by the enum's numeric value; this relies on those values running
  // from 0 to N - 1.
  std::array<bool, N> taken{};
  for (const auto& entry : value->items()) {
    // Two different unknown keys meet in the fallback. If neither "foo" nor "bar" names an expense
    // type, both stand for customExpense: "foo" is used and "bar" is reported as a duplicate under
    // its own key.
    const Type type = types.parse(entry.key()).value_or(fallback);
    const std::string entryPath = fieldPath(path, entry.key());
    bool& typeTaken = taken[static_cast<size_t>(type)];
    if (typeTaken) {
      context.warn(entryPath, decodemsg::duplicatePolicyEntry);
      continue;
    }
    // Set before the repair, so that a refused first entry still blocks later ones of its type.
    typeTaken = true;
    if (std::optional<Json> rule = repair(&entry.value(), entryPath, context)) {
      // Storing under the type's own name leaves at most one entry per type. parseRuleMap lets
      // later entries win, so an unmerged collection could come out differently there.
      repaired[std::string(types.name(type))] = std::move(*rule);
    }
  }
  return repaired;
}

// A bad amount costs only its account, while a collection of the wrong kind is removed as a whole.
void sanitizeAccountMinimums(Json& policy, PlanDecodeContext& context) {
  const Json* minimums = present(policy, "minimumCashByAccountId");
  if (minimums == nullptr) return;
  const std::string minimumsPath = fieldPath(expensePolicyPath, "minimumCashByAccountId");
  if (!minimums->is_object()) {
    policy.erase("minimumCashByAccountId");
    context.warn(minimumsPath, decodemsg::invalidAccountMinimumCollection);
    return;
  }
  Json kept = Json::object();
  for (const auto& entry : minimums->items()) {
    const Json& amount = entry.value();
    if (jsonread::isFiniteNumber(amount)) {
      // Amounts are stored again as doubles, so a whole number such as 500 becomes 500.0 in the
      // repaired document.
      kept[entry.key()] = jsonread::toDouble(amount);
    } else {
      context.warn(fieldPath(minimumsPath, entry.key()), decodemsg::invalidAccountMinimum);
    }
  }
  policy["minimumCashByAccountId"] = std::move(kept);
}

// Repairs a copy of the section and puts it back at the end. Apart from the wrong-kind case, the
// section stays in the document however many of its fields are dropped.
void sanitizeExpensePolicy(Json& document, PlanDecodeContext& context) {
  const Json* value = present(document, "expensePolicy");
  if (value == nullptr) return;
  if (!value->is_object()) {
    // Once the section is gone, parseExpensePolicy looks at "taxPolicy" instead.
    document.erase("expensePolicy");
    context.warn(std::string(expensePolicyPath), decodemsg::defaultExpensePolicy);
    return;
  }
  Json policy = *value;
  dropInvalidOptionalNumber(policy, "minimumTotalCash", expensePolicyPath, context);
  dropInvalidOptionalBool(policy, "allowEarlyRetirementWithdrawals", expensePolicyPath, context);
  if (const Json* mode = present(policy, "earlyRetirementWithdrawalMode")) {
    // parseEarlyRetirementMode throws on a mode it does not know. Removing the mode here lets the
    // older flag decide, and a flag that is not a boolean has already been dropped above.
    if (!mode->is_string() || !parseEarlyRetirementWithdrawalMode(mode->get<std::string>())) {
      policy.erase("earlyRetirementWithdrawalMode");
      context.warn(fieldPath(expensePolicyPath, "earlyRetirementWithdrawalMode"),
                   decodemsg::unknownEarlyRetirementMode);
    }
  }
  sanitizeAccountMinimums(policy, context);
  putOrErase(policy, "default",
             sanitizeWithdrawalRule(present(policy, "default"), fieldPath(expensePolicyPath, "default"), context));
  // Written even when the document has no such collection; an empty object reads back as no rules.
  policy["perExpenseRules"] =
      sanitizePolicyRuleCollection(present(policy, "perExpenseRules"), fieldPath(expensePolicyPath, "perExpenseRules"),
                                   context, expenseTypeNames, ExpenseType::customExpense, sanitizeWithdrawalRule);
  document["expensePolicy"] = std::move(policy);
}

// Runs whether or not an expense policy exists, so a damaged tax policy is warned about even when
// parseExpensePolicy goes on to ignore it.
void sanitizeTaxPolicy(Json& document, PlanDecodeContext& context) {
  const Json* value = present(document, "taxPolicy");
  if (value == nullptr) return;
  putOrErase(document, "taxPolicy", sanitizeWithdrawalRule(value, "plan.taxPolicy", context));
}

// Mirrors sanitizeExpensePolicy with deposit rules. A section of the wrong kind is erased, and
// parseIncomePolicy then returns its default policy.
void sanitizeIncomePolicy(Json& document, PlanDecodeContext& context) {
  const Json* value = present(document, "incomePolicy");
  if (value == nullptr) return;
  if (!value->is_object()) {
    document.erase("incomePolicy");
    context.warn(std::string(incomePolicyPath), decodemsg::defaultIncomePolicy);
    return;
  }
  Json policy = *value;
  putOrErase(policy, "default",
             sanitizeDepositRule(present(policy, "default"), fieldPath(incomePolicyPath, "default"), context));
  policy["perIncomeRules"] =
      sanitizePolicyRuleCollection(present(policy, "perIncomeRules"), fieldPath(incomePolicyPath, "perIncomeRules"),
                                   context, incomeTypeNames, IncomeType::customIncome, sanitizeDepositRule);
  document["incomePolicy"] = std::move(policy);
}

// ---- Strict reads ----

const Json& objectOrEmpty(const Json* value) {
  // The empty object is static because a reference to it is returned and must outlive the call.
  // Reading it as a rule leaves the defaults of that rule in place.
  static const Json empty = Json::object();
  return value == nullptr ? empty : stringKeyedObject(*value);
}

// The array under `key`, each element's text form mapped by `map`; none when absent.
template <typename Map>
auto readTextElements(const Json& object, std::string_view key, Map map)
    -> std::optional<std::vector<std::invoke_result_t<Map, std::string>>> {
  const Json* value = present(object, key);
  // None and an empty list mean different things to callers: none keeps the default, an empty list
  // replaces it.
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) jsonread::throwWrongKind(key, "a list", value);
  std::vector<std::invoke_result_t<Map, std::string>> result;
  // Elements are not checked for their kind; whatever valueText makes of them goes to `map`.
  for (const auto& element : *value) result.push_back(map(jsonread::valueText(element)));
  return result;
}

// The mapping for ids, which are taken over unchanged.
std::string asText(std::string text) {
  return text;
}

// A missing, unusable or unknown strategy gives none instead of an exception, so the rule around
// it can still be read.
std::optional<WithdrawStrategy> parseWithdrawStrategy(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const Json* type = present(*value, "type");
  const std::string typeText = type == nullptr ? std::string() : jsonread::valueText(*type);
  if (typeText == ByTaxBucketWithdrawStrategy::typeName) {
    ByTaxBucketWithdrawStrategy strategy;
    if (auto buckets = readTextElements(*value, "bucketOrder", [](const std::string& name) {
          // A name that is not a bucket becomes cash. Repaired documents have already lost the
          // names missing from the table in keepNamed, so this matters mainly for input that
          // skipped the repair.
          return parseWithdrawalAccountBucket(name).value_or(WithdrawalAccountBucket::cash);
        })) {
      strategy.bucketOrder = std::move(*buckets);
    }
    return strategy;
  }
  if (typeText == ByAccountOrderWithdrawStrategy::typeName) {
    ByAccountOrderWithdrawStrategy strategy;
    if (auto ids = readTextElements(*value, "orderedIds", asText)) strategy.orderedIds = std::move(*ids);
    return strategy;
  }
  return std::nullopt;
}

// The four fields every form of a withdrawal rule has; absent fields keep the default rule's.
WithdrawalRule parsePlainRuleFields(const Json& object) {
  // The default-constructed rule supplies the fallbacks: each field is overwritten only when the
  // document has a value for it.
  WithdrawalRule rule;
  if (auto ids = readTextElements(object, "preferredCashEntityIds", asText))
    rule.preferredCashEntityIds = std::move(*ids);
  rule.allowUseAllCashProportionally =
      jsonread::optionalBool(object, "allowUseAllCashProportionally").value_or(rule.allowUseAllCashProportionally);
  rule.allowSellNonCashIfInsufficient =
      jsonread::optionalBool(object, "allowSellNonCashIfInsufficient").value_or(rule.allowSellNonCashIfInsufficient);
  // An unreadable name turns into stock here, whereas the repair drops such entries beforehand.
  if (auto order = readTextElements(object, "nonCashSellOrder", [](const std::string& name) {
        return parseEntityType(name).value_or(EntityType::stock);
      })) {
    rule.nonCashSellOrder = std::move(*order);
  }
  return rule;
}

// The strategy is added here and not in parsePlainRuleFields, because the older tax policy form
// shares those fields but must not yield a strategy.
WithdrawalRule parseWithdrawalRule(const Json& value) {
  const Json& object = stringKeyedObject(value);
  WithdrawalRule rule = parsePlainRuleFields(object);
  rule.withdrawStrategy = parseWithdrawStrategy(present(object, "withdrawStrategy"));
  return rule;
}

DepositRule parseDepositRule(const Json& value) {
  const Json& object = stringKeyedObject(value);
  DepositRule rule;
  if (auto ids = readTextElements(object, "preferredCashEntityIds", asText))
    rule.preferredCashEntityIds = std::move(*ids);
  rule.allowSplitProportionally =
      jsonread::optionalBool(object, "allowSplitProportionally").value_or(rule.allowSplitProportionally);
  return rule;
}

// Rules keyed by type name; a key that names no type stands for `fallback`, null values are
// skipped and a later entry of a type replaces an earlier one.
template <typename Type, size_t N, typename Read>
auto parseRuleMap(const Json* value, const EnumNames<Type, N>& types, Type fallback, Read read)
    -> OrderedMap<Type, std::invoke_result_t<Read, const Json&>> {
  OrderedMap<Type, std::invoke_result_t<Read, const Json&>> rules;
  if (value == nullptr) return rules;
  for (const auto& entry : stringKeyedObject(*value).items()) {
    if (entry.value().is_null()) continue;
    // With unrepaired input, an unknown key and the fallback's own name land in one slot and the
    // later one stays. After the repair each type has a single key.
    rules.insertOrAssign(types.parse(entry.key()).value_or(fallback), read(entry.value()));
  }
  return rules;
}

// Lenient on purpose of its input: a wrong kind gives no minimums and entries that are not numbers
// are passed over without a warning, which sanitizeAccountMinimums has already given.
OrderedMap<std::string, double> parseMinimumCashByAccountId(const Json* value) {
  OrderedMap<std::string, double> minimums;
  if (value == nullptr || !value->is_object()) return minimums;
  for (const auto& entry : value->items()) {
    if (entry.value().is_number()) minimums.insertOrAssign(entry.key(), jsonread::toDouble(entry.value()));
  }
  return minimums;
}

// A present mode wins over the flag. Without a mode, a flag of true means penaltyFree, and false
// or no flag means blocked.
EarlyRetirementWithdrawalMode parseEarlyRetirementMode(const Json& policy) {
  if (const Json* mode = present(policy, "earlyRetirementWithdrawalMode")) {
    const auto parsed = mode->is_string() ? parseEarlyRetirementWithdrawalMode(mode->get<std::string>()) : std::nullopt;
    // A mode that is present but unreadable is an error, not a reason to fall back to the flag;
    // that fallback happens only after the repair has erased the mode.
    if (!parsed) throw FormatError("Unknown early retirement withdrawal mode: " + jsonread::valueText(*mode));
    return *parsed;
  }
  // Documents written before the mode existed carry only the flag.
  return jsonread::optionalBool(policy, "allowEarlyRetirementWithdrawals").value_or(false)
             ? EarlyRetirementWithdrawalMode::penaltyFree
             : EarlyRetirementWithdrawalMode::blocked;
}

// Nothing is caught here, so an exception from any field gives up the whole expense policy and not
// just that field.
ExpenseWithdrawalPolicy parseExpensePolicyObject(const Json& object) {
  ExpenseWithdrawalPolicy policy;
  policy.minimumCashByAccountId = parseMinimumCashByAccountId(present(object, "minimumCashByAccountId"));
  policy.minimumTotalCash = jsonread::optionalNumber(object, "minimumTotalCash");
  policy.earlyRetirementWithdrawalMode = parseEarlyRetirementMode(object);
  // A missing default is read as an empty object and so yields a rule made of defaults.
  policy.setDefaultRule(parseWithdrawalRule(objectOrEmpty(present(object, "default"))));
  policy.perExpenseRules = parseRuleMap(present(object, "perExpenseRules"), expenseTypeNames,
                                        ExpenseType::customExpense, parseWithdrawalRule);
  return policy;
}

}  // namespace

// The caller's document stays unchanged. The order of the three steps is also the order of their
// warnings: expense, tax, income.
Json sanitizePolicies(const Json& document, PlanDecodeContext& context) {
  Json repaired = document;
  sanitizeExpensePolicy(repaired, context);
  sanitizeTaxPolicy(repaired, context);
  sanitizeIncomePolicy(repaired, context);
  return repaired;
}

// An expense policy object is used alone and never merged with the tax policy, which is consulted
// only when there is no such object. From the tax policy only the default rule is filled; account
// minimums, the early retirement mode and the rules per expense keep their defaults.
ExpenseWithdrawalPolicy parseExpensePolicy(const Json& repairedDocument) {
  const Json* expensePolicy = present(repairedDocument, "expensePolicy");
  if (expensePolicy != nullptr && expensePolicy->is_object()) return parseExpensePolicyObject(*expensePolicy);
  ExpenseWithdrawalPolicy policy;
  // The older form never carried a strategy, so none is read from it.
  const Json* taxPolicy = present(repairedDocument, "taxPolicy");
  if (taxPolicy != nullptr && taxPolicy->is_object()) policy.setDefaultRule(parsePlainRuleFields(*taxPolicy));
  return policy;
}

IncomeDepositPolicy parseIncomePolicy(const Json& repairedDocument) {
  IncomeDepositPolicy policy;
  const Json* incomePolicy = present(repairedDocument, "incomePolicy");
  if (incomePolicy == nullptr || !incomePolicy->is_object()) return policy;
  // The default deposit rule has no field of its own in the policy: its two values are copied into
  // the policy directly.
  DepositRule defaultRule = parseDepositRule(objectOrEmpty(present(*incomePolicy, "default")));
  policy.preferredCashEntityIds = std::move(defaultRule.preferredCashEntityIds);
  policy.allowSplitProportionally = defaultRule.allowSplitProportionally;
  policy.perIncomeRules = parseRuleMap(present(*incomePolicy, "perIncomeRules"), incomeTypeNames,
                                       IncomeType::customIncome, parseDepositRule);
  return policy;
}

// Takes the original document because sanitizePolicies leaves this key alone, and therefore needs
// the context for its own warnings. An empty object gives a rule made of defaults, which differs
// from the none returned for an absent or refused one.
std::optional<WithdrawalRule> readRmdWithdrawalRule(const Json& document, PlanDecodeContext& context) {
  const std::optional<Json> rule =
      sanitizeWithdrawalRule(present(document, "rmdWithdrawalRule"), "plan.rmdWithdrawalRule", context);
  if (!rule) return std::nullopt;
  return parseWithdrawalRule(*rule);
}

PlanPolicies decodePlanPolicies(const Json& document, PlanDecodeContext& context) {
  // The repair's warnings come before those of the RMD rule, which are raised during its own read
  // below.
  const Json repaired = sanitizePolicies(document, context);
  PlanPolicies policies;
  // Each section is recovered separately, so a failure in one puts only that section back to its
  // default.
  policies.expensePolicy =
      context.recover("plan.expensePolicy", ExpenseWithdrawalPolicy{}, [&] { return parseExpensePolicy(repaired); });
  policies.rmdWithdrawalRule = context.recover("plan.rmdWithdrawalRule", std::optional<WithdrawalRule>(),
                                               [&] { return readRmdWithdrawalRule(document, context); });
  policies.incomePolicy =
      context.recover("plan.incomePolicy", IncomeDepositPolicy{}, [&] { return parseIncomePolicy(repaired); });
  return policies;
}

}  // namespace kestrova::engine::plandecode
