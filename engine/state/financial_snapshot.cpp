/*
 * Reduces a snapshot to counts under a date that the caller supplies already formatted; the
 * snapshot's own date member is not read.
 */
#include "engine/state/financial_snapshot.h"

#include <utility>

namespace kestrova::engine {

Json FinancialSnapshot::countsJson(Json date) const {
  Json json = Json::object();
  json["date"] = std::move(date);
  json["cashAccountsCount"] = cashAccounts.size();
  json["investmentAccountsCount"] = investmentAccounts.size();
  json["assetsCount"] = assets.size();
  json["debtsCount"] = debts.size();
  return json;
}

}  // namespace kestrova::engine
