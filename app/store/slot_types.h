#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/store/sql/companion.h"

namespace kestrova::app {

using NullableText = std::optional<std::string>;
using TextSlot = sql::Slot<std::string>;
using NullableTextSlot = sql::Slot<NullableText>;
using IntegerSlot = sql::Slot<int64_t>;
using RealSlot = sql::Slot<double>;

}  // namespace kestrova::app
