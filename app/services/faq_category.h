#pragma once

#include <array>

#include "engine/base/enum_names.h"

namespace kestrova::app {

// The help page's FAQ categories, in the order the page lists them.
enum class FaqCategory { gettingStarted, buildingPlan, strategies, answersSimulations, privacyData, preferences };

// Every category in that order.
inline constexpr std::array faqCategories = {FaqCategory::gettingStarted, FaqCategory::buildingPlan,
                                             FaqCategory::strategies,     FaqCategory::answersSimulations,
                                             FaqCategory::privacyData,    FaqCategory::preferences};

inline constexpr engine::EnumNames<FaqCategory, 6> faqCategoryNames{
    "FaqCategory",
    {"gettingStarted", "buildingPlan", "strategies", "answersSimulations", "privacyData", "preferences"}};

}  // namespace kestrova::app
