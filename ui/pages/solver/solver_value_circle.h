#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

namespace kestrova::ui {

// The answer's value inside a ring: the ring spins while the answer is being searched for, and
// turns to the error colour when there is none. Read as one node: "<label>: <value>" and the age.
class SolverValueCircle : public QWidget {
  Q_OBJECT
 public:
  explicit SolverValueCircle(QWidget* parent = nullptr);
  void display(const QString& value, const QString& label, const std::optional<QString>& ageReference, bool busy,
               bool failed);
  QSize sizeHint() const override { return {168, 168}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* value_;
  QLabel* label_;
  QLabel* age_;
  QTimer* spin_;
  int angle_ = 0;
  bool busy_ = false;
  bool failed_ = false;
};

}  // namespace kestrova::ui
