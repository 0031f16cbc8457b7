#pragma once

#include <QAbstractButton>

namespace kestrova::ui {

// A part of a card that acts as one button, such as a header that folds its section: the
// widgets laid out in it show as usual, and a click anywhere on it, Space or Enter presses it
// (`clicked`). Tab reaches it and draws a focus ring with corners of `cornerRadius`; a click does
// not focus it. Accessibility tools see a button with its accessible name.
class ClickableArea : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ClickableArea(QWidget* parent = nullptr, int cornerRadius = 8);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Where the focus ring and any fill of a subclass go.
  QRectF outline() const;
  int cornerRadius() const { return cornerRadius_; }

 private:
  int cornerRadius_;
};

}  // namespace kestrova::ui
