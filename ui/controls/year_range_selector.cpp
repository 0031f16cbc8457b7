/*
 * Turns drop-down choices, thumb moves and pointer moves into reports to the host, and draws
 * whatever range the host last gave. A choice or drag goes out through the callbacks and alters
 * nothing here; the controls change once the host calls setRange, which ends in refresh. A drag
 * runs from dragStarted through sliderChanged to dragEnded, with dragReported_ filtering out moves
 * that change no year. The pointer state and dragging_ decide in placeBubbles whether the hover
 * bubble, the dragged thumb's bubble or neither is shown.
 */
#include "ui/controls/year_range_selector.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/flow_layout.h"
#include "ui/controls/value_bubble.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int dropdownWidth = 210;
constexpr int sliderHeight = 48;

}  // namespace

YearRangeSelector::YearRangeSelector(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  // Filled in before the drop-downs copy it and refresh calls it, since calling an empty
  // std::function throws.
  if (!options_.yearLabel) options_.yearLabel = [](int64_t year) { return QString::number(year); };
  setAccessibleName(QStringLiteral("Year range"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::lg);
  auto* dropdowns = new QWidget(this);
  auto* row = new FlowLayout(Spacing::md, Spacing::sm, dropdowns);
  start_ = yearDropdownField({.key = QStringLiteral("year-range-start-dropdown"),
                              .labelText = QStringLiteral("Start"),
                              .width = dropdownWidth,
                              .itemLabel = options_.yearLabel,
                              .onChanged =
                                  [this](std::optional<int64_t> year) {
                                    if (year) chooseStart(*year);
                                  }},
                             dropdowns);
  end_ = yearDropdownField({.key = QStringLiteral("year-range-end-dropdown"),
                            .labelText = QStringLiteral("End"),
                            .width = dropdownWidth,
                            .itemLabel = options_.yearLabel,
                            .onChanged =
                                [this](std::optional<int64_t> year) {
                                  if (year) chooseEnd(*year);
                                }},
                           dropdowns);
  row->addWidget(start_);
  row->addWidget(end_);
  column->addWidget(dropdowns);

  slider_ = new RangeSlider({.onChangeStart = [this] { dragStarted(); },
                             .onChanged = [this](double low, double high) { sliderChanged(low, high); },
                             .onChangeEnd = [this](double low, double high) { dragEnded(low, high); },
                             .onHover = [this](QPointF position) { updateHover(position); },
                             .onHoverLeft = [this] { clearHover(); }},
                            this);
  slider_->setObjectName(QStringLiteral("year-range-slider"));
  slider_->setAccessibleName(QStringLiteral("Year range"));
  column->addWidget(slider_);
  // A blank of fixed height that refresh shows in the slider's place when the bounds hold a single
  // year.
  noSlider_ = new QWidget(this);
  noSlider_->setFixedHeight(sliderHeight);
  column->addWidget(noSlider_);
  column->addStretch();

  // The bubbles are in no layout: placeBubbles moves them by hand, so they can reach above the
  // slider over the drop-downs.
  hoverBubble_ = new ValueBubble(this);
  hoverBubble_->setObjectName(QStringLiteral("year-range-hover-tooltip"));
  valueBubble_ = new ValueBubble(this);
  valueBubble_->setObjectName(QStringLiteral("year-range-value-label"));
  // Comes last because it uses every control created above, both bubbles included.
  refresh();
}

QWidget* YearRangeSelector::hoverTooltip() const {
  return hoverBubble_;
}

// Asks for visibility relative to the selector, so the answer holds even while the window itself
// is not shown.
std::optional<QString> YearRangeSelector::hoverTooltipText() const {
  return hoverBubble_->isVisibleTo(this) ? std::optional(hoverBubble_->shownText()) : std::nullopt;
}

YearRange YearRangeSelector::effectiveRange() const {
  return effectiveYearRange(options_.startYear, options_.endYear, options_.minYear, options_.maxYear);
}

// Compares and stores the years as given, not clamped. A host that hands back the pair it already
// gave causes no redraw.
void YearRangeSelector::setRange(int64_t startYear, int64_t endYear) {
  if (startYear == options_.startYear && endYear == options_.endYear) return;
  options_.startYear = startYear;
  options_.endYear = endYear;
  refresh();
}

// The host's own years stay untouched and are clamped only on reading: with 2030 to 2040 given, a
// maximum of 2035 shows 2030 to 2035, and raising it to 2050 brings 2040 back. The hovered year
// was worked out from the old bounds, so it is dropped until the pointer moves again.
void YearRangeSelector::setBounds(int64_t minYear, int64_t maxYear) {
  if (minYear == options_.minYear && maxYear == options_.maxYear) return;
  options_.minYear = minYear;
  options_.maxYear = maxYear;
  hoverYear_.reset();
  lastPointer_.reset();
  refresh();
}

void YearRangeSelector::refresh() {
  const YearRange range = effectiveRange();
  // Bounds go in before the values, which are clamped to the new bounds and may lie outside the
  // old ones.
  for (BoundedIntegerDropdownField* dropdown : {start_, end_}) dropdown->setBounds(options_.minYear, options_.maxYear);
  start_->setValue(range.start);
  end_->setValue(range.end);
  // A slider needs two different years: 2040 to 2041 gives 1 and shows it, 2040 to 2040 gives 0
  // and shows the blank.
  const bool hasSlider = options_.maxYear - options_.minYear >= 1;
  slider_->setVisible(hasSlider);
  noSlider_->setVisible(!hasSlider);
  slider_->setBounds(options_.minYear, options_.maxYear);
  slider_->setValues(range.start, range.end);
  const QString value = QStringLiteral("Start ") + options_.yearLabel(range.start) + QStringLiteral(", end ") +
                        options_.yearLabel(range.end);
  setAccessibleDescription(value);
  slider_->setAccessibleDescription(value);
  placeBubbles();
}

// The live change goes out before the commit. A host may call setRange from the first callback;
// the second still sends the same years, as `range` was worked out beforehand.
void YearRangeSelector::report(const YearRange& range) {
  if (options_.onChanged) options_.onChanged(range.start, range.end);
  if (options_.onChangeEnd) options_.onChangeEnd(range.start, range.end);
}

// An end before the new start is pulled along: from 2035 to 2040, choosing 2045 reports 2045 to
// 2045, while 2032 reports 2032 to 2040.
void YearRangeSelector::chooseStart(int64_t year) {
  report({year, std::max(effectiveRange().end, year)});
}

void YearRangeSelector::chooseEnd(int64_t year) {
  report({std::min(effectiveRange().start, year), year});
}

void YearRangeSelector::dragStarted() {
  dragging_ = true;
  // Starting from the shown range means that moves within the thumb's first year report nothing.
  dragReported_ = effectiveRange();
  clearHoverYear();
  // Needed as well, because clearHoverYear places nothing when no year was hovered.
  placeBubbles();
}

void YearRangeSelector::sliderChanged(double low, double high) {
  const YearRange range = yearRangeFromValues(low, high, options_.minYear, options_.maxYear);
  // With 2035 reported last, a thumb at 2035.3 rounds to 2035 and stops here, while 2035.6 goes on
  // as 2036. An empty dragReported_ equals no range, so without a drag start to seed it the first
  // change is reported.
  if (range == dragReported_) return;
  // Stored before the callback, which may come back in through setRange.
  dragReported_ = range;
  if (options_.onChanged) options_.onChanged(range.start, range.end);
}

void YearRangeSelector::dragEnded(double low, double high) {
  const YearRange range = yearRangeFromValues(low, high, options_.minYear, options_.maxYear);
  dragging_ = false;
  dragReported_.reset();
  // The pointer was still tracked during the drag, so the tooltip returns at once under it,
  // without waiting for another move.
  hoverYear_ = yearAtPosition(lastPointer_, slider_->trackRect(), RangeSlider::roundedEnds, options_.minYear,
                              options_.maxYear, isRightToLeft());
  placeBubbles();
  // Sent even when the drag ended on the years it began with, and last, once the drag state is
  // cleared, since the host may call back in.
  if (options_.onChangeEnd) options_.onChangeEnd(range.start, range.end);
}

void YearRangeSelector::updateHover(std::optional<QPointF> position) {
  lastPointer_ = position;
  // During a drag no year is hovered; the call only lets the value bubble follow its thumb.
  if (dragging_) {
    placeBubbles();
    return;
  }
  const auto year = yearAtPosition(position, slider_->trackRect(), RangeSlider::roundedEnds, options_.minYear,
                                   options_.maxYear, isRightToLeft());
  if (year == hoverYear_) return;
  hoverYear_ = year;
  placeBubbles();
}

// Forgets the pointer as well as the year, so dragEnded finds no year until the pointer moves
// again. dragStarted uses clearHoverYear instead to keep the pointer.
void YearRangeSelector::clearHover() {
  lastPointer_.reset();
  clearHoverYear();
}

void YearRangeSelector::clearHoverYear() {
  if (!hoverYear_) return;
  hoverYear_.reset();
  placeBubbles();
}

void YearRangeSelector::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBubbles();
}

void YearRangeSelector::placeBubbles() {
  // Anchors and thumb centres are in the slider's coordinates; adding its position turns them into
  // the selector's, the bubbles' parent.
  const QPoint origin = slider_->pos();
  const bool shown = slider_->isVisibleTo(this);
  if (shown && hoverYear_) {
    // The text is set before the bubble's width and height are read for centring and lifting it.
    hoverBubble_->setShownText(options_.yearLabel(*hoverYear_));
    const QPointF anchor = yearTooltipAnchor(*hoverYear_, slider_->trackRect(), RangeSlider::roundedEnds,
                                             options_.minYear, options_.maxYear, isRightToLeft());
    const double left = yearTooltipLeft(anchor.x(), hoverBubble_->width(), slider_->width());
    hoverBubble_->move(origin + QPoint(qRound(left), qRound(anchor.y()) - hoverBubble_->height()));
    hoverBubble_->show();
    hoverBubble_->raise();
  } else {
    hoverBubble_->hide();
  }
  const auto dragged = slider_->draggedThumb();
  if (shown && dragging_ && dragged) {
    const YearRange range = effectiveRange();
    // Shows the host's year, not the thumb's raw value, so a host that does not hand changes back
    // keeps the old text.
    valueBubble_->setShownText(options_.yearLabel(*dragged == RangeSlider::Thumb::low ? range.start : range.end));
    const QPointF thumb = slider_->thumbCentre(*dragged);
    const double left = yearTooltipLeft(thumb.x(), valueBubble_->width(), slider_->width());
    // Leaves the same gap of 8 over the track as the hover bubble: a track top of 20 and a bubble
    // 24 high give -12, above the slider's own top edge.
    const int top = slider_->trackRect() ? qRound(slider_->trackRect()->top()) - 8 - valueBubble_->height() : 0;
    valueBubble_->move(origin + QPoint(qRound(left), top));
    valueBubble_->show();
    valueBubble_->raise();
  } else {
    valueBubble_->hide();
  }
}

}  // namespace kestrova::ui
