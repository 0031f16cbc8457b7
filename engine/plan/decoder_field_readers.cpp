/*
 * Reads and repairs single fields of a stored plan's JSON. One group of functions turns a value
 * into a typed result, and most of these throw FormatError on bad input. The other group edits the
 * object in place, by removing the key or writing a default, and records a warning on the field's
 * path so that decoding can go on. The date and anchor repairs try the matching parser on the
 * value, so both groups agree on what is valid. Absent and null count as the same thing throughout
 * the optional fields, and neither causes a warning.
 */
#include "engine/plan/decoder_field_readers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"

namespace kestrova::engine::plandecode {
namespace {

// The reach of a date: 100,000,000 days either side of the epoch.
constexpr double maxEpochMilliseconds = 8'640'000'000'000'000.0;

std::string lowerAscii(std::string_view text) {
  std::string result(text);
  // tolower() is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The frequency a text names, by the decoder's lenient rule; none when it names none.
std::optional<Frequency> matchFrequency(const std::string& text) {
  const std::string trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  // Both sides are lowered because normalizeFrequencyName() may return mixed case: " Semi-Monthly
  // " is trimmed, becomes "semiMonthly" and is compared as "semimonthly".
  const std::string wanted = lowerAscii(normalizeFrequencyName(trimmed));
  for (size_t i = 0; i < frequencyNames.names.size(); ++i) {
    // The index is cast straight to the enum, so the names must stand in the order of the
    // Frequency values.
    if (lowerAscii(frequencyNames.names[i]) == wanted) return static_cast<Frequency>(i);
  }
  return std::nullopt;
}

// Removes `key` when it is present and `keep` refuses it, recording `message` on its path.
template <typename Keep>
void dropUnless(Json& object, std::string_view key, std::string_view path, std::string_view message,
                PlanDecodeContext& context, Keep keep) {
  const Json* value = present(object, key);
  if (value == nullptr || keep(*value)) return;
  // Erasing ends the life of what `value` points to, so it must not be read after this line.
  object.erase(std::string(key));
  context.warn(fieldPath(path, key), message);
}

// Tells whether a parser accepts a value: the result is discarded and an exception of whatever
// type counts as a refusal.
template <typename Read>
bool reads(Read read) {
  try {
    read();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// The pointer leads into `object` and is good only until that entry is erased or the object
// changes shape.
const Json* present(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

std::string fieldPath(std::string_view path, std::string_view key) {
  std::string result(path);
  result += '.';
  result += key;
  return result;
}

DateTime parseDate(const Json& value) {
  if (value.is_string()) {
    return DateTime::parse(value.get<std::string>(), DateTime::ZonelessAs::utcToTheMillisecond);
  }
  if (value.is_number()) {
    // Fractions are cut toward zero: 1.9 becomes 1 and -1.9 becomes -1.
    const double milliseconds = std::trunc(jsonread::toDouble(value));
    // The limit itself is accepted. The check has to precede the cast below, since converting a
    // double outside the range of int64_t is undefined.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > maxEpochMilliseconds) {
      throw FormatError("Invalid date value: " + value.dump());
    }
    return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(milliseconds), true);
  }
  throw FormatError("Invalid date value: " + value.dump());
}

// Only absence and null give no date; a malformed value still throws, as in parseDate().
std::optional<DateTime> parseOptionalDate(const Json* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return parseDate(*value);
}

// Maps alternative spellings, in whatever case, to one name: "Yearly" gives "annual" and
// "bi-weekly" gives "biWeekly". Other text comes back unchanged, untrimmed and in its own case, so
// callers must still check it.
std::string normalizeFrequencyName(std::string_view text) {
  const std::string lower = lowerAscii(text);
  if (lower == "yearly") return "annual";
  if (lower == "semiannual" || lower == "semi-annual") return "semiAnnual";
  if (lower == "semimonthly" || lower == "semi-monthly") return "semiMonthly";
  if (lower == "biweekly" || lower == "bi-weekly") return "biWeekly";
  return std::string(text);
}

// Never reports a problem: a missing, non-string or unknown value reads as monthly.
// defaultFrequency() is the variant that warns.
Frequency parseFrequency(const Json* value) {
  if (value == nullptr || !value->is_string()) return Frequency::monthly;
  return matchFrequency(value->get<std::string>()).value_or(Frequency::monthly);
}

std::optional<DateAnchor> parseDateAnchor(const Json* value, std::string_view label) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_object()) throw FormatError(std::string(label) + " must be an object.");
  return DateAnchor::fromJson(*value, label);
}

// Returns its own argument, so the reference lasts no longer than the value passed in.
const Json& stringKeyedObject(const Json& value) {
  if (!value.is_object()) throw FormatError("Expected an object.");
  return value;
}

// Returns a copy, so changes to the result do not reach the source; anything but an object gives
// an empty one.
Json readStringKeyedMap(const Json* value) {
  return value != nullptr && value->is_object() ? *value : Json::object();
}

// Surrounding blanks are trimmed from the result but not in `object`, and a string of blanks alone
// counts as missing.
std::string requiredIdentifier(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  if (value != nullptr && value->is_string()) {
    std::string id = trim(value->get<std::string>());
    if (!id.empty()) return id;
  }
  throw FormatError(std::string(key) + " must be a non-empty string.");
}

void defaultName(Json& object, std::string_view path, PlanDecodeContext& context) {
  const Json* name = jsonread::find(object, "name");
  if (name != nullptr && name->is_string()) {
    std::string trimmed = trim(name->get<std::string>());
    if (!trimmed.empty()) {
      // A padded name is stored trimmed, without a warning.
      object["name"] = std::move(trimmed);
      return;
    }
  }
  const Json* id = jsonread::find(object, "id");
  // The id is copied before "name" is inserted, because C++17 evaluates the right side of an
  // assignment first; the insertion may move the entries `id` points into. Without an id the name
  // becomes null.
  object["name"] = id != nullptr ? *id : Json();
  context.warn(fieldPath(path, "name"), decodemsg::identifierAsName);
}

void defaultFiniteNumber(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  const Json* value = present(object, key);
  if (value != nullptr && jsonread::isFiniteNumber(*value)) return;
  object[std::string(key)] = 0.0;
  // `value` serves only as a flag here: the assignment above has already overwritten what it
  // points to.
  if (value != nullptr) context.warn(fieldPath(path, key), decodemsg::defaultNumericValue);
}

void defaultFrequency(Json& object, std::string_view path, PlanDecodeContext& context) {
  const Json* value = present(object, "frequency");
  // An accepted text stays as written, so "Yearly" remains in the object and parseFrequency() maps
  // it when it is read.
  if (value != nullptr && value->is_string() && matchFrequency(value->get<std::string>())) return;
  object["frequency"] = "monthly";
  if (value != nullptr) context.warn(fieldPath(path, "frequency"), decodemsg::defaultFrequency);
}

void dropInvalidOptionalNumber(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  dropUnless(object, key, path, decodemsg::invalidOptionalNumber, context, jsonread::isFiniteNumber);
}

void dropOptionalNumberOutOfRange(Json& object, std::string_view key, bool (*inRange)(double), std::string_view path,
                                  PlanDecodeContext& context) {
  // Values that are no finite number are kept for dropInvalidOptionalNumber() to judge. Running
  // both checks, in either order, thus records one warning for a bad field, and inRange() sees
  // finite numbers only.
  dropUnless(object, key, path, decodemsg::invalidOptionalNumber, context,
             [&](const Json& value) { return !jsonread::isFiniteNumber(value) || inRange(value.get<double>()); });
}

void dropInvalidOptionalBool(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  dropUnless(object, key, path, decodemsg::defaultBooleanValue, context,
             [](const Json& value) { return value.is_boolean(); });
}

void dropInvalidOptionalDate(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  // Numbers pass as well as strings, since parseDate() reads them as milliseconds since the epoch.
  dropUnless(object, key, path, decodemsg::invalidOptionalDate, context,
             [](const Json& value) { return reads([&] { parseDate(value); }); });
}

void dropInvalidOptionalAnchor(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  // The parser requires a label for its error text, though reads() discards that text.
  const std::string label = fieldPath(path, key);
  dropUnless(object, key, path, decodemsg::invalidDateAnchor, context,
             [&](const Json& value) { return reads([&] { parseDateAnchor(&value, label); }); });
}

void dropInvalidOptionalString(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  dropUnless(object, key, path, decodemsg::invalidOptionalString, context,
             [](const Json& value) { return value.is_string(); });
}

void dropInvalidOptionalList(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  dropUnless(object, key, path, decodemsg::invalidOptionalList, context,
             [](const Json& value) { return value.is_array(); });
}

// Cleans a list of strings: [" a ", "", 3] becomes ["a"] with two warnings. Duplicates are kept,
// and so is the order.
void sanitizeStringList(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context) {
  const Json* value = present(object, key);
  if (value == nullptr) return;
  const std::string listPath = fieldPath(path, key);
  if (!value->is_array()) {
    object.erase(std::string(key));
    context.warn(listPath, decodemsg::emptyList);
    return;
  }
  // The survivors go into a new array because the loop is still walking the stored one.
  Json kept = Json::array();
  for (const auto& element : *value) {
    std::string text = element.is_string() ? trim(element.get<std::string>()) : std::string();
    if (text.empty()) {
      context.warn(listPath, decodemsg::invalidListEntry);
    } else {
      kept.push_back(std::move(text));
    }
  }
  // When no entry survives, an empty array is stored; the key is removed only when the value was
  // no array.
  object[std::string(key)] = std::move(kept);
}

}  // namespace kestrova::engine::plandecode
