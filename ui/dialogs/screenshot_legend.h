#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ui/text/help_screenshots.h"

class QGridLayout;

namespace kestrova::ui {

// The numbered explanations of a help picture's marks, in two columns from 560 pixels of width,
// else one. The pointer over an entry highlights its mark; leaving it highlights none.
class ScreenshotLegend : public QWidget {
  Q_OBJECT

 public:
  static constexpr int twoColumnWidth = 560;

  using Highlight = std::function<void(std::optional<std::size_t> index)>;

  ScreenshotLegend(const std::vector<HelpScreenshotMark>& marks, Highlight highlight, QWidget* parent);

  int columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int columns);

  QGridLayout* grid_;
  std::vector<QWidget*> entries_;
  int columns_ = 0;
};

}  // namespace kestrova::ui
