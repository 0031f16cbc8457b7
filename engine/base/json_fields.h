#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// The fields of one object of an outside document, read strictly: every error names the field by
// its path in the document ("taxContext.residency.countryCode", "items[2].amount"). A missing or
// wrongly typed field is a TypeError, a number that is not finite or a field the reader does not
// know a FormatError. Null counts as absent for optional fields. It refers to the object, which
// must outlive it.
class JsonFields {
 public:
  // `path` names the object itself; empty for the document's top level. TypeError when `value`
  // is not an object.
  JsonFields(const Json& value, std::string path);

  // FormatError naming the first key that is not one of `keys`.
  void allowOnly(std::initializer_list<std::string_view> keys) const;

  // The path of a field of this object.
  std::string pathOf(std::string_view key) const;
  // The path of element `index` of the list under `key`.
  std::string pathOf(std::string_view key, size_t index) const;

  bool has(std::string_view key) const;
  std::string requiredText(std::string_view key) const;
  std::optional<std::string> optionalText(std::string_view key) const;
  double requiredNumber(std::string_view key) const;
  std::optional<double> optionalNumber(std::string_view key) const;
  int64_t requiredWholeNumber(std::string_view key) const;
  std::optional<int64_t> optionalWholeNumber(std::string_view key) const;
  std::optional<bool> optionalBool(std::string_view key) const;
  // The value whose name the text under `key` is; FormatError listing the names otherwise.
  template <typename E, size_t N>
  E requiredEnum(std::string_view key, const EnumNames<E, N>& names) const {
    return enumNamed(names, requiredText(key), pathOf(key));
  }
  // The object under `key`, as fields of their own.
  JsonFields requiredObject(std::string_view key) const;
  const Json& requiredList(std::string_view key) const;
  const Json& value() const { return value_; }

 private:
  const Json* present(std::string_view key) const;
  const Json& required(std::string_view key, bool (Json::*isKind)() const noexcept, std::string_view kind) const;

  const Json& value_;
  std::string path_;
};

// The finite number `value` at `path`; TypeError when it is not a number.
double numberAt(const Json& value, const std::string& path);

// FormatError "<path> "<text>" is not one of <names joined by ", ">".
[[noreturn]] void throwNotOneOf(const std::string& path, const std::string& text, const std::string_view* names,
                                size_t count);

// The value of `names` that `text`, found at `path`, spells.
template <typename E, size_t N>
E enumNamed(const EnumNames<E, N>& names, const std::string& text, const std::string& path) {
  if (const auto value = names.parse(text)) return *value;
  throwNotOneOf(path, text, names.names.data(), N);
}

}  // namespace kestrova::engine
