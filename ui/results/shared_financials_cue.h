#pragma once

#include <QFrame>
#include <functional>

namespace kestrova::ui {

// A warning that Current Financials is empty, so a plan starts with no savings; "Open" runs
// `open`.
class SharedFinancialsCue : public QFrame {
  Q_OBJECT

 public:
  SharedFinancialsCue(std::function<void()> open, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
