#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace kestrova::ui {

// Two thumbs on one track, with a stop at every whole value between the bounds. It shows the
// values its host sets and reports what the user does: dragging a thumb (a press moves the
// nearer thumb to the pointer) reports a start, the thumbs' values at every move and an end at
// release; a thumb never passes the other. With the focus, Left and Right (or Down and Up)
// step the active thumb, Page Up and Page Down by a tenth of the span, Home and End to the
// bounds, each step a start, a change and an end; Tab goes from the low thumb to the high one.
class RangeSlider : public QWidget {
 public:
  enum class Thumb { low, high };

  struct Callbacks {
    std::function<void()> onChangeStart;
    std::function<void(double low, double high)> onChanged;
    std::function<void(double low, double high)> onChangeEnd;
    // The pointer over the slider, in the slider's coordinates, and leaving it.
    std::function<void(QPointF position)> onHover;
    std::function<void()> onHoverLeft;
  };

  // The track's rounded ends are half its height.
  static constexpr bool roundedEnds = true;

  explicit RangeSlider(Callbacks callbacks, QWidget* parent = nullptr);

  void setBounds(int64_t minValue, int64_t maxValue);
  void setValues(int64_t low, int64_t high);
  int64_t low() const { return low_; }
  int64_t high() const { return high_; }

  // The track's rectangle, once the slider is wide enough to have one.
  std::optional<QRectF> trackRect() const;
  QPointF thumbCentre(Thumb thumb) const;
  std::optional<Thumb> draggedThumb() const { return dragged_; }
  Thumb activeThumb() const { return active_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  double valueAt(double x) const;
  double xOf(double value) const;
  // The dragged thumb at `value`, kept on its side of the other one.
  std::pair<double, double> withDragged(double value) const;
  void step(int64_t by);

  Callbacks callbacks_;
  int64_t min_ = 0;
  int64_t max_ = 1;
  int64_t low_ = 0;
  int64_t high_ = 1;
  Thumb active_ = Thumb::low;
  std::optional<Thumb> dragged_;
};

}  // namespace kestrova::ui
