#pragma once

// The kinds under which the net-worth history records an entity and its snapshot items.
namespace kestrova::app {

inline constexpr const char* cashAccountEntityKind = "cash_account";
inline constexpr const char* investmentAccountEntityKind = "investment_account";
inline constexpr const char* assetEntityKind = "asset";
inline constexpr const char* debtEntityKind = "debt";

}  // namespace kestrova::app
