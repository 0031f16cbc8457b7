#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::engine {

// The fixed names of an enum class, in declaration order: the JSON name of a value, its text
// form ("Frequency.annual") and the exact, case-sensitive reading of a name.
template <typename E, size_t N>
struct EnumNames {
  std::string_view typeName;
  std::array<std::string_view, N> names;

  constexpr std::string_view name(E value) const { return names[static_cast<size_t>(value)]; }

  std::string textForm(E value) const {
    std::string text(typeName);
    text += '.';
    text += name(value);
    return text;
  }

  std::optional<E> parse(std::string_view text) const {
    for (size_t i = 0; i < N; ++i) {
      if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
  }
};

}  // namespace kestrova::engine

namespace kestrova::engine {

// Every name of an enum after a fixed prefix ("Income: salary"), in declaration order.
template <typename E, size_t N>
std::array<std::string, N> prefixedNames(const EnumNames<E, N>& names, std::string_view prefix) {
  std::array<std::string, N> result;
  for (size_t i = 0; i < N; ++i) result[i] = std::string(prefix) + std::string(names.names[i]);
  return result;
}

}  // namespace kestrova::engine
