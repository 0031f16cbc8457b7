/*
 * Helps tests of item models in two ways. ModelTesterWarnings takes over Qt's message handler for
 * its lifetime and keeps the messages of the model tester in a list, while recordChanges writes
 * each change signal of a model as a short text, so that a test can compare the whole sequence.
 */
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QtGlobal>
#include <string>
#include <vector>

namespace kestrova::ui::testing {

// What Qt's model tester finds wrong while this lives: the tester says so in warnings of its own
// category, collected here; other messages go on as before.
class ModelTesterWarnings {
 public:
  // Keep one alive at a time: the list and the forwarding handler are shared, and a second one
  // would clear the first one's warnings and forward other messages to collect itself. The tester
  // has to report in its Warning mode, as its Fatal mode ends the program.
  ModelTesterWarnings() : previous_(qInstallMessageHandler(collect)) {
    seen().clear();
    previousHandler() = previous_;
  }
  ~ModelTesterWarnings() { qInstallMessageHandler(previous_); }
  // A copy's destructor would put the old handler back while the first object still lives.
  ModelTesterWarnings(const ModelTesterWarnings&) = delete;
  ModelTesterWarnings& operator=(const ModelTesterWarnings&) = delete;

  static std::vector<std::string>& seen() {
    static std::vector<std::string> warnings;
    return warnings;
  }

 private:
  // Static because Qt's handler is a plain function, with no object to reach previous_ through.
  static QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The message type is not looked at: whatever comes in this category counts.
    if (context.category != nullptr && std::string(context.category) == "qt.modeltest") {
      seen().push_back(message.toStdString());
    } else if (previousHandler() != nullptr) {
      previousHandler()(type, context, message);
    }
  }

  QtMessageHandler previous_;
};

// What the model tells its views, in order.
inline void recordChanges(QAbstractItemModel& model, std::vector<std::string>& told) {
  // range("rows+", 2, 4) gives "rows+ 2-4".
  const auto range = [](const std::string& what, int first, int last) {
    return what + " " + std::to_string(first) + "-" + std::to_string(last);
  };
  // These connections last as long as the model, so told has to outlive it.
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&told] { told.push_back("reset"); });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&told, range](const QModelIndex&, int first, int last) {
    told.push_back(range("rows+", first, last));
  });
  // Rows are numbered as they stood just before that one change: a keyed model going from a, b, c,
  // d to a, c tells "rows- 3-3", then "rows- 1-1".
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&told, range](const QModelIndex&, int first, int last) {
    told.push_back(range("rows-", first, last));
  });
  QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                   [&told, range](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                     // Going from a, b, c to c, a, b tells "move 2-2 to 0".
                     told.push_back(range("move", first, last) + " to " + std::to_string(to));
                   });
  QObject::connect(
      &model, &QAbstractItemModel::columnsInserted,
      [&told, range](const QModelIndex&, int first, int last) { told.push_back(range("columns+", first, last)); });
  QObject::connect(
      &model, &QAbstractItemModel::columnsRemoved,
      [&told, range](const QModelIndex&, int first, int last) { told.push_back(range("columns-", first, last)); });
  // The orientation is left out, so row and column headers read alike.
  QObject::connect(
      &model, &QAbstractItemModel::headerDataChanged,
      [&told, range](Qt::Orientation, int first, int last) { told.push_back(range("headers", first, last)); });
  QObject::connect(
      &model, &QAbstractItemModel::dataChanged, [&told, range](const QModelIndex& from, const QModelIndex& to) {
        // Cells in columns 1 to 2 of row 3 read "cells 1-2 of rows 3-3".
        told.push_back(range("cells " + std::to_string(from.column()) + "-" + std::to_string(to.column()) + " of rows",
                             from.row(), to.row()));
      });
}

}  // namespace kestrova::ui::testing
