#pragma once

#include <optional>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

// Date and object helpers shared by the readers and writers of the current financial state.
namespace kestrova::engine::statejson {

// A date as the state document writes it: whole milliseconds since the epoch, towards the past.
Json dateJson(const DateTime& date);

// The date under `key`: an integer is milliseconds since the epoch read as local time (beyond
// the representable range it throws RangeError), a text is ISO-8601 (FormatError when it does
// not parse), anything else counts as absent.
std::optional<DateTime> readDate(const Json& object, std::string_view key);

// `value` when it is a JSON object; otherwise FormatError("<label> must be a JSON object.").
const Json& requireObject(const Json& value, std::string_view label);

}  // namespace kestrova::engine::statejson
