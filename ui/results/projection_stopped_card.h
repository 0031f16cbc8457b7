#pragma once

#include <QFrame>
#include <string>

class QLabel;

namespace kestrova::ui {

// "Projection stopped" with the reason under it, on the error container colour.
class ProjectionStoppedCard : public QFrame {
  Q_OBJECT

 public:
  explicit ProjectionStoppedCard(QWidget* parent = nullptr);

  void setMessage(const std::string& message);

 private:
  QLabel* message_;
};

}  // namespace kestrova::ui
