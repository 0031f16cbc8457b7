/*
 * Shows the choice of what an answer is based on and sends each pick to the solver notifier.
 * Nothing is selected locally: a click calls selectSourcePlan(), and the cards and dropdown change
 * when render() is next given the session's state. render() also keeps the plan list that the
 * click handlers read later, between renders. The two cards are in no layout; place() sets their
 * geometry by hand, after each render and at every resize of their host.
 */
#include "ui/pages/solver/solver_source_picker.h"

#include <QVBoxLayout>

#include "app/state/solver/solver_provider.h"
#include "ui/controls/layout_blocks.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// The limit itself counts as wide: at 560 the cards stand side by side, at 559 they are stacked.
constexpr int sideBySideWidth = 560;

}  // namespace

SolverSourcePicker::SolverSourcePicker(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("solver-source-picker"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  auto* cardsHost = new ArrangedBox(body);
  cardsHost->arrange = [this](int) { place(); };
  cardsHost_ = cardsHost;
  planMode_ = new ChoiceTile({.key = QStringLiteral("solver-source-mode-plan"),
                              .icon = IconName::workspace,
                              .title = QStringLiteral("Use one of my plans"),
                              .description = QStringLiteral("No saved plans yet.")},
                             cardsHost_);
  quickMode_ = new ChoiceTile({.key = QStringLiteral("solver-source-mode-quick"),
                               .icon = IconName::tune,
                               .title = QStringLiteral("Just a few quick numbers"),
                               .description = QStringLiteral("An answer now — save it as a plan afterwards.")},
                              cardsHost_);
  column->addWidget(cardsHost_);
  connect(planMode_, &QAbstractButton::clicked, this, [this] {
    // The card names no particular plan, so the first one of the last rendered list is taken; the
    // dropdown is there to pick another.
    if (!plans_.empty()) container_.notifier(app::solverProvider)->selectSourcePlan(plans_.front());
  });
  connect(quickMode_, &QAbstractButton::clicked, this,
          [this] { container_.notifier(app::solverProvider)->selectSourcePlan(nullptr); });
  plan_ = new ChoiceDropdown<std::string>(QStringLiteral("Which plan"),
                                          [this](const std::optional<std::string>& id) { choosePlan(id); });
  planRow_ = labeledField(QStringLiteral("Which plan"), plan_, body);
  column->addWidget(planRow_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inlineSection(QStringLiteral("Based on"), std::nullopt, body, this));
}

void SolverSourcePicker::render(const SolverPageInputs& inputs) {
  plans_ = inputs.plans;
  const app::SolverDraft& draft = inputs.session.draft;
  const bool planMode = draft.sourcePlanId.has_value();
  planMode_->setSelected(planMode);
  quickMode_->setSelected(!planMode);
  planMode_->setDescription(plans_.empty() ? QStringLiteral("No saved plans yet.")
                                           : QStringLiteral("The full model, with every assumption you have set."));
  planMode_->setEnabled(!inputs.running() && !plans_.empty());
  quickMode_->setEnabled(!inputs.running());
  // An id in the draft is not enough: the row also needs the plan itself among the inputs, so it
  // stays hidden when only the id is there.
  const bool showPlan = planMode && inputs.sourcePlan;
  setShown(planRow_, showPlan);
  std::vector<DropdownEntry<std::string>> entries;
  for (const auto& plan : plans_) entries.push_back({plan->id, qs(plan->name)});
  plan_->setEntries(std::move(entries));
  plan_->setValue(draft.sourcePlanId);
  plan_->setObjectName(QStringLiteral("solver-source-") + qs(draft.sourcePlanId.value_or("")));
  plan_->setEnabled(!inputs.running());
  // A new description can change the height a card needs while the host's width stays the same, so
  // no resize would place the cards again.
  place();
}

void SolverSourcePicker::choosePlan(const std::optional<std::string>& planId) {
  // The dropdown gives an id but the notifier takes a plan. No id, or one that is not in the list,
  // matches nothing and leaves the source as it is.
  for (const auto& plan : plans_) {
    if (plan->id == planId) container_.notifier(app::solverProvider)->selectSourcePlan(plan);
  }
}

void SolverSourcePicker::place() {
  const int available = cardsHost_->width();
  if (available <= 0) return;
  const bool sideBySide = available >= sideBySideWidth;
  const int cardWidth = sideBySide ? (available - Spacing::sm) / 2 : available;
  // Both cards get the height of the taller one, measured at the width they are about to have,
  // since their wrapped texts need more lines when narrow.
  const int height = std::max(planMode_->layout()->totalHeightForWidth(cardWidth),
                              quickMode_->layout()->totalHeightForWidth(cardWidth));
  planMode_->setGeometry(0, 0, cardWidth, height);
  quickMode_->setGeometry(sideBySide ? cardWidth + Spacing::sm : 0, sideBySide ? 0 : height + Spacing::sm, cardWidth,
                          height);
  // This resizes the host and so can bring place() back once more; the width is unchanged, so the
  // same height comes out and it settles.
  cardsHost_->setFixedHeight(sideBySide ? height : 2 * height + Spacing::sm);
}

}  // namespace kestrova::ui
