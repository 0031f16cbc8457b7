#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"

namespace kestrova::app {

struct ReleaseSection {
  std::string title;
  std::vector<std::string> items;
};

struct ReleaseEntry {
  // As the file writes it, trimmed ("1.2.0" or "1.2.0+7").
  std::string version;
  // UTC midnight of the release day.
  engine::DateTime date = engine::DateTime::utc(1970);
  std::string summary;
  std::vector<ReleaseSection> sections;
  bool baseline = false;
};

// The release notes the application ships, in the file's order. The reader is strict: the
// first bad element fails the whole file with a FormatError whose message names its path
// ("releases[2].sections[0].items[1] must be non-empty text.").
struct ReleaseNotes {
  std::vector<ReleaseEntry> entries;

  static ReleaseNotes parse(std::string_view text);

  // The entries released up to and including `versionText`, in file order; all of them when
  // the text is no X.Y.Z version (a development build's name).
  std::vector<ReleaseEntry> upTo(std::string_view versionText) const;
};

}  // namespace kestrova::app
