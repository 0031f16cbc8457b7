/*
 * Holds one process-wide pointer to a desktop it does not own; setJourneyDesktop must run first,
 * or journeyDesktop throws std::logic_error.
 */
#include "runner/journeys/journey_desktop.h"

#include <stdexcept>

namespace kestrova::runner::journeys {
namespace {

TestDesktop* current = nullptr;

}  // namespace

TestDesktop& journeyDesktop() {
  if (!current) throw std::logic_error("the journeys' program made no desktop");
  return *current;
}

void setJourneyDesktop(TestDesktop* desktop) {
  current = desktop;
}

}  // namespace kestrova::runner::journeys
