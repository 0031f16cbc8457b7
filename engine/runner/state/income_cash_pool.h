#pragma once

namespace kestrova::engine {

// The cash entity that catches deposits when no cash accepts them.
inline constexpr const char* incomeCashPoolId = "income_pool";

}  // namespace kestrova::engine
