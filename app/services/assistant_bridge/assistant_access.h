#pragma once

#include "engine/base/enum_names.h"

namespace kestrova::app {

// How far a local assistant may use the saved plans: not at all, list and project them, or
// also commit changes.
enum class AssistantAccess { off, readOnly, readWrite };

inline constexpr engine::EnumNames<AssistantAccess, 3> assistantAccessNames{"AssistantAccess",
                                                                            {"off", "readOnly", "readWrite"}};

}  // namespace kestrova::app
