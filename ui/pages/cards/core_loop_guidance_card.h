#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/controls/clickable_area.h"
#include "ui/controls/core_loop_guidance_item.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class AppCard;
class FlowLayout;
class IconGlyph;

// A step of the checklist as a small tick: an icon by its status and its title; pressing it runs
// the step's action.
class CoreLoopStepTick : public ClickableArea {
  Q_OBJECT

 public:
  explicit CoreLoopStepTick(QWidget* parent = nullptr);
  void setItem(const CoreLoopGuidanceItem& item);

 private:
  IconGlyph* glyph_;
  QLabel* title_;
  std::function<void()> action_;
};

// The planner checklist: every step as a tick and the first unfinished one as "Next step" with
// its action; one compact line once every step is done. The host decides the steps; the card
// keeps its widgets and updates them in place.
class CoreLoopGuidanceCard : public QWidget {
  Q_OBJECT

 public:
  explicit CoreLoopGuidanceCard(QWidget* parent = nullptr);

  void setItems(const std::vector<CoreLoopGuidanceItem>& items);

  // The next step's index in the items; none when every step is done.
  std::optional<size_t> nextStep() const { return next_; }
  // The titles of the ticks shown, in order.
  std::vector<QString> tickTitles() const;
  QLabel* nextTitle() const { return nextTitle_; }
  IconGlyph* nextIcon() const { return nextIcon_; }
  QPushButton* nextAction() const { return nextAction_; }
  bool collapsed() const;

 private:
  QWidget* buildBody();
  void showCard(bool allDone);

  QVBoxLayout* layout_;
  QPointer<AppCard> card_;
  QWidget* ticksRow_ = nullptr;
  FlowLayout* ticks_ = nullptr;
  std::vector<CoreLoopStepTick*> tickWidgets_;
  IconGlyph* nextIcon_ = nullptr;
  QLabel* nextTitle_ = nullptr;
  QLabel* nextDetail_ = nullptr;
  QPushButton* nextAction_ = nullptr;
  std::function<void()> nextCallback_;
  std::optional<size_t> next_;
  std::optional<bool> shownAllDone_;
};

// The first step, in list order, that is not done.
std::optional<size_t> nextStepIndex(const std::vector<CoreLoopGuidanceItem>& items);

}  // namespace kestrova::ui
