/*
 * Turns a list of steps into a checklist card: the first unfinished step is set out large with its
 * action button, and the others become small ticks. Each update finds the next step, makes sure
 * the right kind of card is up, and then fills in the widgets of that card. The full card and the
 * compact one replace each other only when the list changes between unfinished and all done;
 * otherwise the widgets are reused. The pointers to the inner widgets are therefore valid only
 * while the full card is up, and null before the first update and while everything is done.
 */
#include "ui/pages/cards/core_loop_guidance_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

const QString checklistTitle = QStringLiteral("Planner checklist");

// Qt does not re-evaluate style sheet rules that select on a dynamic property when the property
// changes, so the widget is unpolished and polished again to pick up the new role.
void restyle(QWidget* widget, const char* role) {
  widget->setProperty("textRole", role);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// "Set Goals" gives "planner-checklist-step-set-goals". Titles that differ only in case share a
// name, so a lookup by name relies on distinct titles.
QString keyOf(const QString& title) {
  return QStringLiteral("planner-checklist-step-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

}  // namespace

std::optional<size_t> nextStepIndex(const std::vector<CoreLoopGuidanceItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].status != CoreLoopGuidanceStatus::done) return i;
  }
  return std::nullopt;
}

CoreLoopStepTick::CoreLoopStepTick(QWidget* parent) : ClickableArea(parent, 6) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::xs, 2, Spacing::xs, 2);
  row->setSpacing(Spacing::xs + 2);
  glyph_ = new IconGlyph(IconName::circleOutline, 16, this);
  row->addWidget(glyph_);
  title_ = plainLabel(this);
  title_->setProperty("textRole", "small");
  row->addWidget(title_);
  // The labels cover most of the tick; letting mouse events through sends a press on the icon or
  // the text to the clickable area itself.
  for (QLabel* label : {static_cast<QLabel*>(glyph_), title_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The action is looked up when the click comes, so a reused tick runs its current step's action
  // without being reconnected.
  connect(this, &CoreLoopStepTick::clicked, this, [this] {
    if (action_) action_();
  });
}

// Ticks are reused for different steps, so each status sets both icon and colour role and nothing
// of the previous step stays behind. The accessible name is also what tickTitles reads back.
void CoreLoopStepTick::setItem(const CoreLoopGuidanceItem& item) {
  setObjectName(keyOf(item.title));
  setAccessibleName(item.title);
  title_->setText(item.title);
  action_ = item.action;
  switch (item.status) {
    case CoreLoopGuidanceStatus::done:
      glyph_->setIconName(IconName::checkCircleFilled);
      restyle(glyph_, "primary");
      break;
    case CoreLoopGuidanceStatus::attention:
      glyph_->setIconName(IconName::error);
      restyle(glyph_, "error");
      break;
    case CoreLoopGuidanceStatus::todo:
      glyph_->setIconName(IconName::circleOutline);
      restyle(glyph_, "muted");
      break;
  }
}

CoreLoopGuidanceCard::CoreLoopGuidanceCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("planner-checklist"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
}

QWidget* CoreLoopGuidanceCard::buildBody() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  ticksRow_ = new QWidget(body);
  ticks_ = new FlowLayout(20, Spacing::sm, ticksRow_);
  ticks_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(ticksRow_);
  // The new row has no ticks yet, and setItems decides how many to create from the size of this
  // list, so the two must start out empty together.
  tickWidgets_.clear();

  auto* next = new QWidget(body);
  auto* row = new QHBoxLayout(next);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Spacing::lg);
  nextIcon_ = new IconGlyph(IconName::check, 32, next);
  row->addWidget(nextIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* label = plainLabel(QStringLiteral("Next step"), next);
  label->setProperty("textRole", "small");
  QFont spaced = label->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label->setFont(spaced);
  texts->addWidget(label);
  nextTitle_ = plainLabel(next);
  nextTitle_->setObjectName(QStringLiteral("planner-checklist-next-title"));
  nextTitle_->setProperty("weight", "bold");
  texts->addWidget(nextTitle_);
  nextDetail_ = plainLabel(next);
  nextDetail_->setProperty("textRole", "muted");
  nextDetail_->setWordWrap(true);
  texts->addWidget(nextDetail_);
  row->addLayout(texts, 1);
  nextAction_ = new QPushButton(icon(IconName::chevronRight, QPalette::HighlightedText, 18), QString(), next);
  nextAction_->setObjectName(QStringLiteral("planner-checklist-next-action"));
  nextAction_->setProperty("variant", "filled");
  connect(nextAction_, &QPushButton::clicked, this, [this] {
    if (nextCallback_) nextCallback_();
  });
  row->addWidget(nextAction_, 0, Qt::AlignVCenter);
  column->addWidget(next);
  return body;
}

// The remembered state is unset at first, and an empty optional equals neither true nor false, so
// the first call always builds a card.
void CoreLoopGuidanceCard::showCard(bool allDone) {
  if (shownAllDone_ == allDone) return;
  shownAllDone_ = allDone;
  // An update may come from a step's action, while a button inside the old card is still handling
  // its click; deferring the deletion lets that handler return first.
  if (card_) card_->deleteLater();
  if (allDone) {
    // These widgets belong to the card being replaced, so the pointers are dropped with it. The
    // other branch needs no reset, as buildBody assigns each of them anew.
    ticksRow_ = nullptr;
    ticks_ = nullptr;
    tickWidgets_.clear();
    nextIcon_ = nullptr;
    nextTitle_ = nullptr;
    nextDetail_ = nullptr;
    nextAction_ = nullptr;
    card_ = new AppCard(
        {.title = checklistTitle,
         .collapsedSummary = QStringLiteral("All steps complete — revisit any of them as assumptions change")},
        this);
  } else {
    card_ = new AppCard(
        {.title = checklistTitle,
         .subtitle = QStringLiteral("Work through the core loop once, then revisit the steps as assumptions change."),
         .child = buildBody()},
        this);
  }
  layout_->addWidget(card_);
}

void CoreLoopGuidanceCard::setItems(const std::vector<CoreLoopGuidanceItem>& items) {
  next_ = nextStepIndex(items);
  // Must come before anything below: this call creates the tick row and the next-step widgets when
  // they are not there yet.
  showCard(!next_);
  if (!next_) return;
  std::vector<const CoreLoopGuidanceItem*> ticked;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != *next_) ticked.push_back(&items[i]);
  }
  // The list of ticks only grows. Four steps with one next need three ticks; if two steps follow,
  // one tick is filled and the other two are hidden for later use.
  while (tickWidgets_.size() < ticked.size()) {
    auto* tick = new CoreLoopStepTick(ticksRow_);
    ticks_->addWidget(tick);
    tickWidgets_.push_back(tick);
  }
  for (size_t i = 0; i < tickWidgets_.size(); ++i) {
    tickWidgets_[i]->setVisible(i < ticked.size());
    if (i < ticked.size()) tickWidgets_[i]->setItem(*ticked[i]);
  }
  ticksRow_->setVisible(!ticked.empty());

  const CoreLoopGuidanceItem& step = items[*next_];
  nextIcon_->setIconName(step.icon);
  restyle(nextIcon_, step.status == CoreLoopGuidanceStatus::attention ? "error" : "primary");
  nextTitle_->setText(step.title);
  nextDetail_->setText(step.detail);
  nextAction_->setText(step.actionLabel);
  nextAction_->setAccessibleName(step.actionLabel);
  nextAction_->setEnabled(static_cast<bool>(step.action));
  // Copied, so the button does not depend on the caller keeping its list of items.
  nextCallback_ = step.action;
}

std::vector<QString> CoreLoopGuidanceCard::tickTitles() const {
  std::vector<QString> titles;
  // isHidden looks at the widget's own flag, whereas isVisible would also need the ancestors to be
  // on screen, so this works before the card is shown.
  if (!ticksRow_ || ticksRow_->isHidden()) return titles;
  for (CoreLoopStepTick* tick : tickWidgets_) {
    if (!tick->isHidden()) titles.push_back(tick->accessibleName());
  }
  return titles;
}

// False before the first setItems, when there is no card yet.
bool CoreLoopGuidanceCard::collapsed() const {
  return card_ && card_->form() == AppCard::Form::compact;
}

}  // namespace kestrova::ui
