/*
 * Keeps a list of leave checks and the move-only handles that own their places in it. Adding a
 * check returns a handle with a weak pointer to the list and a unique id; dropping or destroying
 * the handle removes the entry. The list must be owned by a shared_ptr, because the handle's link
 * comes from weak_from_this.
 */
#include "app/state/navigation/leave_check.h"

#include <algorithm>

namespace kestrova::app {

LeaveCheckRegistration::LeaveCheckRegistration(LeaveCheckRegistration&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

LeaveCheckRegistration& LeaveCheckRegistration::operator=(LeaveCheckRegistration&& other) noexcept {
  if (this != &other) {
    // The check held so far ends before the other's is taken over; the self-assignment test keeps
    // a handle from dropping its own check.
    drop();
    list_ = std::move(other.list_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

LeaveCheckRegistration::~LeaveCheckRegistration() {
  drop();
}

void LeaveCheckRegistration::drop() {
  // The list may be gone before the handle, and then there is nothing to remove. Ids start at 1,
  // so the 0 of an empty or moved-from handle matches no entry, and a second drop does nothing.
  if (const std::shared_ptr<LeaveCheckList> list = list_.lock()) list->remove(id_);
  list_.reset();
  id_ = 0;
}

bool LeaveCheckRegistration::active() const {
  const std::shared_ptr<LeaveCheckList> list = list_.lock();
  return list && list->find(id_).has_value();
}

LeaveCheckRegistration LeaveCheckList::add(LeaveCheck check) {
  const std::uint64_t id = nextId_++;
  checks_.emplace_back(id, std::move(check));
  return LeaveCheckRegistration(weak_from_this(), id);
}

std::vector<std::uint64_t> LeaveCheckList::ids() const {
  std::vector<std::uint64_t> ids;
  for (const auto& [id, check] : checks_) ids.push_back(id);
  return ids;
}

std::optional<LeaveCheck> LeaveCheckList::find(std::uint64_t id) const {
  const auto found =
      std::find_if(checks_.begin(), checks_.end(), [id](const auto& entry) { return entry.first == id; });
  if (found == checks_.end()) return std::nullopt;
  // Returns a copy, which stays callable even if the entry is removed while the check runs.
  return found->second;
}

void LeaveCheckList::remove(std::uint64_t id) {
  std::erase_if(checks_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace kestrova::app
