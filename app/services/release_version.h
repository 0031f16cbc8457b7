#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::app {

// A release's major, minor and patch numbers, ordered as numbers in that order.
struct ReleaseVersion {
  int64_t major = 0;
  int64_t minor = 0;
  int64_t patch = 0;

  // The text before the first "+", trimmed, when it is three groups of decimal digits joined
  // by dots ("1.4.0+12" is 1.4.0); none otherwise.
  static std::optional<ReleaseVersion> tryParse(std::string_view text);
  // As tryParse, or FormatError "Expected an X.Y.Z version, got "<text>".".
  static ReleaseVersion parse(std::string_view text);

  int compareTo(const ReleaseVersion& other) const;
  auto operator<=>(const ReleaseVersion&) const = default;
  // "1.4.0".
  std::string toString() const;
};

}  // namespace kestrova::app

template <>
struct std::hash<kestrova::app::ReleaseVersion> {
  std::size_t operator()(const kestrova::app::ReleaseVersion& version) const noexcept;
};
