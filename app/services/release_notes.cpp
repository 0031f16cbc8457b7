/*
 * Reads release notes from JSON into typed entries and selects those up to a given version. parse
 * walks the document from releases to sections to items, passing down a path so that an error
 * names the exact place. The first fault throws a FormatError and no partial notes are returned.
 * upTo works on the parsed entries and relies on version texts that were checked while reading.
 */
#include "app/services/release_notes.h"

#include <optional>

#include "app/services/release_version.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/text.h"

namespace kestrova::app {

namespace {

using engine::FormatError;
using engine::Json;

// The key brings its own dot: "releases[0]" with ".sections" and 2 gives
// "releases[0].sections[2]". The outermost call passes an empty path and a key without a dot.
std::string indexed(const std::string& path, std::string_view key, std::size_t index) {
  return path + std::string(key) + "[" + std::to_string(index) + "]";
}

// The trimmed text under `key`; a missing, non-text or blank value fails with
// "<path>.<key> must be non-empty text.".
std::string requiredText(const Json& object, const std::string& path, std::string_view key) {
  const auto found = object.find(std::string(key));
  if (found != object.end() && found->is_string()) {
    std::string text = engine::trim(found->get_ref<const std::string&>());
    if (!text.empty()) return text;
  }
  throw FormatError(path + "." + std::string(key) + " must be non-empty text.");
}

// The non-empty list under `key`, or "<path>.<key> must be a non-empty list.".
const Json& requiredList(const Json& object, const std::string& path, std::string_view key) {
  const auto found = object.find(std::string(key));
  if (found == object.end() || !found->is_array() || found->empty()) {
    throw FormatError(path + "." + std::string(key) + " must be a non-empty list.");
  }
  return *found;
}

void requireObject(const Json& value, const std::string& path) {
  if (!value.is_object()) throw FormatError(path + " must be an object.");
}

// A YYYY-MM-DD text naming a real day, as that day's UTC midnight.
std::optional<engine::DateTime> calendarDay(const std::string& text) {
  // The shape is checked in full before any conversion, so std::stoll below sees nothing but
  // digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[digit] < '0' || text[digit] > '9') return std::nullopt;
  }
  const int64_t year = std::stoll(text.substr(0, 4));
  const int64_t month = std::stoll(text.substr(5, 2));
  const int64_t day = std::stoll(text.substr(8, 2));
  // "2026-02-30" becomes 2 March, whose month 3 differs from 2, and is refused below. Month 13
  // turns into January and fails the same way, so the year needs no comparison.
  const engine::DateTime date = engine::DateTime::utc(year, month, day);
  // Day 31 of a 30-day month rolls over into the next: no such day.
  if (date.month() != month || date.day() != day) return std::nullopt;
  return date;
}

ReleaseSection readSection(const Json& element, const std::string& path) {
  requireObject(element, path);
  // A missing items list is reported before a missing title, because it is looked up first.
  const Json& items = requiredList(element, path, "items");
  ReleaseSection section{.title = requiredText(element, path, "title"), .items = {}};
  for (std::size_t index = 0; index < items.size(); ++index) {
    const Json& item = items[index];
    // An item that is not text becomes an empty string here and so gets the same error as a blank
    // one.
    std::string text = item.is_string() ? engine::trim(item.get_ref<const std::string&>()) : std::string();
    if (text.empty()) throw FormatError(indexed(path, ".items", index) + " must be non-empty text.");
    section.items.push_back(std::move(text));
  }
  return section;
}

ReleaseEntry readEntry(const Json& element, const std::string& path) {
  requireObject(element, path);
  ReleaseEntry entry;
  entry.version = requiredText(element, path, "version");
  // This check lets upTo use the throwing ReleaseVersion::parse on entries read here.
  if (!ReleaseVersion::tryParse(entry.version)) {
    throw FormatError(path + ".version must be X.Y.Z, got \"" + entry.version + "\".");
  }
  // Unsigned values are compared as such, because one beyond the signed 64-bit range could turn
  // negative when read as int64_t. A missing build fails like a wrong one.
  const auto build = element.find("build");
  // 3.0 is a real number, not an integer, and fails like 0.
  const bool positiveBuild = build != element.end() && build->is_number_integer() &&
                             (build->is_number_unsigned() ? build->get<uint64_t>() > 0 : build->get<int64_t>() > 0);
  if (!positiveBuild) throw FormatError(path + ".build must be a positive integer.");
  const std::string dateText = requiredText(element, path, "date");
  const std::optional<engine::DateTime> date = calendarDay(dateText);
  if (!date) throw FormatError(path + ".date must be YYYY-MM-DD, got \"" + dateText + "\".");
  entry.date = *date;
  // Optional: missing or null keeps the default of ReleaseEntry, while any other value that is not
  // a boolean is an error.
  const auto baseline = element.find("baseline");
  if (baseline != element.end() && !baseline->is_null()) {
    if (!baseline->is_boolean()) throw FormatError(path + ".baseline must be true or false.");
    entry.baseline = baseline->get<bool>();
  }
  // Only the presence of the list is checked at this point; its contents are read after the
  // summary, so a bad summary is reported before a bad section.
  const Json& sections = requiredList(element, path, "sections");
  entry.summary = requiredText(element, path, "summary");
  for (std::size_t index = 0; index < sections.size(); ++index) {
    entry.sections.push_back(readSection(sections[index], indexed(path, ".sections", index)));
  }
  return entry;
}

}  // namespace

ReleaseNotes ReleaseNotes::parse(std::string_view text) {
  const Json document = engine::parseJsonDocument(text);
  if (!document.is_object()) throw FormatError("Release notes must be a JSON object.");
  // Unlike sections and items, this list may be empty, which gives notes without entries.
  const auto releases = document.find("releases");
  if (releases == document.end() || !releases->is_array()) {
    throw FormatError("Release notes need a \"releases\" list.");
  }
  ReleaseNotes notes;
  for (std::size_t index = 0; index < releases->size(); ++index) {
    notes.entries.push_back(readEntry((*releases)[index], indexed("", "releases", index)));
  }
  return notes;
}

// Keeps the entries in their order and includes the given version itself. A version text that
// cannot be read filters nothing, so the caller gets the whole list.
std::vector<ReleaseEntry> ReleaseNotes::upTo(std::string_view versionText) const {
  const std::optional<ReleaseVersion> installed = ReleaseVersion::tryParse(versionText);
  if (!installed) return entries;
  std::vector<ReleaseEntry> released;
  for (const ReleaseEntry& entry : entries) {
    if (ReleaseVersion::parse(entry.version) <= *installed) released.push_back(entry);
  }
  return released;
}

}  // namespace kestrova::app
