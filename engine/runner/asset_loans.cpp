#include "engine/runner/asset_loans.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base/hash_combine.h"
#include "engine/runner/accrual_span.h"
#include "engine/runner/amortization_calculator.h"
#include "engine/runner/financial_calculator.h"
#include "engine/runner/loan_instalments.h"
#include "engine/runner/run_context.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// The market value grown at the asset's rate from its last valuation `last` (else the plan start).
double grownValue(RunContext& run, const DateTime* last, const Asset& asset, const DateTime& time) {
  const DateTime& start = last != nullptr ? *last : run.setup().plan().startDate;
  if (!start.isBefore(time)) return asset.currentValue;
  const TimeSpan span = computeYearFractionSpan(start, time);
  const double rate = assetGrowthRate(asset);
  if (!(span.numOfUnits > 0) || std::abs(rate) < 1e-9) return asset.currentValue;
  return FinancialCalculator::computeCompoundBalance(span, asset.currentValue, rate).balance;
}

constexpr size_t maxRememberedPayments = 1024;

// Every input of a scheduled payment; dates with their zone flag, since their calendar months are
// read in their own zone.
struct ScheduledPaymentKey {
  int64_t asOfMicros;
  bool asOfIsUtc;
  int64_t loanStartMicros;
  bool loanStartIsUtc;
  int64_t termMonths;
  uint64_t rateBits;
  uint64_t balanceBits;
  bool operator==(const ScheduledPaymentKey&) const = default;
};

struct ScheduledPaymentKeyHash {
  size_t operator()(const ScheduledPaymentKey& key) const {
    const std::hash<int64_t> hash;
    size_t seed = hash(key.asOfMicros);
    for (const int64_t part :
         {static_cast<int64_t>(key.asOfIsUtc), key.loanStartMicros, static_cast<int64_t>(key.loanStartIsUtc),
          key.termMonths, static_cast<int64_t>(key.rateBits), static_cast<int64_t>(key.balanceBits)}) {
      seed = hashCombine(seed, hash(part));
    }
    return seed;
  }
};

// The level payment of a loan that names none, over the months of its term left at `asOf`. Its terms never change in a
// run, so each loan's is worked out once and shared by every run of the thread.
double scheduledLoanPayment(const DateTime& asOf, const AssetLoanTerms& loan) {
  thread_local std::unordered_map<ScheduledPaymentKey, double, ScheduledPaymentKeyHash> payments;
  const ScheduledPaymentKey key{asOf.microsecondsSinceEpoch(),
                                asOf.isUtc(),
                                loan.startDate.microsecondsSinceEpoch(),
                                loan.startDate.isUtc(),
                                loan.termMonths,
                                std::bit_cast<uint64_t>(loan.annualInterestRate),
                                std::bit_cast<uint64_t>(loan.currentBalance)};
  // A run asks for the same loan's payment every month: the last one answers without a hash.
  thread_local std::optional<std::pair<ScheduledPaymentKey, double>> last;
  if (last && last->first == key) return last->second;
  if (const auto found = payments.find(key); found != payments.end()) {
    last.emplace(key, found->second);
    return found->second;
  }
  const double payment = AmortizationCalculator::scheduledMonthlyPayment(asOf, loan.startDate, loan.termMonths,
                                                                         loan.annualInterestRate, loan.currentBalance);
  if (payments.size() >= maxRememberedPayments) payments.clear();
  payments.emplace(key, payment);
  last.emplace(key, payment);
  return payment;
}

// Pays the loan instalments that fell due in the event's window and returns the balance left.
double payAssetLoan(RunContext& run, RunState& state, const CheckPointEvent& event, const Asset& asset) {
  const AssetLoanTerms& loan = *asset.loan;
  const int64_t due = loanInstalmentsDue(run, event, loan.startDate);
  if (due < 1) return asset.loanBalance;
  // The loan's balance is the one of the state's date: its term is counted from there.
  const double payment = loan.monthlyPayment
                             ? *loan.monthlyPayment
                             : scheduledLoanPayment(run.setup().currentFinancialState().currentDate, loan);
  return payLoanInstalments(
      run, state, event,
      {.owedBy = asset,
       .owedByKey = "assetId",
       .balance = asset.loanBalance,
       .paid = AmortizationCalculator::advance(due, loan.annualInterestRate, asset.loanBalance, payment)});
}

}  // namespace

double assetGrowthRate(const Asset& asset) {
  if (asset.appreciationRate) return *asset.appreciationRate;
  if (!asset.loan) return 0;
  const AssetMeta& meta = AssetMetaRegistry::getMeta(asset.assetType);
  if (meta.defaultAppreciationRate) return *meta.defaultAppreciationRate;
  if (meta.defaultDepreciationRate) return -*meta.defaultDepreciationRate;
  return 0;
}

EntityHandle handleAssetEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Asset& asset) {
  RunEntities& entities = state.entities;
  EntityHandles& handles = entities.handles();
  const EntityHandle handle = event.entity.get() == &asset ? event.entityHandleIn(handles) : handles.intern(asset.id);
  const auto* runtime = entities.holds(handle) ? dynCast<Asset>(&entities.fields(handle)) : nullptr;
  const Asset& current = runtime != nullptr ? *runtime : asset;
  const double value = grownValue(run, entities.lastValued(handle), current, event.time);
  const double balance =
      current.loan && current.loanBalance > 0.01 ? payAssetLoan(run, state, event, current) : current.loanBalance;
  const auto setValues = [value, balance](Asset& changed) {
    changed.currentValue = value;
    changed.loanBalance = balance;
    changed.value = value - balance;
  };
  entities.changeOrEnter(handle, runtime, asset, setValues);
  return handle;
}

}  // namespace kestrova::engine
