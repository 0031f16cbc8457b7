#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/range_slider.h"
#include "ui/controls/year_range_geometry.h"

namespace kestrova::ui {

class ValueBubble;

// A span of whole years, start to end inclusive, inside fixed bounds: "Start" and "End" year
// drop-downs and a two-thumb slider with a stop per year, over which a tooltip shows the year
// under the pointer. It keeps no copy of the range: it shows what the host gives (clamped into
// the bounds and ordered) and reports every change; the host stores the range and hands it back.
class YearRangeSelector : public QWidget {
 public:
  struct Options {
    int64_t minYear = 0;
    int64_t maxYear = 0;
    int64_t startYear = 0;
    int64_t endYear = 0;
    // The text of a year wherever one is shown; the year's digits when none is given.
    std::function<QString(int64_t)> yearLabel;
    // Live changes while a thumb is dragged, and once for every drop-down choice.
    std::function<void(int64_t start, int64_t end)> onChanged;
    // The committed range: at the end of a drag, after every drop-down choice and key step.
    std::function<void(int64_t start, int64_t end)> onChangeEnd;
  };

  explicit YearRangeSelector(Options options, QWidget* parent = nullptr);

  void setRange(int64_t startYear, int64_t endYear);
  void setBounds(int64_t minYear, int64_t maxYear);

  YearRange effectiveRange() const;
  RangeSlider* slider() const { return slider_; }
  std::optional<int64_t> hoverYear() const { return hoverYear_; }
  // The tooltip's text, when it is shown.
  std::optional<QString> hoverTooltipText() const;
  QWidget* hoverTooltip() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void chooseStart(int64_t year);
  void chooseEnd(int64_t year);
  void report(const YearRange& range);
  void sliderChanged(double low, double high);
  void dragStarted();
  void dragEnded(double low, double high);
  void updateHover(std::optional<QPointF> position);
  void clearHover();
  void clearHoverYear();
  void placeBubbles();

  Options options_;
  BoundedIntegerDropdownField* start_;
  BoundedIntegerDropdownField* end_;
  RangeSlider* slider_;
  QWidget* noSlider_;
  ValueBubble* hoverBubble_;
  ValueBubble* valueBubble_;
  std::optional<int64_t> hoverYear_;
  std::optional<QPointF> lastPointer_;
  bool dragging_ = false;
  // The range reported last in the running drag, so a move that changes no year reports nothing.
  std::optional<YearRange> dragReported_;
};

}  // namespace kestrova::ui
