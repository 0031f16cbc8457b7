#pragma once

#include <concepts>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova::app::reactive {

// Whether values of T compare by ==. The standard containers, pairs, tuples and variants declare
// == for every element type, so the concept alone would accept a vector of values that have none;
// they are looked into.
template <typename T>
struct ComparesByValue : std::bool_constant<std::equality_comparable<T>> {};
template <typename T, typename Allocator>
struct ComparesByValue<std::vector<T, Allocator>> : ComparesByValue<T> {};
template <typename T>
struct ComparesByValue<std::optional<T>> : ComparesByValue<T> {};
template <typename Key, typename Compare, typename Allocator>
struct ComparesByValue<std::set<Key, Compare, Allocator>> : ComparesByValue<Key> {};
template <typename Key, typename T, typename Compare, typename Allocator>
struct ComparesByValue<std::map<Key, T, Compare, Allocator>>
    : std::bool_constant<ComparesByValue<Key>::value && ComparesByValue<T>::value> {};
template <typename First, typename Second>
struct ComparesByValue<std::pair<First, Second>>
    : std::bool_constant<ComparesByValue<First>::value && ComparesByValue<Second>::value> {};

template <typename... Alternatives>
struct ComparesByValue<std::variant<Alternatives...>>
    : std::bool_constant<(ComparesByValue<Alternatives>::value && ...)> {};
template <typename... Elements>
struct ComparesByValue<std::tuple<Elements...>> : std::bool_constant<(ComparesByValue<Elements>::value && ...)> {};

template <typename T>
inline constexpr bool comparesByValue = ComparesByValue<T>::value;

}  // namespace kestrova::app::reactive
