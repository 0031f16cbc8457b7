#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/navigation/navigation_provider.h"

namespace kestrova::app {

// A move the navigator is about to make, as a leave check sees it.
struct PendingMove {
  ShellDestination from = ShellDestination::dashboard;
  // Where the move goes; `from` when the app is closing.
  ShellDestination to = ShellDestination::dashboard;
  // The plan shown (the effective selected plan) when the move starts.
  std::optional<std::string> fromPlanId;
  // The plan the move opens, when it names one (a new plan is not named).
  std::optional<std::string> toPlanId;
  bool closing = false;

  // Whether the move takes the user away from `destination`: it shows now and the move goes
  // elsewhere, or the app closes while it shows.
  bool leaves(ShellDestination destination) const { return from == destination && (closing || to != destination); }
  // Whether the move opens another plan than the one shown.
  bool switchesPlans() const {
    return !closing && to == ShellDestination::planWorkspace && fromPlanId && toPlanId && *toPlanId != *fromPlanId;
  }
};

// Answers whether the move may go on; it may ask the user first. It runs on the main thread and
// is given the move by value, since the user may take a while to answer.
using LeaveCheck = std::function<QCoro::Task<bool>(PendingMove move)>;

class LeaveCheckList;

// A leave check's place in the navigator, held by the page that registered it: dropping it (or
// destroying it) ends the check. Move-only.
class LeaveCheckRegistration {
 public:
  LeaveCheckRegistration() = default;
  LeaveCheckRegistration(const LeaveCheckRegistration&) = delete;
  LeaveCheckRegistration& operator=(const LeaveCheckRegistration&) = delete;
  LeaveCheckRegistration(LeaveCheckRegistration&& other) noexcept;
  LeaveCheckRegistration& operator=(LeaveCheckRegistration&& other) noexcept;
  ~LeaveCheckRegistration();

  void drop();
  bool active() const;

 private:
  friend class LeaveCheckList;
  LeaveCheckRegistration(std::weak_ptr<LeaveCheckList> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}

  std::weak_ptr<LeaveCheckList> list_;
  std::uint64_t id_ = 0;
};

// The checks registered now, kept in the order they were registered.
class LeaveCheckList : public std::enable_shared_from_this<LeaveCheckList> {
 public:
  LeaveCheckRegistration add(LeaveCheck check);
  std::vector<std::uint64_t> ids() const;
  // The check with the id; none once it was dropped.
  std::optional<LeaveCheck> find(std::uint64_t id) const;

 private:
  friend class LeaveCheckRegistration;
  void remove(std::uint64_t id);

  std::vector<std::pair<std::uint64_t, LeaveCheck>> checks_;
  std::uint64_t nextId_ = 1;
};

}  // namespace kestrova::app
