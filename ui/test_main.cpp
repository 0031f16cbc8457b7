#include <gtest/gtest.h>

#include <QApplication>

// One application object for every widget test; tests drive its event loop themselves.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
