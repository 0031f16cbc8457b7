#pragma once

namespace kestrova::app {

// The help page's FAQ categories, in the order the page lists them.
enum class FaqCategory { gettingStarted, buildingPlan, strategies, answersSimulations, privacyData, preferences };

}  // namespace kestrova::app
