#include <gtest/gtest.h>

#include <QCoreApplication>

// The application object gives the tests an event loop to drive; it is never exec()ed.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
