#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSlider;
class QTimer;

namespace kestrova::ui {

class ValueBubble;

// The value of a slider in two bubbles over its handle: while the handle is dragged, and after
// the pointer has rested on the slider for 250 ms. The bubbles are children of `host` (an
// ancestor of the slider with room above it) and read `text` of the slider's value.
class SliderValueBubbles : public QObject {
 public:
  struct Options {
    QString hoverKey;
    QString valueKey;
    std::function<QString(int value)> text;
  };

  SliderValueBubbles(QSlider* slider, QWidget* host, Options options);

  static constexpr int hoverDelayMs = 250;

  // The shown texts; empty while hidden.
  QString hoverText() const;
  QString valueText() const;
  ValueBubble* hoverBubble() const { return hover_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place(ValueBubble* bubble, bool shown);
  void refresh();

  QSlider* slider_;
  QWidget* host_;
  Options options_;
  ValueBubble* hover_;
  ValueBubble* value_;
  QTimer* delay_;
  bool hovering_ = false;
  bool rested_ = false;
};

}  // namespace kestrova::ui
