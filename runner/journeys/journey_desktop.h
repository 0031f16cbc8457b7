#pragma once

#include "runner/journeys/test_desktop.h"

namespace kestrova::runner::journeys {

// The desktop the journeys' program made for this process.
TestDesktop& journeyDesktop();
void setJourneyDesktop(TestDesktop* desktop);

}  // namespace kestrova::runner::journeys
