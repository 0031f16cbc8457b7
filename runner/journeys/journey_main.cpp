// The journeys' program: each test is run in a process of its own (as ctest runs them), on a
// desktop made for it before the application object.
#include <gtest/gtest.h>

#include <memory>

#include "runner/journeys/journey_desktop.h"
#include "runner/kestrova_program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  auto desktop = std::make_unique<kestrova::runner::journeys::TestDesktop>();
  kestrova::runner::journeys::setJourneyDesktop(desktop.get());
  int status = 0;
  {
    kestrova::runner::KestrovaApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
