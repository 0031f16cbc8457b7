#pragma once

#include <QAbstractItemModelTester>
#include <QtGlobal>
#include <string>
#include <vector>

namespace kestrova::ui::testing {

// What Qt's model tester finds wrong while this lives: the tester says so in warnings of its own
// category, collected here; other messages go on as before.
class ModelTesterWarnings {
 public:
  ModelTesterWarnings() : previous_(qInstallMessageHandler(collect)) {
    seen().clear();
    previousHandler() = previous_;
  }
  ~ModelTesterWarnings() { qInstallMessageHandler(previous_); }
  ModelTesterWarnings(const ModelTesterWarnings&) = delete;
  ModelTesterWarnings& operator=(const ModelTesterWarnings&) = delete;

  static std::vector<std::string>& seen() {
    static std::vector<std::string> warnings;
    return warnings;
  }

 private:
  static QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && std::string(context.category) == "qt.modeltest") {
      seen().push_back(message.toStdString());
    } else if (previousHandler() != nullptr) {
      previousHandler()(type, context, message);
    }
  }

  QtMessageHandler previous_;
};

}  // namespace kestrova::ui::testing
