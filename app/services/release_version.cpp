/*
 * Reads X.Y.Z texts into three numbers and turns them back into text, an order and a hash.
 * tryParse does the reading and answers bad text with none; parse only adds the exception. The
 * hash covers the same three fields as the defaulted comparison, so equal versions hash alike.
 */
#include "app/services/release_version.h"

#include <array>
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/hash_combine.h"
#include "engine/base/text.h"

namespace kestrova::app {

namespace {

// A group of decimal digits as a number; none when it is empty, holds another character or
// does not fit.
std::optional<int64_t> digitGroup(std::string_view text) {
  // Refuses the middle group of "1..0".
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Tested before multiplying, since signed overflow is undefined: after 922337203685477580 a 7
    // still fits and gives INT64_MAX, an 8 does not.
    if (value > (INT64_MAX - (digit - '0')) / 10) return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

}  // namespace

std::optional<ReleaseVersion> ReleaseVersion::tryParse(std::string_view text) {
  // Without a plus, find gives npos and substr takes the whole text.
  const std::string core = engine::trim(text.substr(0, text.find('+')));
  std::array<int64_t, 3> numbers{};
  std::size_t start = 0;
  for (std::size_t group = 0; group < numbers.size(); ++group) {
    const std::size_t dot = core.find('.', start);
    const bool last = group + 1 == numbers.size();
    if (last != (dot == std::string::npos)) return std::nullopt;
    const std::optional<int64_t> number =
        digitGroup(std::string_view(core).substr(start, last ? std::string::npos : dot - start));
    if (!number) return std::nullopt;
    numbers[group] = *number;
    // After the last group dot is npos and this wraps to 0, but the loop ends before start is used
    // again.
    start = dot + 1;
  }
  return ReleaseVersion{numbers[0], numbers[1], numbers[2]};
}

ReleaseVersion ReleaseVersion::parse(std::string_view text) {
  if (const std::optional<ReleaseVersion> version = tryParse(text)) return *version;
  throw engine::FormatError("Expected an X.Y.Z version, got \"" + std::string(text) + "\".");
}

int ReleaseVersion::compareTo(const ReleaseVersion& other) const {
  const auto order = *this <=> other;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string ReleaseVersion::toString() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace kestrova::app

std::size_t std::hash<kestrova::app::ReleaseVersion>::operator()(
    const kestrova::app::ReleaseVersion& version) const noexcept {
  using kestrova::engine::hashCombine;
  const std::hash<int64_t> number;
  return hashCombine(hashCombine(number(version.major), number(version.minor)), number(version.patch));
}
