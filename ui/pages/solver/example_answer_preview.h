#pragma once

#include <QFrame>

namespace kestrova::ui {

// A made-up retirement answer in the answer card's look, shown while no question is chosen.
// Read as one sentence: it is an example, not the user's result.
class ExampleAnswerPreview : public QFrame {
  Q_OBJECT
 public:
  explicit ExampleAnswerPreview(QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
