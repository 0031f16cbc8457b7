#pragma once

#include <cstddef>
#include <string_view>

#include "engine/base/json.h"

// Outside documents (plans, states, households, rule packs and their manifest) arrive as text
// and are turned into Json here only, with a nesting limit: the copy, dump and comparison of
// a Json value recurse once per level, so a document nested without bound would overflow the
// stack of whatever thread reads it. Parsing itself and destruction do not recurse.
namespace kestrova::engine {

// The deepest nesting of arrays and objects a document may have; "[]" is one level.
inline constexpr std::size_t maxJsonNesting = 512;

// The JSON document in `text`, read in time linear in its length; keys keep the order they
// were written in, and a repeated key keeps its first place and takes its last value.
// FormatError when the text is not JSON ("Invalid JSON at byte N"), holds a number beyond the
// range of a double, or nests deeper than maxJsonNesting.
Json parseJsonDocument(std::string_view text);

// How deeply arrays and objects nest in `value`: 0 for a scalar, 1 for "[]" or {"a": 1}.
// Measured without recursion, so a value built in code to any depth can be checked.
std::size_t jsonNesting(const Json& value);

// FormatError, as parseJsonDocument gives it, when `value` nests deeper than maxJsonNesting.
void requireJsonNestingWithinLimit(const Json& value);

// A copy of `value` in which every array or object nested deeper than maxJsonNesting is
// null, made without recursion: what a tolerant reader reads of a value built in code beyond
// the limit, since no field it reads lies that deep.
Json cutJsonNesting(const Json& value);

}  // namespace kestrova::engine
