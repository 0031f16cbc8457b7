#pragma once

#include <string_view>

namespace kestrova::engine {

// One of the 50 states or DC, given as its upper-case two-letter postal code.
bool isSupportedUsStateCode(std::string_view code);

}  // namespace kestrova::engine
