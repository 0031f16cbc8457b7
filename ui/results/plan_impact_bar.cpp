/*
 * Shows what a plan's draft changes against the saved plan, and carries out the actions that
 * discard or save that draft. State comes in one way: watchers on the review, the two comparisons
 * and the money display mode ask for a refresh, which rereads all four, folds them into one
 * PlanImpactBarInput and renders it into a fixed set of chips. Rendering, resizing and a new
 * height limit all end in the same step, which sizes the chip area. The buttons go the other way,
 * to the plan's review notifier, and the outcome returns through the watchers. Saving runs in
 * coroutines that may outlive the widget, so they check a guarded pointer after each wait before
 * touching it.
 */
#include "ui/results/plan_impact_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "app/plan/plan_edit_conflict.h"
#include "app/services/app_error_log.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/plan_impact_providers.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/save_as_new_plan_dialog.h"
#include "ui/dialogs/save_feedback.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {

namespace {

constexpr int chipMinimumWidth = 148;
// Wide enough for the longest label, "Median simulation net worth", in bold.
constexpr int chipMaximumWidth = 264;
constexpr int conflictMilliseconds = 4000;

using Status = app::PlanImpactMetricStatus;

QString planChangesSaved() {
  return QStringLiteral("Plan changes saved.");
}
QString sessionOnly() {
  return QString::fromUtf8(Texts::sessionOnlySave);
}
QString conflict() {
  return QString::fromUtf8(Texts::planEditConflict);
}
QString savePlanChangesAction() {
  return QStringLiteral("save plan changes");
}
QString saveNewPlanAction() {
  return QStringLiteral("save a new plan");
}
QString savedAs(const QString& name) {
  return QStringLiteral("Saved as \"") + name + QStringLiteral("\".");
}

// The names are values of the "tone" style property, which the style sheet matches, so a renamed
// tone must change there too.
const char* toneName(ImpactTone tone) {
  switch (tone) {
    case ImpactTone::positive: return "impactGain";
    // The theme's error colour, which keeps its contrast on the chip in both themes.
    case ImpactTone::negative: return "error";
    case ImpactTone::muted: return "neutral";
  }
  return "neutral";
}

QLabel* mutedLabel(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setProperty("textRole", "muted");
  return label;
}

QPushButton* actionButton(const QString& text, const char* key, const char* variant) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromUtf8(key));
  button->setAccessibleName(text);
  if (variant) button->setProperty("variant", variant);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The unexpected failure of an action, logged and told in the widget's window.
void tellUnexpected(const QPointer<QWidget>& host, const QString& action, const std::exception_ptr& error) {
  // Logging comes first and needs no widget, so a failure is recorded even when the host was
  // destroyed while the action ran. Only the snack bar depends on the host.
  app::reportUnexpectedError(action.toStdString(), error);
  if (host) showSnackBar(host, Texts::unexpectedErrorMessage(action));
}

}  // namespace

// Builds the empty chip once. All text, icons and visibility come from render(), which can run any
// number of times on the same widgets.
ImpactChip::ImpactChip(QWidget* parent) : QFrame(parent) {
  setProperty("surface", "notice");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::sm, Spacing::sm, Spacing::sm, Spacing::sm);
  column->setSpacing(Spacing::xs);

  auto* title = new QHBoxLayout;
  title->setSpacing(Spacing::xs);
  label_ = new ElidedLabel;
  label_->setProperty("weight", "semibold");
  title->addWidget(label_, 1);
  statusIcon_ = new IconGlyph(IconName::info, 16);
  title->addWidget(statusIcon_);
  column->addLayout(title);

  auto* change = new QHBoxLayout;
  change->setSpacing(Spacing::xs);
  progress_ = new QProgressBar;
  // An empty range from 0 to 0 puts a QProgressBar in its busy state, since a comparison reports
  // no percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(48, 4);
  change->addWidget(progress_);
  changeIcon_ = new IconGlyph(IconName::error, 16);
  change->addWidget(changeIcon_);
  change_ = plainLabel();
  change_->setProperty("weight", "bold");
  change->addWidget(change_, 1);
  column->addLayout(change);

  base_ = mutedLabel({});
  updated_ = mutedLabel({});
  column->addWidget(base_);
  column->addWidget(updated_);
}

void ImpactChip::render(const ImpactChipView& view) {
  setObjectName(QStringLiteral("impact-chip-") + view.label);
  label_->setFullText(view.label);
  base_->setText(QStringLiteral("Base ") + view.baseText);
  updated_->setText(QStringLiteral("Updated ") + view.updatedText);
  // A failed or unavailable row has no change text of its own, so its status word stands in. A
  // loading row leaves this empty, and the line is hidden below in favour of the progress bar.
  const QString change = view.status == Status::failed        ? QStringLiteral("Failed")
                         : view.status == Status::unavailable ? QStringLiteral("Unavailable")
                                                              : view.changeText;
  change_->setText(change);
  // As wide as its widest line needs (the label beside its icon, the change after its icon),
  // within the chip's bounds.
  // Measured in the fonts the style sheet gives them.
  for (QWidget* line : std::initializer_list<QWidget*>{label_, change_, base_, updated_}) line->ensurePolished();
  // The weights are set on copies of the fonts, so that the measurement uses the bold and semibold
  // widths whatever weight the labels report.
  QFont semibold = label_->font();
  semibold.setWeight(QFont::DemiBold);
  QFont bold = change_->font();
  bold.setWeight(QFont::Bold);
  const QFontMetrics regular(base_->font());
  const int iconRoom = 16 + Spacing::xs;
  const int widest = std::max({QFontMetrics(semibold).horizontalAdvance(view.label) + iconRoom,
                               QFontMetrics(bold).horizontalAdvance(change) + iconRoom,
                               regular.horizontalAdvance(base_->text()), regular.horizontalAdvance(updated_->text())});
  // The widest line gets the padding of both sides and 2 pixels more, then the bounds apply. A sum
  // of 120 gives a chip of 148, 200 stays 200, and 300 is held at 264.
  setFixedWidth(std::clamp(widest + 2 * Spacing::sm + 2, chipMinimumWidth, chipMaximumWidth));
  const bool failed = view.status == Status::failed;
  const bool unavailable = view.status == Status::unavailable;
  // Both icons follow the same rule: error glyph and tone for a failed row, info glyph and neutral
  // tone for an unavailable one, hidden otherwise. They are set on every call because a chip
  // widget is reused for whichever row lands in its position.
  statusIcon_->setVisible(failed || unavailable);
  statusIcon_->setIconName(failed ? IconName::error : IconName::info);
  setStyleProperty(*statusIcon_, "tone", failed ? "error" : "neutral");
  statusIcon_->setToolTip(view.message);
  progress_->setVisible(view.status == Status::loading);
  changeIcon_->setVisible(failed || unavailable);
  changeIcon_->setIconName(failed ? IconName::error : IconName::info);
  setStyleProperty(*changeIcon_, "tone", failed ? "error" : "neutral");
  change_->setVisible(view.status != Status::loading);
  setStyleProperty(*change_, "tone", toneName(view.tone));
  setToolTip(view.message);
  setAccessibleName(view.label);
  setAccessibleDescription(change + QStringLiteral(", ") + base_->text() + QStringLiteral(", ") + updated_->text());
}

// Builds the widgets, then the watchers, then renders once directly. The container is held by
// reference and must outlive the bar. The chip widgets are created here for good, and render()
// only shows, hides and refills them.
PlanImpactBar::PlanImpactBar(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent)
    : QFrame(parent), container_(container), planId_(std::move(planId)) {
  setObjectName(QStringLiteral("plan-impact-bar"));
  setProperty("surface", "impact");
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::lg, Spacing::sm, Spacing::lg, Spacing::sm);
  column->setSpacing(Spacing::sm);

  header_ = new QHBoxLayout;
  header_->setSpacing(Spacing::sm);
  title_ = new QWidget;
  auto* title = new QHBoxLayout(title_);
  title->setContentsMargins(0, 0, 0, 0);
  title->setSpacing(Spacing::sm);
  title->addWidget(new IconGlyph(IconName::compare, 20));
  titleText_ = new QBoxLayout(QBoxLayout::LeftToRight);
  titleText_->setSpacing(Spacing::sm);
  heading_ = plainLabel(QStringLiteral("Draft change impact"));
  heading_->setProperty("weight", "bold");
  titleText_->addWidget(heading_);
  subtitle_ = mutedLabel(QStringLiteral("Compared with saved plan"));
  titleText_->addWidget(subtitle_);
  title->addLayout(titleText_);
  header_->addWidget(title_);
  note_ = mutedLabel({});
  note_->setObjectName(QStringLiteral("plan-impact-note"));
  note_->setWordWrap(true);
  header_->addWidget(note_, 1);
  // The note is hidden while chips show, and this stretch then takes the free width that keeps the
  // actions at the right edge.
  header_->addStretch();
  actions_ = new QWidget;
  auto* actions = new QHBoxLayout(actions_);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(Spacing::sm);
  discard_ = actionButton(QStringLiteral("Discard"), "discard-plan-changes-button", "text");
  save_ = actionButton(QStringLiteral("Save"), "save-plan-changes-button", "filled");
  saveAsNew_ = actionButton(QStringLiteral("Save as new plan"), "save-as-new-plan-button", nullptr);
  for (QPushButton* button : {discard_, save_, saveAsNew_}) actions->addWidget(button);
  header_->addWidget(actions_);
  column->addLayout(header_);
  // Stays empty until placeActions() moves the actions into it. Its leading stretch keeps them at
  // the right there as well.
  actionsBelow_ = new QHBoxLayout;
  actionsBelow_->setContentsMargins(0, 0, 0, 0);
  actionsBelow_->addStretch();
  column->addLayout(actionsBelow_);

  chipArea_ = new QWidget;
  auto* flow = new FlowLayout(Spacing::sm, Spacing::sm, chipArea_);
  flow->setContentsMargins(0, 0, 0, 0);
  for (auto& chip : chips_) {
    chip = new ImpactChip;
    flow->addWidget(chip);
  }
  chipScroll_ = new QScrollArea;
  chipScroll_->setObjectName(QStringLiteral("plan-impact-chips"));
  chipScroll_->setProperty("transparent", true);
  chipScroll_->setFrameShape(QFrame::NoFrame);
  chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll_->setWidgetResizable(true);
  chipScroll_->setWidget(chipArea_);
  column->addWidget(chipScroll_);

  connect(discard_, &QPushButton::clicked, this, [this] { discard(); });
  // The failure handler holds a QPointer and not the bar itself, because the save can end after
  // the bar is destroyed. Discard needs no such handler: it runs synchronously and catches its own
  // exceptions.
  connect(save_, &QPushButton::clicked, this, [this] {
    startReportingFailure(save(), [self = QPointer<QWidget>(this)](const std::exception_ptr& error) {
      tellUnexpected(self, savePlanChangesAction(), error);
    });
  });
  connect(saveAsNew_, &QPushButton::clicked, this, [this] {
    startReportingFailure(saveAsNewPlan(), [self = QPointer<QWidget>(this)](const std::exception_ptr& error) {
      tellUnexpected(self, saveNewPlanAction(), error);
    });
  });

  // Ties one provider to scheduleRefresh(). The selector picks the part of the provider's value
  // that matters here, and the watcher is kept in watchers_ for the life of the bar.
  const auto watch = [this](const auto& provider, auto select) {
    auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, provider, std::move(select), this);
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &PlanImpactBar::scheduleRefresh);
    watchers_.push_back(std::move(watcher));
  };
  const auto rows = [](const app::reactive::AsyncValue<app::PlanImpactDeltas>& value) {
    // value() is read only behind hasValue(). An empty list stands in otherwise, and the two flags
    // tell a loading or failed comparison from one that really has no rows.
    return std::tuple(value.isLoading(), value.hasError(), value.hasValue() ? value.value() : app::PlanImpactDeltas{});
  };
  auto review = std::make_unique<app::reactive::StateWatcher>(
      container_, app::planReviewProvider(planId_),
      [](const app::reactive::AsyncValue<app::PlanReviewState>& value) {
        // The selection is the bar's own input with the comparisons fixed at loading and the mode
        // fixed at today's money, so it can vary only with the review. Those fixed arguments never
        // reach the screen, because refresh() reads the real ones.
        return planImpactBarInput(value, app::reactive::AsyncValue<app::PlanImpactDeltas>::loading(),
                                  app::reactive::AsyncValue<app::PlanImpactDeltas>::loading(),
                                  app::MoneyDisplayMode::todayMoney);
      },
      this);
  connect(review.get(), &app::reactive::StateWatcher::changed, this, &PlanImpactBar::scheduleRefresh);
  watchers_.push_back(std::move(review));
  watch(app::planProjectionImpactProvider(planId_), rows);
  watch(app::planSimulationImpactProvider(planId_), rows);
  watch(app::moneyDisplayModeProvider, [](app::MoneyDisplayMode mode) { return mode; });
  // Called directly and not scheduled, so the bar already has its content and its right visibility
  // when the constructor returns.
  refresh();
}

// In a narrow window the subtitle goes under the title, and in a narrower one the actions take a
// line of their own, so that nothing is cut and the band grows no taller than it must.
void PlanImpactBar::placeActions() {
  // Two thresholds are tested against the inner width. Stacking asks whether heading and subtitle
  // fit side by side with the actions. Moving the actions asks whether even the stacked title fits
  // beside them, so only the wider of the two texts counts. With an icon part of 28, a heading of
  // 150, a subtitle of 180 and actions of 300, the second threshold is 28 + 180 + 300 = 508: a
  // room of 500 moves the actions below, and 520 keeps them in the header.
  const QMargins margins = layout()->contentsMargins();
  const int room = contentsRect().width() - margins.left() - margins.right();
  const int icon = 20 + Spacing::sm;
  const int heading = heading_->sizeHint().width();
  const int subtitle = subtitle_->sizeHint().width();
  const int actions = header_->spacing() + actions_->sizeHint().width();
  const bool stacked = room < icon + heading + titleText_->spacing() + subtitle + actions;
  titleText_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  titleText_->setSpacing(stacked ? 0 : Spacing::sm);
  const bool below = room < icon + std::max(heading, subtitle) + actions;
  // The widgets move only when the answer changes, so an ordinary resize leaves both layouts
  // alone.
  if (below == actionsBelow()) return;
  if (below) {
    // The actions sit in one layout at a time. They leave the old one before they join the new
    // one, since actionsBelow() reads its answer from that membership.
    header_->removeWidget(actions_);
    actionsBelow_->addWidget(actions_);
  } else {
    actionsBelow_->removeWidget(actions_);
    header_->addWidget(actions_);
  }
}

bool PlanImpactBar::actionsBelow() const {
  // The layout itself is the state, so there is no separate flag that could disagree with it.
  return actionsBelow_->indexOf(actions_) >= 0;
}

void PlanImpactBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The actions are placed first because a second line changes the height of the header, which
  // fitChips() subtracts from the limit.
  placeActions();
  fitChips();
}

void PlanImpactBar::setHeightLimit(int limit) {
  if (limit == heightLimit_) return;
  heightLimit_ = limit;
  fitChips();
}

// The chips take the height their rows need, unless that would make the band taller than its
// limit: then they scroll in what is left, and never in less than one row.
void PlanImpactBar::fitChips() {
  // Setting heights below can resize the bar and so come back here through resizeEvent(); the flag
  // cuts that recursion off. A hidden chip area needs no size, and render() calls this again once
  // it is shown.
  if (fittingChips_ || chipScroll_->isHidden()) return;
  fittingChips_ = true;
  const int width = chipScroll_->width();
  int natural = chipArea_->heightForWidth(width);
  int height = natural;
  // Suppose the limit is 300, the rest of the band takes 120, the chips want 240 and one row is
  // 70. 120 + 240 exceeds 300, so the view gets max(70, 180) = 180 and scrolls. With a limit of
  // 150 only 30 would remain, so the one-row floor of 70 wins and the band ends up taller than its
  // limit.
  if (heightLimit_ > 0) {
    int row = 0;
    for (const ImpactChip* chip : chips_) {
      if (!chip->isHidden()) row = std::max(row, chip->sizeHint().height());
    }
    // The layout's total includes the height fixed for the scroll area in the previous pass, which
    // is also its minimum height. Taking that out leaves the header, the spacing and the margins.
    const int rest = layout()->totalSizeHint().height() - chipScroll_->minimumHeight();
    if (rest + natural > heightLimit_) height = std::max(row, heightLimit_ - rest);
  }
  // Scrolling, the rows are as narrow as the view beside the scroll bar.
  if (height < natural)
    natural = chipArea_->heightForWidth(width - chipScroll_->verticalScrollBar()->sizeHint().width());
  // The scroll area sizes its content when it lays itself out, which a chip growing does not ask for.
  chipArea_->setMinimumHeight(natural);
  // The content's minimum height and the view's fixed height differ exactly when the chips must
  // scroll.
  chipScroll_->setFixedHeight(height);
  fittingChips_ = false;
}

QSize PlanImpactBar::minimumSizeHint() const {
  // Narrower than the title and the actions side by side: the actions move below.
  const QMargins margins = layout()->contentsMargins();
  // The title and the actions count separately, not summed, because placeActions() can put them on
  // two lines. Visible chips ask for one chip at its greatest width, so that a single column still
  // fits.
  const int widest = std::max({title_->minimumSizeHint().width(), actions_->minimumSizeHint().width(),
                               !chipScroll_->isHidden() ? chipMaximumWidth : 0});
  return QSize(widest + margins.left() + margins.right(), QFrame::minimumSizeHint().height());
}

// Every watcher ends here. The refresh goes through nextRefresh_ and does not run inside the
// signal that reported the change.
void PlanImpactBar::scheduleRefresh() {
  nextRefresh_.request();
}

void PlanImpactBar::refresh() {
  // All four sources are read afresh, whichever watcher fired, so the input describes one moment.
  const auto projection = container_.read(app::planProjectionImpactProvider(planId_));
  const auto simulation = container_.read(app::planSimulationImpactProvider(planId_));
  const PlanImpactBarInput input = planImpactBarInput(container_.read(app::planReviewProvider(planId_)), projection,
                                                      simulation, container_.read(app::moneyDisplayModeProvider));
  // Only a comparison the chips show is told: a plan that is gone fails its comparisons too.
  if (input.calculationChanges) reportFailures(projection, simulation);
  render(input);
}

void PlanImpactBar::reportFailures(const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                                   const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation) {
  const auto report = [](const app::reactive::AsyncValue<app::PlanImpactDeltas>& value, bool& reported,
                         const char* context) {
    // The flag remembers whether the last look saw an error. Error, error, loading, error
    // therefore logs twice: the second error is silent, loading clears the flag, and the last one
    // counts as new. The two comparisons have flags of their own, so one failing does not silence
    // the other.
    if (value.hasError() && !reported) app::reportUnexpectedError(context, value.error());
    reported = value.hasError();
  };
  report(projection, projectionFailureReported_, "calculate projection impact");
  report(simulation, simulationFailureReported_, "calculate simulation impact");
}

void PlanImpactBar::render(const PlanImpactBarInput& input) {
  // An equal input changes nothing on screen, so it is skipped. The rendered_ flag is needed for
  // the first call: a clean plan gives a default input, which equals the initial input_, and
  // without the flag the bar would never be hidden.
  if (rendered_ && input == input_) return;
  rendered_ = true;
  input_ = input;
  setVisible(input.shown);
  note_->setText(input.note);
  note_->setVisible(!input.calculationChanges);
  chipScroll_->setVisible(input.calculationChanges);
  // The chip widgets are fixed in number. Those past the end of the list are hidden, and views
  // past the last widget are not shown.
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    chips_[i]->setVisible(i < input.chips.size());
    if (i < input.chips.size()) chips_[i]->render(input.chips[i]);
  }
  // Runs after the chips are filled, because their new widths and visibility decide how many rows
  // they wrap into.
  fitChips();
  // All three actions are locked while a save runs, so a second save or a discard cannot be
  // started from here in the meantime.
  for (QPushButton* button : {discard_, save_, saveAsNew_}) button->setEnabled(!input.saving);
  save_->setText(input.saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
}

void PlanImpactBar::discard() {
  try {
    container_.notifier(app::planReviewProvider(planId_))->discard();
  } catch (...) {
    tellUnexpected(this, QStringLiteral("discard plan changes"), std::current_exception());
  }
}

QCoro::Task<> PlanImpactBar::save() {
  // Taken before the first wait, because the bar may be destroyed during it. The shared pointer
  // below likewise keeps the notifier alive until the save has ended.
  const QPointer<PlanImpactBar> self(this);
  const std::shared_ptr<app::PlanReviewNotifier> review = container_.notifier(app::planReviewProvider(planId_));
  try {
    QCoro::Task<app::PersistenceOutcome> saving = review->save();
    const app::PersistenceOutcome outcome = co_await std::move(saving);
    // An outcome other than persisted is still a success, but the user is told that the changes
    // hold for this session only.
    if (self)
      showSaveFeedback(self.data(), outcome == app::PersistenceOutcome::persisted ? planChangesSaved() : sessionOnly());
  } catch (const app::PlanEditConflict&) {
    // A conflict is an expected result with its own message. Any other exception leaves the
    // coroutine and reaches the handler given in the constructor, which logs it.
    if (self) showSnackBar(self, conflict(), conflictMilliseconds);
  }
}

QCoro::Task<> PlanImpactBar::saveAsNewPlan() {
  const QPointer<PlanImpactBar> self(this);
  // Copied out of the member because it is used after the waits, when this may no longer exist.
  // The container must outlive the coroutine.
  app::reactive::ProviderContainer& container = container_;
  const auto state = container.read(app::planReviewProvider(planId_));
  // The draft's name comes from the loaded state, so without one the action ends quietly before
  // asking anything.
  if (state.isLoading() || state.hasError()) co_return;
  const std::shared_ptr<app::PlanReviewNotifier> review = container.notifier(app::planReviewProvider(planId_));
  const QString draftName = QString::fromStdString(state.value().draftPlan->name);
  QCoro::Task<std::optional<QString>> asking = askSaveDraftAsNewPlanName(this, container, draftName);
  const std::optional<QString> name = co_await std::move(asking);
  // Nothing is saved when the user gave no name, when the bar was destroyed, or when render() hid
  // it while the dialog was open, which means that the draft is no longer there to save.
  if (!name || !self || self->isHidden()) co_return;
  QCoro::Task<engine::FinancialPlanPtr> saving = review->saveDraftAsNewPlan(name->toStdString());
  const engine::FinancialPlanPtr plan = co_await std::move(saving);
  // From here the new plan exists, so the remaining steps do not depend on the bar. Only the
  // message needs it; opening the plan goes through the container and happens even when the bar is
  // gone.
  const QString message = saveFeedback(container, savedAs(QString::fromStdString(plan->name)));
  if (self) showSaveFeedback(self.data(), message);
  QCoro::Task<bool> opening = container.notifier(app::navigatorProvider)->openPlan(plan->id);
  co_await std::move(opening);
}

}  // namespace kestrova::ui
