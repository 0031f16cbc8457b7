#include "engine/state/income_meta.h"

#include "engine/base/errors.h"

namespace kestrova::engine {

const IncomeMeta& IncomeMetaRegistry::getMeta(IncomeType type) {
  const auto index = static_cast<size_t>(type);
  if (index >= incomeMetaRows.size() || incomeMetaRows[index].type != type) {
    throw ArgumentError("No metadata found for income type: " + textForm(type));
  }
  return incomeMetaRows[index];
}

}  // namespace kestrova::engine
