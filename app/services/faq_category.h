#pragma once

#include <array>

namespace kestrova::app {

// The help page's FAQ categories, in the order the page lists them.
enum class FaqCategory { gettingStarted, buildingPlan, strategies, answersSimulations, privacyData, preferences };

// Every category in that order.
inline constexpr std::array faqCategories = {FaqCategory::gettingStarted, FaqCategory::buildingPlan,
                                             FaqCategory::strategies,     FaqCategory::answersSimulations,
                                             FaqCategory::privacyData,    FaqCategory::preferences};

}  // namespace kestrova::app
