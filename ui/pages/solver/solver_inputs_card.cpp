#include "ui/pages/solver/solver_inputs_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/data/global_settings.h"
#include "app/shaping/formatting.h"
#include "ui/controls/clickable_area.h"
#include "ui/pages/solver/solver_conditions_panel.h"
#include "ui/pages/solver/solver_market_assumptions_panel.h"
#include "ui/pages/solver/solver_quick_inputs_form.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

QString solverInputsSummary(const app::SolverDraft& draft, const engine::FinancialPlan* sourcePlan) {
  QString conditions = QStringLiteral("fast projection, steady returns");
  if (draft.requireSuccessRate) {
    conditions =
        QString::number(app::GlobalSettings::successRatePercent(draft.minSuccessRate)) + QStringLiteral("% success");
    if (draft.requireTerminalNetWorth) {
      conditions += QStringLiteral(" · ends above ") + qs(app::formatCurrencyCompact(draft.terminalNetWorth));
    }
  }
  const QString source = sourcePlan ? QStringLiteral("From ") + qs(sourcePlan->name) : QStringLiteral("Quick numbers");
  return source + QStringLiteral(" · ") + conditions;
}

SolverInputsCard::SolverInputsCard(app::reactive::ProviderContainer& container, OpenPlanTab openTab,
                                   LinkRowsToRetirement linkRows, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("solver-inputs-card"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::lg + Spacing::xs, Spacing::lg, Spacing::lg + Spacing::xs, Spacing::lg);
  column->setSpacing(Spacing::lg);
  auto* header = new ClickableArea(this);
  header->setObjectName(QStringLiteral("solver-inputs-header"));
  header->setAccessibleName(QStringLiteral("Your inputs"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(roleLabel(QStringLiteral("Your inputs"), "title", header));
  summary_ = roleLabel(QString(), "muted", header);
  titles->addWidget(summary_);
  headerRow->addLayout(titles, 1);
  toggle_ = new QToolButton(header);
  toggle_->setObjectName(QStringLiteral("solver-inputs-toggle"));
  headerRow->addWidget(toggle_, 0, Qt::AlignTop);
  column->addWidget(header);
  connect(header, &QAbstractButton::clicked, this, &SolverInputsCard::toggle);
  connect(toggle_, &QToolButton::clicked, this, &SolverInputsCard::toggle);

  body_ = new QWidget(this);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(Spacing::lg);
  quick_ = new SolverQuickInputsForm(container, body_);
  planForm_ = new SolverPlanQuestionForm(container, openTab, std::move(linkRows), body_);
  market_ = new SolverMarketAssumptionsPanel(container, std::move(openTab), body_);
  conditions_ = new SolverConditionsPanel(container, body_);
  for (QWidget* part : std::initializer_list<QWidget*>{quick_, planForm_, market_, conditions_}) body->addWidget(part);
  column->addWidget(body_);
}

void SolverInputsCard::toggle() {
  expanded_ = !isExpanded();
  userToggled_ = true;
  refreshExpansion();
}

void SolverInputsCard::refreshExpansion() {
  const bool open = isExpanded();
  setShown(body_, open);
  setShown(summary_, !open);
  toggle_->setToolTip(open ? QStringLiteral("Hide inputs") : QStringLiteral("Show inputs"));
  toggle_->setAccessibleName(toggle_->toolTip());
  toggle_->setIcon(icon(open ? IconName::chevronUp : IconName::chevronDown, palette().color(QPalette::WindowText)));
}

void SolverInputsCard::render(const SolverPageInputs& inputs) {
  const bool withPlan = inputs.sourcePlan != nullptr;
  if (!expanded_) {
    expanded_ = !inputs.session.draft.sourcePlanId;
  } else if (!userToggled_ && shownWithPlan_ && *shownWithPlan_ != withPlan) {
    expanded_ = !withPlan;
  }
  shownWithPlan_ = withPlan;
  refreshExpansion();
  setLabelText(summary_, solverInputsSummary(inputs.session.draft, inputs.sourcePlan.get()));
  setShown(quick_, !withPlan);
  setShown(planForm_, withPlan);
  if (!withPlan) quick_->render(inputs);
  if (withPlan) planForm_->render(inputs);
  market_->render(inputs);
  conditions_->render(inputs);
}

}  // namespace kestrova::ui
