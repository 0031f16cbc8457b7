/*
 * Reduces a household's finances to a handful of totals, either from the state objects or from
 * their JSON form. Both readers fill a Totals and end in at(), which takes the loans off the
 * assets once everything has been added. The two routes thus share one rule for the account
 * buckets and one for the net worth. toJson writes the finished summary as a flat object.
 */
#include "engine/results/summary_snapshot.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/base/json_read.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {
namespace {

// The totals both readers gather before the net worth is known.
struct Totals {
  double assets = 0;
  double debtBalances = 0;
  double assetLoans = 0;
  double taxable = 0;
  double taxFree = 0;
  double taxDeferred = 0;
  double savings = 0;

  // The switch has no default, so a type added to the enum needs a case here, or its balance is
  // left out of all the totals.
  void addAccount(InvestmentAccountType type, double balance) {
    switch (type) {
      case InvestmentAccountType::cash: savings += balance; break;
      case InvestmentAccountType::rothIRA:
      case InvestmentAccountType::roth401k:
      case InvestmentAccountType::roth403b:
      case InvestmentAccountType::roth457b:
      case InvestmentAccountType::educationSavings529: taxFree += balance; break;
      case InvestmentAccountType::traditionalIRA:
      case InvestmentAccountType::traditional401k:
      case InvestmentAccountType::traditional403b:
      case InvestmentAccountType::traditional457b:
      case InvestmentAccountType::healthSavingsAccount: taxDeferred += balance; break;
      case InvestmentAccountType::taxableInvestment: taxable += balance; break;
    }
  }

  // Loans, debts among them, count against the net worth.
  SummarySnapshot at(const DateTime& date) const {
    // With assets of 570, debts of 20 and asset loans of 300, loans are 320 and the net worth is
    // 250.
    const double loans = debtBalances + assetLoans;
    return {.date = date,
            .netWorth = assets - loans,
            .assets = assets,
            .taxable = taxable,
            .taxFree = taxFree,
            .loans = loans,
            .debt = 0,
            .savings = savings,
            .taxDeferred = taxDeferred,
            .crypto = 0};
  }
};

// A number, or money text such as "-1,000.00"; anything else is 0.
double asDouble(const Json* value) {
  if (value == nullptr) return 0;
  if (value->is_number()) return jsonread::toDouble(*value);
  if (!value->is_string()) return 0;
  std::string text = value->get<std::string>();
  // from_chars takes no thousands separators, so "-1,000.00" has to become "-1000.00" first.
  std::erase(text, ',');
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that does not fit and still reports success, so the
  // end is checked too: "12 USD" counts as 0, not 12.
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

double amountAt(const Json& element, std::string_view key) {
  return asDouble(jsonread::find(element, key));
}

// The objects of the list under `key`; none when it is absent.
template <typename Visit>
void forEachElement(const Json& json, std::string_view key, Visit visit) {
  const Json* list = jsonread::find(json, key);
  // A list that is null counts as absent, so nothing is visited and its totals stay 0.
  if (list == nullptr || list->is_null()) return;
  if (!list->is_array()) jsonread::throwWrongKind(key, "a list", list);
  for (const Json& element : *list) {
    if (!element.is_object()) jsonread::throwWrongKind(key, "a list of objects", &element);
    visit(element);
  }
}

}  // namespace

SummarySnapshot SummarySnapshot::fromFinancialSnapshot(const FinancialSnapshot& snapshot) {
  Totals totals;
  for (const auto& asset : snapshot.assets) {
    totals.assets += asset->currentValue;
    // A balance on an asset without a loan is left out. The JSON reader makes no such test and
    // adds any "loanBalance" it finds.
    if (asset->loan) totals.assetLoans += asset->loanBalance;
  }
  for (const auto& debt : snapshot.debts) totals.debtBalances += debt->currentBalance;
  for (const auto& account : snapshot.investmentAccounts) totals.addAccount(account->type, account->totalBalance());
  for (const auto& account : snapshot.cashAccounts) totals.savings += account->balance;
  return totals.at(snapshot.date);
}

SummarySnapshot SummarySnapshot::fromProjectedSnapshotJson(const Json& json) {
  Totals totals;
  forEachElement(json, "assets", [&totals](const Json& asset) {
    totals.assets += amountAt(asset, "value");
    totals.assetLoans += amountAt(asset, "loanBalance");
  });
  forEachElement(json, "debts", [&totals](const Json& debt) { totals.debtBalances += amountAt(debt, "balance"); });
  forEachElement(json, "investmentAccounts", [&totals](const Json& account) {
    const auto typeName = jsonread::optionalString(account, "type");
    const auto type = typeName ? parseInvestmentAccountType(*typeName) : std::nullopt;
    // An account with a missing or unknown type still counts, as taxable: a "crypto wallet" of 5
    // adds 5 there.
    totals.addAccount(type.value_or(InvestmentAccountType::taxableInvestment), amountAt(account, "balance"));
  });
  forEachElement(json, "cashAccounts",
                 [&totals](const Json& account) { totals.savings += amountAt(account, "balance"); });
  const auto date = jsonread::optionalString(json, "date");
  return totals.at(date ? DateTime::parse(*date) : DateTime::now());
}

Json SummarySnapshot::toJson() const {
  // The keys are written in the order they are set here, and the test compares the whole text, so
  // moving a line changes the output.
  Json json = Json::object();
  json["date"] = statejson::dateJson(date);
  json["netWorth"] = netWorth;
  json["assets"] = assets;
  json["taxable"] = taxable;
  json["taxFree"] = taxFree;
  json["loans"] = loans;
  json["debt"] = debt;
  json["savings"] = savings;
  json["taxDeferred"] = taxDeferred;
  json["crypto"] = crypto;
  return json;
}

}  // namespace kestrova::engine
