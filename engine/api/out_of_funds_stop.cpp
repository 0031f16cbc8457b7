/*
 * Turns a failed payment's error into a stop with JSON details; a purpose other than exactly "tax
 * payment" gets the category "expenseWithdrawal", and the event time appears in both the struct
 * and the JSON.
 */
#include "engine/api/out_of_funds_stop.h"

namespace kestrova::engine {

OutOfFundsStop OutOfFundsStop::of(const InsufficientFundsError& failed) {
  Json details = Json::object();
  details["category"] = failed.purpose();
  details["fundingFailureCategory"] = failed.purpose() == "tax payment" ? "taxPayment" : "expenseWithdrawal";
  details["requested"] = failed.requested();
  details["funded"] = failed.funded();
  details["remaining"] = failed.remaining();
  details["eventTime"] = failed.eventTime().toIso8601String();
  return {failed.eventTime(), std::move(details)};
}

}  // namespace kestrova::engine
