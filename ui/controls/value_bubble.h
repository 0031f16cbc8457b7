#pragma once

#include <QLabel>
#include <QString>

namespace kestrova::ui {

// A short value in small label type on the inverse surface, with rounded corners and a slight
// shadow, over a slider. It ignores the pointer. The text is drawn, never set as the label's
// own, so assistive technology finds none.
class ValueBubble : public QLabel {
 public:
  explicit ValueBubble(QWidget* parent);
  void setShownText(const QString& text);
  const QString& shownText() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
};

}  // namespace kestrova::ui
