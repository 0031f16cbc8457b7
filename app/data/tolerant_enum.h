#pragma once

#include <cstddef>
#include <string>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The value whose name `value` spells exactly; `fallback` for no value, a value that is not a
// text or a text that names none. Settings readers never fail on a name.
template <typename E, size_t N>
E enumNamedOr(const engine::Json* value, const engine::EnumNames<E, N>& names, E fallback) {
  if (value == nullptr || !value->is_string()) return fallback;
  return names.parse(value->get_ref<const std::string&>()).value_or(fallback);
}

}  // namespace kestrova::app
