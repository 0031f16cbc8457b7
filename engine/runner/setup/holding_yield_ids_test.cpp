#include "engine/runner/setup/holding_yield_ids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrova::engine {
namespace {

using T = InvestmentAccountType;
using Slot = PreviewDerivedSlot;

TEST(HoldingYieldIdsTest, AYieldsOwnIdNamesItsAccountAndTellsASalesGain) {
  AccountTables tables;
  tables.accountTypeById.insertOrAssign("roth", T::rothIRA);
  tables.accountTypeById.insertOrAssign("brokerage", T::taxableInvestment);
  tables.accountTypeById.insertOrAssign("ira", T::traditionalIRA);
  tables.accountIdByEntityId.insertOrAssign("roth_stock_0", "roth");
  // A holding whose id is also an account's, held in another account.
  tables.accountIdByEntityId.insertOrAssign("brokerage", "ira");
  tables.accountIdByEntityId.insertOrAssign("fund", "brokerage");
  // A yield id the tables hold themselves.
  tables.accountIdByEntityId.insertOrAssign("fund_interest", "ira");
  EntityHandles handles;
  for (const char* id : {"roth_stock_0", "brokerage", "fund", "lot_capital_gain_from_sale_1"}) handles.addId(id);
  const HoldingYieldIds yields(handles, tables);

  struct Case {
    std::string holding;
    Slot slot;
    std::optional<T> ownAccountType;
    bool saleGain;
  };
  const Case cases[] = {
      // "roth_stock_0_dividend" begins with its account's id.
      {"roth_stock_0", Slot::stockDividend, T::rothIRA, false},
      {"roth_stock_0", Slot::stockGain, T::rothIRA, false},
      // "brokerage_bond_interest" begins with the id of an account that does not hold the bond.
      {"brokerage", Slot::bondInterest, T::taxableInvestment, false},
      // "brokerage_dividend" names no account: its holding's decides.
      {"brokerage", Slot::stockDividend, std::nullopt, false},
      {"fund", Slot::cashInterest, T::traditionalIRA, false},
      // "fund_bond_interest" begins with "fund", which is no account.
      {"fund", Slot::bondInterest, std::nullopt, false},
      {"lot_capital_gain_from_sale_1", Slot::stockGain, std::nullopt, true},
      {"lot_capital_gain_from_sale_1", Slot::bondPriceChange, std::nullopt, true},
      // Only a gain is a sale's.
      {"lot_capital_gain_from_sale_1", Slot::stockDividend, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holding + " " + std::string(jsonName(c.slot)));
    const EntityHandle holding = handles.require(c.holding);
    EXPECT_EQ(yields.ownAccountType(holding, c.slot), c.ownAccountType);
    EXPECT_EQ(yields.isSaleGain(holding, c.slot), c.saleGain);
  }
  const EntityHandle beyond = static_cast<EntityHandle>(handles.size());
  EXPECT_EQ(yields.ownAccountType(beyond, Slot::stockDividend), std::nullopt);
  EXPECT_FALSE(yields.isSaleGain(beyond, Slot::stockGain));
}

}  // namespace
}  // namespace kestrova::engine
