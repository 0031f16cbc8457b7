#pragma once

namespace kestrova::engine {

// How one pass of the cash policy books what it does.
struct CashPolicyBooking {
  // Books the sales' taxes (outside the settlement phase, whose caller counts the returned
  // effects instead) and the contributions.
  bool logActions = true;
  // Keeps the sales' derived entities in the period.
  bool keepPeriodDerived = true;
};

}  // namespace kestrova::engine
