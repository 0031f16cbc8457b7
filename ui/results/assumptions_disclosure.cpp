/*
 * Builds a foldable section whose state lives in a provider shared by the plan's sections, not in
 * the widget. A click on the header or the button asks the notifier to flip this section's id in
 * the plan's set; the watcher then reports the change and render() applies it. expanded_ is only a
 * copy of what was last rendered.
 */
#include "ui/results/assumptions_disclosure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/state/navigation/expansion_providers.h"
#include "ui/controls/clickable_area.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

AssumptionsDisclosure::AssumptionsDisclosure(app::reactive::ProviderContainer& container, std::string planId,
                                             std::string sectionId, const QString& summary, QWidget* action,
                                             QWidget* content, QWidget* parent)
    : QWidget(parent),
      container_(container),
      planId_(std::move(planId)),
      sectionId_(std::move(sectionId)),
      content_(content) {
  const QString section = QString::fromStdString(sectionId_);
  setObjectName(QStringLiteral("assumptions-disclosure-") + section);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);

  auto* top = new QHBoxLayout;
  top->setSpacing(Spacing::sm);
  header_ = new ClickableArea(this);
  header_->setObjectName(QStringLiteral("assumptions-header-") + section);
  header_->setAccessibleName(QStringLiteral("Assumptions used"));
  // The header and the arrow button lead to the same slot, so either one folds and unfolds.
  connect(header_, &ClickableArea::clicked, this, &AssumptionsDisclosure::toggle);
  auto* texts = new QVBoxLayout(header_);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  auto* title = plainLabel(QStringLiteral("Assumptions used"), header_);
  title->setProperty("textRole", "label");
  texts->addWidget(title);
  summary_ = plainLabel(summary, header_);
  summary_->setObjectName(QStringLiteral("assumptions-summary-") + section);
  summary_->setProperty("textRole", "muted");
  summary_->setWordWrap(true);
  texts->addWidget(summary_);
  top->addWidget(header_, 1);
  if (action) top->addWidget(action, 0, Qt::AlignVCenter);
  toggle_ = new QToolButton(this);
  toggle_->setObjectName(QStringLiteral("assumptions-toggle-") + section);
  toggle_->setIconSize(QSize(20, 20));
  connect(toggle_, &QToolButton::clicked, this, &AssumptionsDisclosure::toggle);
  top->addWidget(toggle_, 0, Qt::AlignVCenter);
  column->addLayout(top);
  if (content_) column->addWidget(content_);

  // Comes after the widgets are built, because render() uses them. The direct call below shows the
  // stored state at once, without waiting for a change.
  expansion_ = std::make_unique<app::reactive::StateWatcher>(container_, app::assumptionsExpansionProvider(planId_));
  connect(expansion_.get(), &app::reactive::StateWatcher::changed, this, &AssumptionsDisclosure::render);
  render();
}

void AssumptionsDisclosure::setSummary(const QString& summary) {
  summary_->setText(summary);
}

void AssumptionsDisclosure::toggle() {
  // An exception must not escape from a slot into Qt's event loop, so a failure is reported here
  // and the section stays as it was rendered.
  try {
    // Nothing is shown or hidden here. The widget follows the provider through the watcher, so
    // another view of the same plan and section would follow too.
    container_.notifier(app::assumptionsExpansionProvider(planId_))->toggle(sectionId_);
  } catch (const std::exception&) {
    app::reportUnexpectedError("Toggle assumptions", std::current_exception());
  }
}

void AssumptionsDisclosure::render() {
  // The set holds the unfolded sections, so one that is not in it is folded.
  expanded_ = container_.read(app::assumptionsExpansionProvider(planId_)).contains(sectionId_);
  // Summary and content take turns: exactly one is meant to show, and without content an unfolded
  // section has just its header.
  summary_->setVisible(!expanded_);
  if (content_) content_->setVisible(expanded_);
  toggle_->setIcon(icon(expanded_ ? IconName::chevronUp : IconName::chevronDown, QPalette::PlaceholderText, 20));
  toggle_->setToolTip(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  // The button carries only an icon, so the tooltip's word also serves as its name for screen
  // readers and changes with the state.
  toggle_->setAccessibleName(toggle_->toolTip());
}

}  // namespace kestrova::ui
