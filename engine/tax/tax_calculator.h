#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/entity.h"
#include "engine/tax/federal_ordinary_bracket_room_preview.h"
#include "engine/tax/tax_expense_figure.h"
#include "engine/tax/tax_settlement_quote.h"
#include "engine/tax/tax_settlement_request.h"
#include "engine/tax/tax_year_records.h"
#include "engine/tax/tax_year_records_memory.h"

namespace kestrova::engine {

class RetirementContributionLimitSource;
class YearTaxCalculatorSource;

// Turns a year's taxable entities into the entities of that year's taxes, and prices the trials
// of the year's settlement.
class TaxCalculator {
 public:
  virtual ~TaxCalculator() = default;
  // `time` is the year's tax event.
  virtual std::vector<EntityPtr> calculate(const DateTime& time, const std::vector<EntityPtr>& entities) const = 0;
  // The yearly retirement contribution limits of a calculator that reads them from rule packs;
  // none for one without.
  virtual const RetirementContributionLimitSource* contributionLimits() const { return nullptr; }
  // Whether the calculator reads the texts of a year's records (ids, names, details), as one that
  // taxes their entities does; without, a year may keep only their sums.
  virtual bool readsRecordTexts() const { return true; }
  // Where the runs of a set-up that taxes its household with this calculator take the calculator
  // of each tax year; valid no longer than this calculator. None for a calculator that taxes every
  // year alike and sets no contribution limits: then every year has this one.
  virtual std::unique_ptr<const YearTaxCalculatorSource> yearCalculatorSource() const;

  // The price of one trial of the year's settlement. By default the year's records, the extra
  // income and the funding's draw and gains become entities taxed by calculate(), with the
  // federal figures of the first federal computation among the taxes; the contribution is not
  // read, and the entities are kept whatever the output.
  virtual TaxSettlementQuote quoteSettlement(const TaxSettlementRequest& request) const;
  // The tax entities of a quote this calculator made, with their details or without.
  virtual std::vector<EntityPtr> settlementEntities(const TaxSettlementQuote& quote, const DateTime& time,
                                                    bool withDetails) const;
  // The same as figures, for a calculator that keeps its expenses as figures.
  virtual TaxExpenseFigures settlementExpenseFigures(const TaxSettlementQuote& quote, const DateTime& time) const;
  // Whether a settlement that keeps only what summaries read keeps this calculator's expenses
  // as figures rather than entities.
  virtual bool keepsExpenseFigures() const { return false; }
  // Whether a settlement remembers the quotes of its trials, which often repeat an earlier
  // funding: worth it when a quote costs more than a look through a few remembered ones.
  virtual bool remembersQuotes() const { return false; }
  // How much more ordinary income fits in the year below the top of the federal bracket of
  // `targetRate`; none for a calculator without brackets.
  virtual std::optional<FederalOrdinaryBracketRoomPreview> ordinaryBracketRoom(const TaxYearRecords& /*records*/,
                                                                               TaxYearRecordsMemory& /*memory*/,
                                                                               int64_t /*year*/,
                                                                               double /*targetRate*/) const {
    return std::nullopt;
  }
};

using TaxCalculatorPtr = std::shared_ptr<const TaxCalculator>;

}  // namespace kestrova::engine
