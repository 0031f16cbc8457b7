#pragma once

#include <cstdint>

#include "engine/base/json.h"

namespace kestrova::engine {

// The measured handling times of one run, in microseconds.
struct PlanExecutionTimers {
  int64_t autoInvestment = 0;
  int64_t rothConversion = 0;
  int64_t income = 0;
  // Expenses and asset loans.
  int64_t expense = 0;
  // Checkpoints of holdings, plain assets and debts.
  int64_t checkpoint = 0;
  // The whole tax event.
  int64_t tax = 0;
  // The three stage timings the tax processor returns.
  int64_t taxInput = 0;
  int64_t taxCalculation = 0;
  int64_t taxFunding = 0;
  // The period's taxable investment income summary inside the tax event.
  int64_t taxSummary = 0;
  int64_t inflation = 0;
  int64_t snapshot = 0;
  int64_t termination = 0;
  int64_t resetAccountBalances = 0;
};

// What one run processed and, with execution diagnostics on, how long each kind of work took.
// Counters are always kept; timers only with diagnostics on.
struct PlanExecutionStats {
  bool enableExecutionDiagnostics = false;

  // Every event handed to the dispatch; a merged batch counts once.
  int64_t processedEvents = 0;
  // Raised by n - 1 for each merge of n same-time incomes or expenses.
  int64_t batchedEventsReduced = 0;
  int64_t checkpointEvents = 0;
  int64_t derivedEntities = 0;
  int64_t taxRecords = 0;
  int64_t autoInvestmentEvents = 0;
  int64_t incomeEvents = 0;
  int64_t expenseEvents = 0;
  int64_t entityCheckpointEvents = 0;
  int64_t taxEvents = 0;
  int64_t inflationEvents = 0;
  int64_t snapshotEvents = 0;
  int64_t rothConversionEvents = 0;
  int64_t rmdEvents = 0;
  int64_t householdTransitionEvents = 0;
  int64_t resetAccountBalancesEvents = 0;
  // Stops for insufficient funds (0 or 1).
  int64_t terminationCount = 0;

  PlanExecutionTimers micros;

  // Adds a measured time to `timer`; nothing while diagnostics are off, so timers stay at 0.
  void addMicros(int64_t PlanExecutionTimers::*timer, int64_t elapsedMicros);

  // Each timer in whole milliseconds, halves rounded away from zero.
  int64_t autoInvestmentMs() const { return microsToRoundedMs(micros.autoInvestment); }
  int64_t rothConversionMs() const { return microsToRoundedMs(micros.rothConversion); }
  int64_t incomeMs() const { return microsToRoundedMs(micros.income); }
  int64_t expenseMs() const { return microsToRoundedMs(micros.expense); }
  int64_t checkpointMs() const { return microsToRoundedMs(micros.checkpoint); }
  int64_t taxMs() const { return microsToRoundedMs(micros.tax); }
  int64_t taxInputMs() const { return microsToRoundedMs(micros.taxInput); }
  int64_t taxCalculationMs() const { return microsToRoundedMs(micros.taxCalculation); }
  int64_t taxFundingMs() const { return microsToRoundedMs(micros.taxFunding); }
  int64_t taxSummaryMs() const { return microsToRoundedMs(micros.taxSummary); }
  int64_t inflationMs() const { return microsToRoundedMs(micros.inflation); }
  int64_t snapshotMs() const { return microsToRoundedMs(micros.snapshot); }
  int64_t resetAccountBalancesMs() const { return microsToRoundedMs(micros.resetAccountBalances); }
  int64_t terminationMs() const { return microsToRoundedMs(micros.termination); }

  // The counters, then the timers in milliseconds, each under its fixed key.
  Json toJson() const;

  // Microseconds / 1000 rounded to the nearest integer, halves away from zero.
  static int64_t microsToRoundedMs(int64_t micros);
};

}  // namespace kestrova::engine
