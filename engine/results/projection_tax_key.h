#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The categories a period's tax amounts are grouped under.
enum class ProjectionTaxCategory {
  federalIncome,
  federalCapitalGains,
  federalQualifiedDividend,
  socialSecurity,
  medicare,
  stateIncome,
  localIncome,
  withholding,
  other
};

inline constexpr EnumNames<ProjectionTaxCategory, 9> projectionTaxCategoryNames{
    "ProjectionTaxCategory",
    {"federalIncome", "federalCapitalGains", "federalQualifiedDividend", "socialSecurity", "medicare", "stateIncome",
     "localIncome", "withholding", "other"}};

inline std::string_view jsonName(ProjectionTaxCategory value) {
  return projectionTaxCategoryNames.name(value);
}
inline std::string textForm(ProjectionTaxCategory value) {
  return projectionTaxCategoryNames.textForm(value);
}

// The key of one entry of a period's taxes. Equal keys share one map entry.
struct ProjectionTaxKey {
  ProjectionTaxCategory category = ProjectionTaxCategory::other;
  // Upper case: "CA" for stateIncome, "NY-NYC" (state, hyphen, locality) for localIncome.
  std::optional<std::string> code;
  // The raw tax entity id; only for other.
  std::optional<std::string> id;

  // "federalIncome", "stateCa", "localNy-nyc", the id of an other key, and so on.
  std::string jsonKey() const;
  static ProjectionTaxKey fromJsonKey(std::string_view key);

  bool operator==(const ProjectionTaxKey&) const = default;
};

}  // namespace kestrova::engine

template <>
struct std::hash<kestrova::engine::ProjectionTaxKey> {
  size_t operator()(const kestrova::engine::ProjectionTaxKey& key) const noexcept {
    const std::hash<std::optional<std::string>> text;
    size_t seed = static_cast<size_t>(key.category);
    seed = seed * 31 + text(key.code);
    return seed * 31 + text(key.id);
  }
};
