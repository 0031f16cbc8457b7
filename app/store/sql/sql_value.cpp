#include "app/store/sql/sql_value.h"

#include "engine/base/numbers.h"

namespace kestrova::app::sql {

std::string displayText(const SqlValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int64_t number) const { return std::to_string(number); }
    std::string operator()(double number) const { return engine::doubleText(number); }
    std::string operator()(const std::string& text) const { return text; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace kestrova::app::sql
