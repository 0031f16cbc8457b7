/*
 * Turns a SQL value into display text by visiting the variant, with one overload for each type it
 * can hold.
 */
#include "app/store/sql/sql_value.h"

#include "engine/base/numbers.h"

namespace kestrova::app::sql {

std::string displayText(const SqlValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int64_t number) const { return std::to_string(number); }
    std::string operator()(double number) const { return engine::doubleText(number); }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(const SqlBlob& blob) const {
      static constexpr char digits[] = "0123456789abcdef";
      std::string literal = "x'";
      for (const unsigned char byte : blob.bytes) {
        // The high half comes first. Reading the byte as unsigned keeps the index within 0 to 15:
        // 0xff gives 15 and 15, so "ff".
        literal += digits[byte >> 4];
        literal += digits[byte & 0xf];
      }
      return literal + "'";
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace kestrova::app::sql
