#include "engine/results/projection_period_summary_builder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/results/holding_source_type.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/tax/federal_tax_computation_entity.h"

namespace kestrova::engine {
namespace {

constexpr const char* shared = "shared";

// Accounts go to their single owner; joint and unowned accounts to "shared", as do asset
// equity and, counted negatively, the debts.
OrderedMap<std::string, double> networthByOwnerOf(const FinancialSnapshot& snapshot) {
  OrderedMap<std::string, double> networth;
  const auto addAccount = [&networth](const InvestmentAccount& account) {
    networth[account.ownerIds.size() == 1 ? account.ownerIds.front() : shared] += account.totalBalance();
  };
  for (const auto& account : snapshot.investmentAccounts) addAccount(*account);
  for (const auto& account : snapshot.cashAccounts) addAccount(*account);
  for (const auto& asset : snapshot.assets) networth[shared] += asset->value;
  for (const auto& debt : snapshot.debts) networth[shared] -= debt->currentBalance;
  return networth;
}

// One dividend, interest or capital gain: `source` is the type of the nearest cash, bond or stock
// holding it came from.
struct InvestmentFlow {
  EntityType type;
  WithdrawalAccountBucket bucket;
  double value;
  bool saleGain;
  std::optional<EntityType> source;
};

// Amounts by key, summed in a fixed table and written into a summary's map in the order the keys
// first got an amount: the map then holds what adding each amount to it would give.
template <typename Key, size_t keyCount>
class FirstComeSums {
 public:
  // Returns the sum's cell: later amounts of the key may go straight into it.
  double& add(Key key, double value) {
    const auto index = static_cast<size_t>(key);
    if (!touched_[index]) {
      touched_[index] = true;
      order_[count_++] = key;
    }
    return sums_[index] += value;
  }
  // Hands `take` each key and its sum, in the order the keys first came.
  template <typename Take>
  void forEach(const Take& take) const {
    for (size_t i = 0; i < count_; ++i) take(order_[i], sums_[static_cast<size_t>(order_[i])]);
  }

 private:
  std::array<double, keyCount> sums_{};
  std::array<bool, keyCount> touched_{};
  std::array<Key, keyCount> order_{};
  size_t count_ = 0;
};

using BucketSums = FirstComeSums<WithdrawalAccountBucket, withdrawalAccountBucketNames.names.size()>;

// The investment flows of a period: growth by type and bucket, realized and unrealized gains,
// and the interest and price change of cash and bond holdings.
class InvestmentFlowSums {
 public:
  // The sums a flow of `type` from a holding of type `source` counts toward: its growth first,
  // then its gain and its interest or price change.
  struct Targets {
    std::array<BucketSums*, 3> sums{};
  };
  // The cells of a target's sums under one bucket, in the same order.
  struct Cells {
    std::array<double*, 3> cells{};
    size_t count = 0;
  };

  Targets targetsOf(EntityType type, bool saleGain, std::optional<EntityType> source) {
    Targets targets;
    size_t count = 0;
    targets.sums[count++] = &growthOf(type);
    if (type == EntityType::capitalGain) targets.sums[count++] = saleGain ? &realizedGain_ : &unrealizedGain_;
    if (type == EntityType::interest && source == EntityType::cash) {
      targets.sums[count] = &cashInterest_;
    } else if (type == EntityType::interest && source == EntityType::bond) {
      targets.sums[count] = &bondInterest_;
    } else if (type == EntityType::capitalGain && source == EntityType::bond && !saleGain) {
      targets.sums[count] = &bondPriceChange_;
    }
    return targets;
  }

  // Returns the cells the value went into.
  static Cells addTo(const Targets& targets, WithdrawalAccountBucket bucket, double value) {
    Cells cells;
    for (BucketSums* sums : targets.sums) {
      if (sums == nullptr) break;
      cells.cells[cells.count++] = &sums->add(bucket, value);
    }
    return cells;
  }

  void add(const InvestmentFlow& flow) {
    addTo(targetsOf(flow.type, flow.saleGain, flow.source), flow.bucket, flow.value);
  }

  void writeTo(CompactPeriodSummaries& kept) const {
    using MapKind = CompactPeriodSummaries::MapKind;
    for (size_t i = 0; i < growthTypeCount_; ++i) {
      const EntityType type = growthTypes_[i];
      growth_[i].forEach(
          [&](WithdrawalAccountBucket bucket, double value) { kept.addInvestmentGrowth(type, bucket, value); });
    }
    const auto write = [&kept](MapKind map, const BucketSums& sums) {
      sums.forEach([&](WithdrawalAccountBucket bucket, double value) { kept.addBucketAmount(map, bucket, value); });
    };
    write(MapKind::cashInterestByBucket, cashInterest_);
    write(MapKind::bondInterestByBucket, bondInterest_);
    write(MapKind::bondPriceChangeByBucket, bondPriceChange_);
    write(MapKind::unrealizedCapitalGainByBucket, unrealizedGain_);
    write(MapKind::realizedCapitalGainByBucket, realizedGain_);
  }

 private:
  BucketSums& growthOf(EntityType type) {
    for (size_t i = 0; i < growthTypeCount_; ++i) {
      if (growthTypes_[i] == type) return growth_[i];
    }
    growthTypes_[growthTypeCount_] = type;
    return growth_[growthTypeCount_++];
  }

  // Dividends, interest and capital gains, in the order they first came.
  std::array<EntityType, 3> growthTypes_{};
  std::array<BucketSums, 3> growth_;
  size_t growthTypeCount_ = 0;
  BucketSums cashInterest_;
  BucketSums bondInterest_;
  BucketSums bondPriceChange_;
  BucketSums unrealizedGain_;
  BucketSums realizedGain_;
};

// Figures kept in place of derived entities, met in order while walking those entities.
template <typename Figure>
class FiguresInPlace {
 public:
  explicit FiguresInPlace(std::span<const Figure> figures) : next_(figures.begin()), end_(figures.end()) {}
  // Hands `add` each figure not yet met that stands before the entity at `index`.
  // The walk keeps its ends in locals: the sums `add` writes could otherwise be taken to move them,
  // and they would be read back, and the place stored, at every figure.
  template <typename Add>
  void addBefore(size_t index, const Add& add) {
    auto next = next_;
    const auto end = end_;
    for (; next != end && next->before <= index; ++next) add(*next);
    next_ = next;
  }

 private:
  typename std::span<const Figure>::iterator next_;
  typename std::span<const Figure>::iterator end_;
};

// A period's tax amounts by key, in the order the keys first came: a handful a year. Keys are
// their positions in the run's table of tax keys, so no key is compared or copied here.
class TaxSums {
 public:
  // Room for `entities` keys, as many as the period has tax entities at most.
  explicit TaxSums(size_t entities) { sums_.reserve(entities); }

  void add(uint16_t keyPosition, double value) {
    auto entry = std::ranges::find(sums_, keyPosition, &std::pair<uint16_t, double>::first);
    if (entry == sums_.end()) entry = sums_.insert(sums_.end(), {keyPosition, 0.0});
    entry->second += value;
  }
  void writeTo(CompactPeriodSummaries& kept) const {
    for (const auto& [keyPosition, value] : sums_) kept.addTaxAt(keyPosition, value);
  }

 private:
  std::vector<std::pair<uint16_t, double>> sums_;
};

std::vector<OwnerAmount> ownerAmountsOf(const OrderedMap<std::string, double>& networth) {
  std::vector<OwnerAmount> amounts;
  amounts.reserve(networth.size());
  for (const auto& [owner, value] : networth) amounts.push_back({owner, value});
  return amounts;
}

bool isInvestmentFlowType(EntityType type) {
  return type == EntityType::dividend || type == EntityType::interest || type == EntityType::capitalGain;
}

void addInvestmentFlows(InvestmentFlowSums& sums, const Entity& entity, const BucketResolver& resolveBucket) {
  const EntityType type = entity.entityType();
  if (!isInvestmentFlowType(type)) return;
  sums.add({.type = type,
            .bucket = bucketOrTaxable(resolveBucket, entity),
            .value = entity.value,
            .saleGain = type == EntityType::capitalGain && EntityAccountResolver::isRealizedSaleEntityId(entity.id),
            .source = holdingSourceTypeFrom(entity.generatedFrom.get())});
}

// Where the yields of each yield source count, worked out at the first yield that reads the source:
// its tax bucket and the sums of `flows` it adds to. That first yield puts the sums' keys in their
// order, so the later ones go straight into the cells it went into.
class YieldSourceTargets {
 public:
  YieldSourceTargets(std::span<const PeriodYieldSource> sources, const YieldBucketResolver& resolve,
                     InvestmentFlowSums& flows)
      : sources_(sources), resolve_(resolve), flows_(flows), cells_(sources.size()) {}

  void add(const PeriodHoldingYield& yield) {
    std::optional<InvestmentFlowSums::Cells>& cells = cells_[yield.source];
    if (!cells) {
      const Target target = targetOf(sources_[yield.source]);
      cells = InvestmentFlowSums::addTo(target.sums, target.bucket, yield.value);
      return;
    }
    for (size_t i = 0; i < cells->count; ++i) *cells->cells[i] += yield.value;
  }

 private:
  struct Target {
    InvestmentFlowSums::Targets sums;
    WithdrawalAccountBucket bucket = WithdrawalAccountBucket::taxable;
  };

  // A source of a type that is no investment flow adds to no sum.
  Target targetOf(const PeriodYieldSource& source) {
    if (!isInvestmentFlowType(source.type)) return {};
    const std::optional<WithdrawalAccountBucket> bucket = resolve_ ? resolve_(source) : std::nullopt;
    return {.sums = flows_.targetsOf(source.type, source.saleGain, source.sourceType),
            .bucket = bucket.value_or(WithdrawalAccountBucket::taxable)};
  }

  std::span<const PeriodYieldSource> sources_;
  const YieldBucketResolver& resolve_;
  InvestmentFlowSums& flows_;
  std::vector<std::optional<InvestmentFlowSums::Cells>> cells_;
};

bool isLowerAscii(char c) {
  return c >= 'a' && c <= 'z';
}
bool isLocalityChar(char c) {
  return isLowerAscii(c) || (c >= '0' && c <= '9') || c == '_';
}

struct LocalTaxRegion {
  std::string_view state;
  std::string_view locality;
};

// "usa_local_<two lower-case letters>_<locality>_income_tax", then the id's end or "_": the
// locality is the shortest run of lower-case letters, digits and "_" that the rest follows.
std::optional<LocalTaxRegion> localTaxRegion(std::string_view id) {
  constexpr std::string_view prefix = "usa_local_";
  constexpr std::string_view suffix = "_income_tax";
  if (!id.starts_with(prefix) || id.size() < prefix.size() + 3) return std::nullopt;
  const std::string_view state = id.substr(prefix.size(), 2);
  if (!isLowerAscii(state[0]) || !isLowerAscii(state[1]) || id[prefix.size() + 2] != '_') return std::nullopt;
  const std::string_view rest = id.substr(prefix.size() + 3);
  for (size_t length = 1; length <= rest.size() && isLocalityChar(rest[length - 1]); ++length) {
    const std::string_view after = rest.substr(length);
    if (after.starts_with(suffix) && (after.size() == suffix.size() || after[suffix.size()] == '_')) {
      return LocalTaxRegion{state, rest.substr(0, length)};
    }
  }
  return std::nullopt;
}

void addFederalFacts(ProjectionPeriodSummary& summary, const FederalTaxComputationFields& federal) {
  summary.federalMarginalOrdinary = federal.marginalOrdinaryRate;
  summary.federalMarginalLongTermCapitalGains = federal.marginalPreferentialRate;
  summary.federalAgi = federal.federalAgi;
  summary.federalCapitalGainOrLossReported = federal.federalCapitalGainOrLoss;
  summary.taxableSocialSecurity = federal.taxableSocialSecurity;
  summary.socialSecurityTax = federal.socialSecurityAttributableTax;
  summary.irmaaCharge = federal.irmaaSurcharge;
  summary.irmaaAssessmentStatus = federal.irmaaStatus;
}

}  // namespace

ProjectionPeriodSummary ProjectionPeriodSummaryBuilder::build(
    const std::optional<OrderedMap<std::string, double>>& networthByOwner, const Period& period,
    const std::vector<FinancialAssumption>& assumptions, const std::vector<EntityPtr>& derivedEntities,
    const std::vector<EntityPtr>& taxEntities, double networthChange, double relativeInflationIndex,
    const BucketAmounts& withdrawalAccumulator, const std::optional<FinancialSnapshot>& projectedSnapshot,
    const BucketResolver& resolveBucket, std::span<const PeriodHoldingYield> holdingYields,
    std::span<const PeriodYieldSource> yieldSources, const YieldBucketResolver& resolveYieldBucket,
    std::span<const PeriodExpenseFigure> expenseFigures, std::span<const PeriodIncomeFigure> incomeFigures) {
  std::vector<OwnerAmount> owners;
  std::optional<std::span<const OwnerAmount>> givenOwners;
  if (networthByOwner) {
    owners = ownerAmountsOf(*networthByOwner);
    givenOwners = owners;
  }
  CompactPeriodSummaries kept;
  keep(kept, givenOwners, period, assumptions, derivedEntities, taxEntities, networthChange, relativeInflationIndex,
       withdrawalAccumulator, projectedSnapshot, resolveBucket, holdingYields, yieldSources, resolveYieldBucket,
       expenseFigures, incomeFigures);
  return kept.at(0);
}

void ProjectionPeriodSummaryBuilder::keep(
    CompactPeriodSummaries& kept, const std::optional<std::span<const OwnerAmount>>& networthByOwner,
    const Period& period, const std::vector<FinancialAssumption>& assumptions,
    const std::vector<EntityPtr>& derivedEntities, const std::vector<EntityPtr>& taxEntities, double networthChange,
    double relativeInflationIndex, const BucketAmounts& withdrawalAccumulator,
    const std::optional<FinancialSnapshot>& projectedSnapshot, const BucketResolver& resolveBucket,
    std::span<const PeriodHoldingYield> holdingYields, std::span<const PeriodYieldSource> yieldSources,
    const YieldBucketResolver& resolveYieldBucket, std::span<const PeriodExpenseFigure> expenseFigures,
    std::span<const PeriodIncomeFigure> incomeFigures, std::span<const PeriodTaxFigure> taxFigures,
    const PeriodFederalComputation* federalComputation) {
  if (!networthByOwner && !projectedSnapshot) {
    throw ArgumentError("A projected snapshot or owner net-worth map is required");
  }
  // The summary's figures; its maps go straight into `kept`.
  ProjectionPeriodSummary summary{
      .period = period,
      .relativeInflationIndex = relativeInflationIndex,
      .networthChange = networthChange,
      .metrics = ProjectionPeriodMetrics::fromAssumptions(assumptions, relativeInflationIndex),
  };

  InvestmentFlowSums investmentFlows;
  FirstComeSums<ExpenseType, expenseTypeNames.names.size()> expenses;
  FirstComeSums<IncomeType, incomeTypeNames.names.size()> incomes;
  FiguresInPlace yields(holdingYields);
  YieldSourceTargets yieldTargets(yieldSources, resolveYieldBucket, investmentFlows);
  FiguresInPlace expenseFiguresInPlace(expenseFigures);
  FiguresInPlace incomeFiguresInPlace(incomeFigures);
  const auto addIncome = [&](IncomeType type, double value, bool requiredMinimumDistribution, bool rothConversion) {
    incomes.add(type, value);
    if (requiredMinimumDistribution) summary.rmdIncome += value;
    if (rothConversion) summary.rothConversionIncome += value;
  };
  const auto addFiguresBefore = [&](size_t index) {
    yields.addBefore(index, [&](const PeriodHoldingYield& yield) { yieldTargets.add(yield); });
    expenseFiguresInPlace.addBefore(
        index, [&](const PeriodExpenseFigure& figure) { expenses.add(figure.type, figure.value); });
    incomeFiguresInPlace.addBefore(index, [&](const PeriodIncomeFigure& figure) {
      addIncome(figure.type, figure.value, figure.requiredMinimumDistribution, figure.rothConversion);
    });
  };
  for (size_t index = 0; index < derivedEntities.size(); ++index) {
    addFiguresBefore(index);
    const EntityPtr& entity = derivedEntities[index];
    if (isa<BasicEntity>(*entity)) {
      addInvestmentFlows(investmentFlows, *entity, resolveBucket);
    } else if (isa<Expense>(*entity)) {
      const auto& expense = static_cast<const Expense&>(*entity);
      expenses.add(expense.type, expense.value);
    } else if (isa<Income>(*entity)) {
      const auto& income = static_cast<const Income&>(*entity);
      addIncome(income.type, income.value, income.sourceName == "requiredMinimumDistribution",
                income.sourceName == "rothConversion");
    }
  }
  addFiguresBefore(derivedEntities.size());

  TaxSums taxes(taxEntities.size() + taxFigures.size());
  FiguresInPlace taxFiguresInPlace(taxFigures);
  const FederalTaxComputationFields* federal = nullptr;
  const auto addTax = [&](uint16_t keyPosition, double value) {
    taxes.add(keyPosition, value);
    summary.netTaxAmount += value;
  };
  const auto addTaxFiguresBefore = [&](size_t index) {
    taxFiguresInPlace.addBefore(index,
                                [&](const PeriodTaxFigure& figure) { addTax(figure.keyPosition, figure.value); });
    if (federal == nullptr && federalComputation != nullptr && federalComputation->before <= index) {
      federal = federalComputation->fields.get();
    }
  };
  for (size_t index = 0; index < taxEntities.size(); ++index) {
    addTaxFiguresBefore(index);
    const Entity& entity = *taxEntities[index];
    if (isa<Expense>(entity)) {
      addTax(kept.taxKeyPosition(taxKeyFromId(entity.id)), entity.value);
    } else if (federal == nullptr) {
      if (const auto* computation = dynCast<FederalTaxComputationEntity>(&entity)) federal = &computation->fields;
    }
  }
  addTaxFiguresBefore(taxEntities.size());
  if (federal != nullptr) addFederalFacts(summary, *federal);

  kept.startSummary(summary);
  if (networthByOwner) {
    for (const OwnerAmount& amount : *networthByOwner) kept.addOwnerNetWorth(amount.owner, amount.value);
  } else {
    for (const auto& [owner, value] : networthByOwnerOf(*projectedSnapshot)) kept.addOwnerNetWorth(owner, value);
  }
  investmentFlows.writeTo(kept);
  expenses.forEach([&kept](ExpenseType type, double value) { kept.addExpense(type, value); });
  for (const auto& [bucket, amount] : withdrawalAccumulator) {
    kept.addBucketAmount(CompactPeriodSummaries::MapKind::withdrawalsByType, bucket, amount);
  }
  incomes.forEach([&kept](IncomeType type, double value) { kept.addIncome(type, value); });
  taxes.writeTo(kept);
}

ProjectionTaxKey ProjectionPeriodSummaryBuilder::taxKeyFromId(std::string_view id) {
  struct Prefix {
    std::string_view prefix;
    ProjectionTaxCategory category;
  };
  static constexpr Prefix prefixes[] = {
      {"usa_federal_income_tax", ProjectionTaxCategory::federalIncome},
      {"usa_federal_qualified_dividend_tax", ProjectionTaxCategory::federalQualifiedDividend},
      {"usa_federal_capital_gains_tax", ProjectionTaxCategory::federalCapitalGains},
      {"usa_fica_social_security", ProjectionTaxCategory::socialSecurity},
      {"usa_social_security_tax", ProjectionTaxCategory::socialSecurity},
      {"usa_fica_medicare", ProjectionTaxCategory::medicare},
      {"usa_medicare_tax", ProjectionTaxCategory::medicare},
  };
  for (const auto& [prefix, category] : prefixes) {
    if (id.starts_with(prefix)) return {category};
  }
  if (const auto local = localTaxRegion(id)) {
    return {ProjectionTaxCategory::localIncome,
            toUpperAscii(std::string(local->state) + "-" + std::string(local->locality))};
  }
  if (id.starts_with("usa_state_") && id.size() >= 13 && isLowerAscii(id[10]) && isLowerAscii(id[11]) &&
      id[12] == '_') {
    return {ProjectionTaxCategory::stateIncome, toUpperAscii(std::string(id.substr(10, 2)))};
  }
  if (id.find("withholding") != std::string_view::npos) return {ProjectionTaxCategory::withholding};
  return {ProjectionTaxCategory::other, std::nullopt, std::string(id)};
}

ProjectionTaxKey ProjectionPeriodSummaryBuilder::taxKeyOf(const TaxExpenseFigure& figure) {
  return taxKeyFromId(figure.id());
}

}  // namespace kestrova::engine
