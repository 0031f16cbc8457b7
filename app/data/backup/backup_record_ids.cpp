#include "app/data/backup/backup_record_ids.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {
namespace {

// Collects the ids of one kind of record and refuses the first that repeats.
class IdSet {
 public:
  explicit IdSet(std::string_view kind) : kind_(kind) {}

  void add(std::string_view id) {
    if (!ids_.insert(engine::trim(id)).second) {
      throw engine::FormatError("Backup lists the " + std::string(kind_) + " id \"" + std::string(id) +
                                "\" more than once.");
    }
  }

 private:
  std::string_view kind_;
  std::unordered_set<std::string> ids_;
};

}  // namespace

void requireUniqueRecordIds(const AppBackupEnvelope& envelope) {
  IdSet plans("plan");
  for (const BackedUpPlanRecord& record : envelope.plans) plans.add(record.plan.id);
  IdSet entities("financial entity");
  for (const BackedUpFinancialEntityRecord& entity : envelope.financialEntities)
    entities.add(entity.bookkeeping.localId);
  IdSet snapshots("financial snapshot");
  IdSet items("financial snapshot item");
  for (const BackedUpFinancialSnapshotRecord& record : envelope.financialSnapshots) {
    snapshots.add(record.snapshot.bookkeeping.localId);
    for (const BackedUpFinancialSnapshotItemRecord& item : record.items) items.add(item.bookkeeping.localId);
  }
}

}  // namespace kestrova::app
