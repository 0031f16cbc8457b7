#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/base/function_ref.h"
#include "engine/state/tax_filing_status_set.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

// The packs of the calculators of one household, kept for all of them so that its runs read
// each pack from the repository once and project each year's law once instead of once per run.
// A run's projection depends only on the pack, the target year and the run's inflation factor,
// so runs under the same inflation share it; a run under another inflation scales only the
// indexed amounts again, on a copy of the first projection of the pack into the year. The packs it hands out are its
// own copies, rule objects included: the repository's packs are shared by every thread of the process, and each copy of
// their pointers would write a reference count that the other threads' runs write too. Safe to use from several
// threads; it keeps at most `capacity` projections, so runs whose inflation differs each time (random markets) project
// the rest themselves and memory stays bounded.
class ProjectedTaxRulePacks {
 public:
  explicit ProjectedTaxRulePacks(size_t capacity = 256);

  // repository.getRulePack(year, regionCode, localityCode), as a copy of the pack kept here. Only
  // one folder's packs are kept: those of the first repository asked; another's come straight
  // from it. The repository's errors surface on every ask.
  std::shared_ptr<const TaxRulePack> rulePack(const TaxRulePackRepository& repository, int64_t year,
                                              const std::optional<std::string>& regionCode,
                                              const std::optional<std::string>& localityCode);

  // projectTaxRulePack(pack, targetYear, inflationFactor), kept or taken from what is kept.
  std::shared_ptr<const TaxRulePack> projected(const std::shared_ptr<const TaxRulePack>& pack, int64_t targetYear,
                                               double inflationFactor);

  // rulePack(repository, year, regionCode, localityCode), carried into `year` by projected() at
  // the factor `factorFrom(pack's year)` when the pack is older and follows inflation. Its reader
  // reads the rules of `statuses` only: a projection made for this ask alone, once what is kept
  // is full, is reindexed for them (reindexTaxRulePack).
  std::shared_ptr<const TaxRulePack> rulePackInYear(const TaxRulePackRepository& repository, int64_t year,
                                                    const std::optional<std::string>& regionCode,
                                                    const std::optional<std::string>& localityCode,
                                                    FunctionRef<double(int64_t)> factorFrom,
                                                    TaxFilingStatusSet statuses = TaxFilingStatusSet::all());

 private:
  // The year first: most keys differ in it, and it compares without reading texts.
  using PackKey = std::tuple<int64_t, std::optional<std::string>, std::optional<std::string>>;
  // The pack by identity: the repository hands out one object per pack for the whole process,
  // and the kept projection holds its source, so the address is never reused while kept.
  struct Key {
    const TaxRulePack* pack;
    int64_t targetYear;
    // The factor's bits, so that equal keys mean the very same factor.
    uint64_t factorBits;

    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Kept {
    std::shared_ptr<const TaxRulePack> source;
    std::shared_ptr<const TaxRulePack> projection;
  };
  // A repository's pack and the copy of it handed out in its place.
  struct Copy {
    std::shared_ptr<const TaxRulePack> original;
    std::shared_ptr<const TaxRulePack> copy;
  };
  // The kept copy of the pack, or null for another folder's pack. Entries never change nor go
  // while this object lives.
  const std::shared_ptr<const TaxRulePack>* keptPack(const TaxRulePackRepository& repository, const PackKey& key);
  // What is kept serves every reader: only a projection that is not kept is made for `statuses`.
  std::shared_ptr<const TaxRulePack> projected(const std::shared_ptr<const TaxRulePack>& pack, int64_t targetYear,
                                               double inflationFactor, TaxFilingStatusSet statuses);

  size_t capacity_;
  std::mutex mutex_;
  std::optional<std::string> folder_;
  std::map<PackKey, std::shared_ptr<const TaxRulePack>> packs_;
  // By the repository's pack, which serves several years when later years have no file of their own.
  std::map<const TaxRulePack*, Copy> copies_;
  // Read without the lock once `keptFull_`, when nothing is added any more.
  std::unordered_map<Key, Kept, KeyHash> kept_;
  std::atomic<bool> keptFull_{false};
  // The first projection of each pack into each year, whatever its factor.
  std::map<std::pair<const TaxRulePack*, int64_t>, Kept> firstProjections_;
};

}  // namespace kestrova::engine
