/*
 * Works out the totals of one projected period from its summary's maps and carries the summary to
 * JSON and back. Totals are computed at each call and never stored, so toJson writes the combined
 * income and the effective tax rate, while fromJson ignores both and lets them be derived again.
 * Map keys are written through keyText and read back by name; what toJson leaves out, fromJson
 * restores as empty, zero, absent or the default status. computeIncomeAndInvestmentReturns gets
 * comparable figures straight from a list of entities, using the same rule that an entity without
 * a bucket counts as taxable.
 */
#include "engine/results/projection_period_summary.h"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

using jsonread::find;
using jsonread::optionalNumber;
using jsonread::toDouble;

template <typename K>
double sum(const OrderedMap<K, double>& amounts) {
  double total = 0.0;
  for (const auto& [key, amount] : amounts) total += amount;
  return total;
}

// Both a null map and a bucket without an entry count as 0.
double amountOr0(const BucketAmounts* amounts, WithdrawalAccountBucket bucket) {
  if (amounts == nullptr) return 0.0;
  const double* amount = amounts->find(bucket);
  return amount == nullptr ? 0.0 : *amount;
}

// The overloads let mapJson write maps keyed by owner id, tax key or enum with the same code.
std::string keyText(const std::string& key) {
  return key;
}
std::string keyText(const ProjectionTaxKey& key) {
  return key.jsonKey();
}
template <typename E>
requires std::is_enum_v<E> std::string keyText(E key) {
  return std::string(jsonName(key));
}

// An empty object with room for `keys` keys: the object keeps its keys in a vector of pairs with
// a constant key, so each growth of it would copy every key written so far.
Json objectWithRoomFor(size_t keys) {
  Json json = Json::object();
  json.get_ref<Json::object_t&>().reserve(keys);
  return json;
}

// Keys that render to the same text keep the first one's place and the last one's amount.
template <typename K, typename V>
Json mapJson(const OrderedMap<K, V>& map) {
  // The map's size is an upper limit, since keys with the same text share one entry.
  Json json = objectWithRoomFor(map.size());
  for (const auto& [key, value] : map) {
    // The choice must be made at compile time: a double cannot be passed to mapJson, and an inner
    // map has to be written by recursion.
    if constexpr (std::is_same_v<V, double>) {
      json[keyText(key)] = value;
    } else {
      json[keyText(key)] = mapJson(value);
    }
  }
  return json;
}

void putIfPresent(Json& json, const char* key, const std::optional<double>& value) {
  if (value) json[key] = *value;
}

// The object under `key`; anything else counts as an empty object.
const Json& objectAt(const Json& json, std::string_view key) {
  // Static, because the function returns a reference that must outlive the call. A reference to a
  // found object is valid only as long as the JSON it came from.
  static const Json empty = Json::object();
  const Json* value = find(json, key);
  return value != nullptr && value->is_object() ? *value : empty;
}

template <typename E, size_t N>
E enumKey(const EnumNames<E, N>& names, const std::string& key) {
  if (const auto value = names.parse(key)) return *value;
  throw ArgumentError(fmt::format("Unknown enum value for {}: {}", names.typeName, key));
}

// The numeric entries of an object; other entries are skipped before their key is looked up.
template <typename E, size_t N>
OrderedMap<E, double> readAmounts(const Json& object, const EnumNames<E, N>& names) {
  OrderedMap<E, double> amounts;
  for (const auto& [key, value] : object.items()) {
    // An unknown key with a text value is therefore ignored, while the same key with a number
    // throws.
    if (value.is_number()) amounts.insertOrAssign(enumKey(names, key), toDouble(value));
  }
  return amounts;
}

// A text is ISO-8601, a number milliseconds since the epoch in local time; absent is the epoch.
DateTime readDate(const Json& period, std::string_view key) {
  const Json* value = find(period, key);
  if (value == nullptr || value->is_null()) return DateTime::fromMillisecondsSinceEpoch(0, false);
  if (value->is_string()) return DateTime::parse(value->get<std::string>());
  // Booleans, arrays and objects end up here and throw; null was already taken as absent.
  if (!value->is_number()) jsonread::throwWrongKind(key, "a date text or a number", value);
  return DateTime::fromMillisecondsSinceEpoch(jsonread::toWholeNumber(*value, key), false);
}

// The written form has no span: the first of a year, a quarter and a month that ends at the
// written end, else the whole days between start and end, at least one.
Period readPeriod(const Json& json) {
  const DateTime start = readDate(json, "start");
  const DateTime end = readDate(json, "end");
  // Only start and span can be given to a Period, so a span is accepted when it leads exactly to
  // the written end.
  for (const TimeSpan span : {TimeSpan::year(), TimeSpan::quarter(), TimeSpan::month()}) {
    if (Period::calculateEnd(start, span) == end) return Period(start, span);
  }
  // The division drops part days: 36 hours give 1 day. A gap of 12 hours, or an end before the
  // start, is raised to 1 day.
  const int64_t days = end.difference(start).count() / DateTime::microsecondsPerDay;
  return Period(start, TimeSpan{TimeUnit::day, static_cast<double>(std::max<int64_t>(days, 1))});
}

}  // namespace

WithdrawalAccountBucket bucketOrTaxable(const BucketResolver& resolve, const Entity& entity) {
  // Calling an empty std::function would throw, so a missing resolver is treated like one that
  // finds nothing.
  const auto bucket = resolve ? resolve(entity) : std::nullopt;
  return bucket.value_or(WithdrawalAccountBucket::taxable);
}

double ProjectionPeriodSummary::totalNetworth() const {
  return sum(networthByOwner);
}

double ProjectionPeriodSummary::totalNetworthInflationAdjusted() const {
  const double total = totalNetworth();
  // A total of 2200 at index 1.1 gives 2000.
  return relativeInflationIndex == 0 ? total : total / relativeInflationIndex;
}

double ProjectionPeriodSummary::totalIncome() const {
  return sum(incomeByType);
}

double ProjectionPeriodSummary::totalExpenses() const {
  return sum(expensesByType);
}

double ProjectionPeriodSummary::totalTaxesPaid() const {
  double total = 0.0;
  // With taxes of 500 and a credit of -200 this gives 500, whereas the net of the two would be
  // 300.
  for (const auto& [key, amount] : taxesByType) {
    if (amount > 0) total += amount;
  }
  return total;
}

double ProjectionPeriodSummary::totalInvestmentWithdrawals() const {
  double total = 0.0;
  for (const auto& [bucket, amount] : withdrawalsByType) {
    if (bucket != WithdrawalAccountBucket::cash) total += amount;
  }
  return total;
}

OrderedMap<EntityType, double> ProjectionPeriodSummary::taxableInvestmentGrowthTotalByType() const {
  OrderedMap<EntityType, double> totals;
  for (const auto& [type, byBucket] : investmentGrowthByType) {
    // A type without a taxable amount still gets an entry, so the result has the same types in the
    // same order as the growth map.
    totals.insertOrAssign(type, amountOr0(&byBucket, WithdrawalAccountBucket::taxable));
  }
  return totals;
}

double ProjectionPeriodSummary::totalIncomeAndInvestmentReturns() const {
  const auto growth = taxableInvestmentGrowthTotalByType();
  const auto growthOf = [&growth](EntityType type) {
    const double* amount = growth.find(type);
    return amount == nullptr ? 0.0 : *amount;
  };
  // A reported figure wins even when it is zero or a loss; the realized gains stand in only when
  // none was reported. With income 1000, dividends 50, interest 20 and realized gains 200 the sum
  // is 1270, but a reported loss of 30 makes it 1040. The capital gain row of the growth map is
  // not used, as it also holds unrealized gains.
  const double capitalGains = federalCapitalGainOrLossReported.value_or(
      amountOr0(&realizedCapitalGainByBucket, WithdrawalAccountBucket::taxable));
  return totalIncome() + growthOf(EntityType::dividend) + growthOf(EntityType::interest) + capitalGains;
}

std::optional<double> ProjectionPeriodSummary::effectiveTaxRateFor(double base) const {
  // A negative base has no meaningful rate. Taxes of 120 on a base of 1000 give 0.12; on a base of
  // 0 there is no rate, unless the taxes are 0 too, which gives 0.
  if (base < 0) return std::nullopt;
  const double taxes = totalTaxesPaid();
  if (base != 0) return taxes / base;  // NaN bases land here too
  return taxes == 0 ? std::optional(0.0) : std::nullopt;
}

Json ProjectionPeriodSummary::toJson() const {
  // Every key below, each written at most once.
  constexpr size_t maxKeys = 26;
  // A new key should raise this count. Too low a number costs only extra copying, not a wrong
  // result.
  Json json = objectWithRoomFor(maxKeys);
  json["period"] = {{"start", period.start.toIso8601String()}, {"end", period.end.toIso8601String()}};
  json["networthByOwner"] = mapJson(networthByOwner);
  json["relativeInflationIndex"] = relativeInflationIndex;
  json["networthChange"] = networthChange;
  json["investmentGrowthByType"] = mapJson(investmentGrowthByType);
  // These maps are left out when empty, unlike the other maps, which are written even then.
  // Reading treats a missing map as an empty one, so nothing is lost.
  const std::pair<const char*, const BucketAmounts*> bucketMaps[] = {
      {"cashInterestByBucket", &cashInterestByBucket},
      {"bondInterestByBucket", &bondInterestByBucket},
      {"bondPriceChangeByBucket", &bondPriceChangeByBucket},
      {"unrealizedCapitalGainByBucket", &unrealizedCapitalGainByBucket},
      {"realizedCapitalGainByBucket", &realizedCapitalGainByBucket},
  };
  for (const auto& [key, amounts] : bucketMaps) {
    if (!amounts->empty()) json[key] = mapJson(*amounts);
  }
  json["expensesByType"] = mapJson(expensesByType);
  json["netTaxAmount"] = netTaxAmount;
  json["withdrawalsByType"] = mapJson(withdrawalsByType);
  json["incomeByType"] = mapJson(incomeByType);
  json["taxesByType"] = mapJson(taxesByType);
  // Zero is left out here and for the surcharge below, and fromJson puts it back as the default.
  if (rmdIncome != 0) json["rmdIncome"] = rmdIncome;
  if (rothConversionIncome != 0) json["rothConversionIncome"] = rothConversionIncome;
  json["totalIncomeAndInvestmentReturns"] = totalIncomeAndInvestmentReturns();
  // The object is written even if no rate is known. Its effective rate is derived, and fromJson
  // does not read it.
  Json taxRates = Json::object();
  putIfPresent(taxRates, "effective", effectiveTaxRate());
  putIfPresent(taxRates, "federalMarginalOrdinary", federalMarginalOrdinary);
  putIfPresent(taxRates, "federalMarginalLongTermCapitalGains", federalMarginalLongTermCapitalGains);
  json["taxRates"] = std::move(taxRates);
  putIfPresent(json, "federalAgi", federalAgi);
  putIfPresent(json, "federalCapitalGainOrLossReported", federalCapitalGainOrLossReported);
  putIfPresent(json, "taxableSocialSecurity", taxableSocialSecurity);
  putIfPresent(json, "socialSecurityTax", socialSecurityTax);
  if (irmaaCharge != 0) json["irmaaCharge"] = irmaaCharge;
  if (irmaaAssessmentStatus != IrmaaAssessmentStatus::notEligible) {
    json["irmaaAssessmentStatus"] = jsonName(irmaaAssessmentStatus);
  }
  json["metrics"] = metrics.toJson();
  return json;
}

ProjectionPeriodSummary ProjectionPeriodSummary::fromJson(const Json& json) {
  // Read first, because the summary's own inflation index may have to fall back on the one in the
  // metrics.
  ProjectionPeriodMetrics metrics = ProjectionPeriodMetrics::fromJson(objectAt(json, "metrics"));
  ProjectionPeriodSummary summary{.period = readPeriod(objectAt(json, "period"))};
  // Owner ids are free text, so any key is accepted and there is no enum lookup that could throw.
  for (const auto& [owner, amount] : objectAt(json, "networthByOwner").items()) {
    if (amount.is_number()) summary.networthByOwner.insertOrAssign(owner, toDouble(amount));
  }
  // The order is the summary's own key, then the index in the metrics, which is itself 1.0 when
  // missing.
  summary.relativeInflationIndex =
      optionalNumber(json, "relativeInflationIndex").value_or(metrics.relativeInflationIndex);
  summary.networthChange = optionalNumber(json, "networthChange").value_or(0.0);
  summary.netTaxAmount = optionalNumber(json, "netTaxAmount").value_or(0.0);
  summary.irmaaCharge = optionalNumber(json, "irmaaCharge").value_or(0.0);
  summary.rmdIncome = optionalNumber(json, "rmdIncome").value_or(0.0);
  summary.rothConversionIncome = optionalNumber(json, "rothConversionIncome").value_or(0.0);

  // Every outer key is looked up, whatever its value.
  for (const auto& [key, inner] : objectAt(json, "investmentGrowthByType").items()) {
    // An inner value that is no object still keeps the type's place in the map, with no buckets.
    const EntityType type = enumKey(entityTypeNames, key);
    summary.investmentGrowthByType.insertOrAssign(
        type, inner.is_object() ? readAmounts(inner, withdrawalAccountBucketNames) : BucketAmounts{});
  }
  const auto readBuckets = [&json](std::string_view key) {
    return readAmounts(objectAt(json, key), withdrawalAccountBucketNames);
  };
  summary.cashInterestByBucket = readBuckets("cashInterestByBucket");
  summary.bondInterestByBucket = readBuckets("bondInterestByBucket");
  summary.bondPriceChangeByBucket = readBuckets("bondPriceChangeByBucket");
  summary.unrealizedCapitalGainByBucket = readBuckets("unrealizedCapitalGainByBucket");
  summary.realizedCapitalGainByBucket = readBuckets("realizedCapitalGainByBucket");
  summary.expensesByType = readAmounts(objectAt(json, "expensesByType"), expenseTypeNames);
  summary.withdrawalsByType = readBuckets("withdrawalsByType");
  summary.incomeByType = readAmounts(objectAt(json, "incomeByType"), incomeTypeNames);
  for (const auto& [key, amount] : objectAt(json, "taxesByType").items()) {
    // The amount is checked before the key is parsed, so an entry without a number cannot fail on
    // its key.
    if (amount.is_number()) summary.taxesByType.insertOrAssign(ProjectionTaxKey::fromJsonKey(key), toDouble(amount));
  }

  const Json& taxRates = objectAt(json, "taxRates");
  summary.federalMarginalOrdinary = optionalNumber(taxRates, "federalMarginalOrdinary");
  summary.federalMarginalLongTermCapitalGains = optionalNumber(taxRates, "federalMarginalLongTermCapitalGains");
  summary.federalAgi = optionalNumber(json, "federalAgi");
  summary.federalCapitalGainOrLossReported = optionalNumber(json, "federalCapitalGainOrLossReported");
  summary.taxableSocialSecurity = optionalNumber(json, "taxableSocialSecurity");
  summary.socialSecurityTax = optionalNumber(json, "socialSecurityTax");
  const Json* status = find(json, "irmaaAssessmentStatus");
  // Unlike an unknown map key, an unknown status text does not throw; it falls back to not
  // eligible, as does a value that is no text.
  if (status != nullptr && status->is_string()) {
    summary.irmaaAssessmentStatus =
        parseIrmaaAssessmentStatus(status->get<std::string>()).value_or(IrmaaAssessmentStatus::notEligible);
  }
  // The move comes last, since the inflation index above still reads from the metrics.
  summary.metrics = std::move(metrics);
  return summary;
}

std::string ProjectionPeriodSummary::toString() const {
  return fmt::format("ProjectionPeriodSummary(period: {}, networth: ${}, change: ${})", period.start.year(),
                     fixedText(totalNetworth(), 2), fixedText(networthChange, 2));
}

// Makes one pass and sorts each entity into one of two sums or skips it. An income of 1000, a
// taxable dividend of 50, a dividend of 30 in another bucket and a taxable sale gain of 200 give
// 1050 and 200.
IncomeAndInvestmentReturns computeIncomeAndInvestmentReturns(const std::vector<EntityPtr>& entities,
                                                             const BucketResolver& resolveBucket) {
  IncomeAndInvestmentReturns result;
  for (const auto& entity : entities) {
    // Incomes count in full, and their bucket is not asked for.
    if (isa<Income>(*entity)) {
      result.incomeAndReturns += entity->value;
      continue;
    }
    if (!isa<BasicEntity>(*entity)) continue;
    const EntityType type = entity->entityType();
    const bool investmentIncome = type == EntityType::dividend || type == EntityType::interest;
    // Capital gains also arise without a sale; the id tells the realized ones apart, and the
    // others are skipped.
    const bool saleGain = type == EntityType::capitalGain && EntityAccountResolver::isRealizedSaleEntityId(entity->id);
    // The kind is tested first, so the resolver runs only for entities that could count.
    if ((!investmentIncome && !saleGain) ||
        bucketOrTaxable(resolveBucket, *entity) != WithdrawalAccountBucket::taxable) {
      continue;
    }
    (investmentIncome ? result.incomeAndReturns : result.realizedTaxableGains) += entity->value;
  }
  return result;
}

}  // namespace kestrova::engine
