/*
 * Shows either the results panel of one plan or a card whose action opens the settings, depending
 * on whether the global settings hold a complete tax profile. A watcher on those settings calls
 * renderMain, which swaps the main widget only when completeness differs from what is on screen. A
 * change of the application palette forces the swap, and the theme is fetched anew at each build
 * so that the new widget draws with current colours. The row with the button above stays through
 * every swap.
 */
#include "ui/pages/results_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/state/global_settings_provider.h"
#include "app/state/navigation_provider.h"
#include "app/state/plan_checks.h"
#include "ui/controls/snack_bar.h"
#include "ui/pages/tax_profile_required_card.h"
#include "ui/results/ask_find_answers.h"
#include "ui/results/results_panel_binding.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int taxProfileCardMaxWidth = 760;
// The same text goes into the error log and into the message on screen, so the two can be matched.
constexpr const char* solveAction = "open Find Answers";

}  // namespace

ResultsPage::ResultsPage(app::reactive::ProviderContainer& container, std::string planId, ThemeSource theme,
                         QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("results-page"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(Spacing::xl, Spacing::sm, Spacing::xl, 0);
  actions->addStretch(1);
  auto* solve = new QPushButton(QStringLiteral("Answer a question about this plan"), this);
  solve->setObjectName(QStringLiteral("solve-from-plan-button"));
  solve->setProperty("variant", "text");
  connect(solve, &QPushButton::clicked, this, &ResultsPage::solveFromPlan);
  actions->addWidget(solve);
  layout_->addLayout(actions);

  settings_ = std::make_unique<app::reactive::StateWatcher>(container_, app::globalSettingsProvider);
  // A settings change that leaves completeness as it was must not rebuild the panel, so this
  // render is not forced. The first render below is, because there is no main widget yet for
  // shownComplete_ to describe.
  connect(settings_.get(), &app::reactive::StateWatcher::changed, this, [this] { renderMain(false); });
  renderMain(true);
}

bool ResultsPage::taxProfileComplete() const {
  // Settings that are loading or failed count as an incomplete profile.
  const auto settings = container_.read(app::globalSettingsProvider);
  if (settings.isLoading() || settings.hasError() || !settings.hasValue()) return false;
  return app::hasCompleteTaxProfile(settings.value().userContext.get());
}

void ResultsPage::renderMain(bool force) {
  const bool complete = taxProfileComplete();
  if (!force && shownComplete_ == complete) return;
  shownComplete_ = complete;
  if (main_) {
    layout_->removeWidget(main_);
    main_->hide();
    // Detaching takes the old widget out of the page's children at once, while its deletion waits
    // for the event loop. A handler of that widget that is still running can therefore finish.
    main_->setParent(nullptr);
    main_->deleteLater();
  }
  const AppTheme theme = theme_();
  main_ = complete ? buildPanel(theme) : buildTaxProfileCard(theme);
  layout_->addWidget(main_, 1);
}

QWidget* ResultsPage::buildPanel(const AppTheme& theme) {
  panel_ = new ResultsPanel(theme, [](const std::string& context, const std::exception_ptr& error) {
    app::reportUnexpectedError(context, error);
  });
  panel_->setObjectName(QStringLiteral("results-panel"));
  new ResultsPanelBinding(container_, planId_, panel_);
  return panel_;
}

QWidget* ResultsPage::buildTaxProfileCard(const AppTheme& theme) {
  auto* card = new TaxProfileRequiredCard(
      theme, [this] { container_.notifier(app::navigationProvider)->showSettings(); });
  card->setMaximumWidth(taxProfileCardMaxWidth);
  // Made without a parent: the scroll area takes the column, and the page's layout takes the
  // scroll area when renderMain adds it.
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, Spacing::xl);
  // Without a horizontal alignment the card grows to its maximum width and stays centred.
  layout->addWidget(card);
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the column follow the width of the viewport instead of staying at its own size hint.
  scroll->setWidgetResizable(true);
  scroll->setWidget(column);
  return scroll;
}

void ResultsPage::solveFromPlan() {
  try {
    askFindAnswersAboutPlan(container_, planId_, std::nullopt);
  } catch (const std::exception&) {
    app::reportUnexpectedError(solveAction, std::current_exception());
    showSnackBar(this, Texts::unexpectedErrorMessage(QString::fromUtf8(solveAction)));
  }
}

bool ResultsPage::event(QEvent* event) {
  // The chart and the table draw with the theme's colours: a new theme rebuilds them.
  if (event->type() == QEvent::ApplicationPaletteChange) renderMain(true);
  return QWidget::event(event);
}

}  // namespace kestrova::ui
