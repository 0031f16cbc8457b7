#pragma once

#include <memory>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class RetirementContributionLimitSource;
class YearTaxCalculatorSource;

// Turns a year's taxable entities into the entities of that year's taxes.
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
};

using TaxCalculatorPtr = std::shared_ptr<const TaxCalculator>;

}  // namespace kestrova::engine
