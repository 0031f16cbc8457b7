/*
 * Walks a backup envelope and throws at the first id that repeats within its kind. Each kind has
 * its own IdSet, so a plan and a debt may share an id while two debts may not. The envelope is
 * only read, and a normal return means that no repeat was found.
 */
#include "app/data/backup/backup_record_ids.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {
namespace {

// Collects the ids of one kind of record and refuses the first that repeats.
class IdSet {
 public:
  explicit IdSet(std::string_view kind) : kind_(kind) {}

  template <typename Identified>
  void addEach(const std::vector<std::shared_ptr<const Identified>>& items) {
    for (const auto& item : items) add(item->id);
  }

  // Ids are compared trimmed, but the message quotes the id as the record holds it, with its
  // spaces.
  void add(std::string_view id) {
    if (!ids_.insert(engine::trim(id)).second) {
      throw engine::FormatError("Backup lists the " + std::string(kind_) + " id \"" + std::string(id) +
                                "\" more than once.");
    }
  }

 private:
  // A view, not a copy: the text passed in must outlive the set, as the string literals below do.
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
  // Declared outside the loop, so an item id may not recur in a different snapshot either.
  IdSet items("financial snapshot item");
  for (const BackedUpFinancialSnapshotRecord& record : envelope.financialSnapshots) {
    snapshots.add(record.snapshot.bookkeeping.localId);
    for (const BackedUpFinancialSnapshotItemRecord& item : record.items) items.add(item.bookkeeping.localId);
  }
  // Plans and runs find accounts, assets and debts by id, cash and investment accounts alike.
  const engine::CurrentFinancialState& state = envelope.currentFinancialState;
  IdSet accounts("account");
  accounts.addEach(state.cashAccounts);
  accounts.addEach(state.investmentAccounts);
  IdSet assets("asset");
  assets.addEach(state.assets);
  IdSet debts("debt");
  debts.addEach(state.debts);
  if (envelope.globalSettings.userContext) {
    IdSet members("household member");
    for (const engine::UserProfile& user : envelope.globalSettings.userContext->users) members.add(user.id);
  }
}

}  // namespace kestrova::app
