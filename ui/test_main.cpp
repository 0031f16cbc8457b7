#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

// One application object for every widget test, offscreen; tests drive its event loop themselves.
// One font at scale 1 keeps measured widths the same on every machine.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "1");
  QApplication application(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
