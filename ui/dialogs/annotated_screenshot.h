#pragma once

#include <QPixmap>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "ui/text/help_screenshots.h"

class QPropertyAnimation;

namespace kestrova::ui {

class ScreenshotMarkBadge;

// One mark's box over a help picture: a ring around the marked area, the area tinted and edged in
// the mark colour. Selected, the ring is thicker and the tint stronger.
class ScreenshotMarkBox : public QWidget {
  Q_OBJECT

 public:
  ScreenshotMarkBox(std::size_t index, QWidget* parent);

  // The marked area in the shown picture's coordinates.
  void place(const QRectF& area);
  void setSelected(bool selected);

  QRectF markedArea() const { return area_; }
  bool selected() const { return selected_; }
  // 4 when selected, 1.5 otherwise.
  double ringWidth() const;
  // The area grown by the ring width on every side.
  QRectF boxRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF area_;
  bool selected_ = false;
};

// A help picture drawn at the width it is given, at its own aspect ratio, with its numbered marks
// scaled alike (the badges keep their size). The picture of the brightness asked for is read from
// the app's resources; when it cannot be read the area stays empty.
class AnnotatedScreenshot : public QWidget {
  Q_OBJECT

 public:
  AnnotatedScreenshot(HelpScreenshot screenshot, bool dark, QWidget* parent);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  // The mark to stand out, the others dimmed; none shows every mark alike. Changes fade.
  void setHighlighted(std::optional<std::size_t> index);
  std::optional<std::size_t> highlighted() const { return highlighted_; }

  // The resource the picture is read from, and whether it was read.
  QString asset() const { return asset_; }
  bool hasPicture() const { return !picture_.isNull(); }
  // The shown width over the picture's pixel width.
  double scale() const;

  const ScreenshotMarkBox& markBox(std::size_t index) const { return *marks_.at(index).box; }
  const ScreenshotMarkBadge& markBadge(std::size_t index) const { return *marks_.at(index).badge; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct MarkLayer {
    ScreenshotMarkBox* box;
    ScreenshotMarkBadge* badge;
    QPropertyAnimation* boxFade;
    QPropertyAnimation* badgeFade;
  };

  void placeMarks();

  HelpScreenshot screenshot_;
  QString asset_;
  QPixmap picture_;
  QPixmap shown_;
  std::vector<MarkLayer> marks_;
  std::optional<std::size_t> highlighted_;
};

}  // namespace kestrova::ui
