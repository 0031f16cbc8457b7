/*
 * Builds the help page's widgets once and afterwards pushes state into them. Edits, chip clicks
 * and row toggles go to the help state; watchers on that state, the solver run, the settings and
 * the balances then request a sync, which reads the values afresh and sets visibility and inputs.
 * Opening a target or creating a plan occupies one slot, openingActionId_, which blocks a second
 * such action until its coroutine ends and frees it. Those coroutines can outlive the page, so
 * they check a QPointer before touching it again.
 */
#include "ui/pages/help/help_faq_page.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/services/release_config.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/help/help_faq_state_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/dialogs/help_screenshot_dialog.h"
#include "ui/pages/help/faq_category_card.h"
#include "ui/pages/help/faq_question_row.h"
#include "ui/pages/help/faq_target_navigation.h"
#include "ui/pages/help/getting_started_overview.h"
#include "ui/text/faq_search.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

constexpr const char* openThePage = "open the page";
constexpr const char* createThePlan = "create the plan";
// HelpActionButton compares ids to find the busy button, so this must equal the action id of the
// overview's create button; with another id that button would be disabled but show no spinner.
constexpr const char* scratchCreateId = "scratch-create";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// The view's length is passed along because a string_view need not end in a null character. The
// result becomes part of the object names of chips and cards.
QString categoryName(app::FaqCategory category) {
  const std::string_view name = app::faqCategoryNames.name(category);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A null role leaves the textRole property unset, as the support card's title needs, which sets a
// weight instead.
QLabel* wrapped(const QString& text, const char* role, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

// Settings that are loading or failed count as not done, whatever value they may still hold. The
// same function serves as the watcher's selector and as the read in sync, so both judge alike.
bool householdComplete(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  if (settings.isLoading() || settings.hasError() || !settings.hasValue()) return false;
  return app::hasCompleteTaxProfile(settings.value().userContext.get());
}

bool balancesEntered(const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& state) {
  if (state.isLoading() || state.hasError() || !state.hasValue()) return false;
  return app::hasAnyCurrentFinancials(state.value().get());
}

// Passes on openUrl's result, by which emailSupport decides whether to show the address instead.
LinkOpener desktopLinkOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

}  // namespace

// An empty opener or example shower is replaced by the real one, so a caller can pass its own. The
// search text starts from the saved query before the header is built, as buildHeader copies it
// into the field.
HelpFaqPage::HelpFaqPage(app::reactive::ProviderContainer& container, NewPlanAsker askNewPlan, LinkOpener openLink,
                         ExampleShower exampleShower, QWidget* parent)
    : QWidget(parent),
      container_(container),
      askNewPlan_(std::move(askNewPlan)),
      openLink_(openLink ? std::move(openLink) : desktopLinkOpener()),
      showExample_(exampleShower ? std::move(exampleShower) : ExampleShower(showHelpScreenshotDialog)),
      supportAddress_(container.read(app::releaseConfigProvider).supportEmail),
      searchText_(qs(container.read(app::helpFaqStateProvider).query)) {
  setObjectName(QStringLiteral("help-faq"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // centredPageColumn fills this pointer in; the widget that the column lays out becomes the
  // parent of the overview, rows and cards below.
  QVBoxLayout* column = nullptr;
  QWidget* scroll = centredPageColumn(QStringLiteral("help-faq-page"), column, this);
  // The cast holds only as long as centredPageColumn returns a scroll area.
  static_cast<QScrollArea*>(scroll)->widget()->layout()->setContentsMargins(Spacing::xxl, 28, Spacing::xxl, 40);
  outer->addWidget(scroll);
  QWidget* holder = column->parentWidget();
  column->setSpacing(0);

  // The build functions return widgets without a parent; adding them to the column gives them one,
  // and with it an owner.
  column->addWidget(buildHeader());
  column->addSpacing(Spacing::lg);
  column->addWidget(buildChips());
  column->addSpacing(Spacing::xl);

  // Has to exist before the loop below, which hands it to the getting-started card.
  overview_ = new GettingStartedOverview(
      {.togglePath =
           [this](app::HelpOverviewPath path) {
             container_.notifier(app::helpFaqStateProvider)->toggleOverviewPath(path);
           },
       .openQuestion = [this](app::SolverQuestion question) { openQuestion(question); },
       .openStep = [this](const std::string& stepId, FaqTarget target) { openAction("step-" + stepId, target); },
       .createPlan = [this] { createPlanFromScratch(); },
       .showExample = [this](const std::string& stepId,
                             const HelpScreenshot& screenshot) { showExample(stepId, screenshot); }},
      holder);
  const FaqQuestionActions rowActions{
      .toggleEntry = [this](const std::string& id) { container_.notifier(app::helpFaqStateProvider)->toggleEntry(id); },
      .toggleDetail = [this] { container_.notifier(app::helpFaqStateProvider)->toggleDetail(); },
      .openEntry = [this](const FaqEntry& entry, const FaqPath* path) { openEntry(entry, path); }};
  auto* results = new QVBoxLayout;
  results->setSpacing(Spacing::lg);
  // Cards follow the order of faqCategories and rows the order of the catalog. A category without
  // entries still gets a card, which sync then hides or shows.
  for (const app::FaqCategory category : app::faqCategories) {
    std::vector<FaqQuestionRow*> rows;
    for (const FaqEntry& entry : faqCatalog()) {
      if (entry.category != category) continue;
      auto* row = new FaqQuestionRow(entry, rowActions, holder);
      // Entry ids must be unique: a second entry with the same id would replace the first here,
      // and row() would find only the later one.
      rows_[entry.id] = row;
      rows.push_back(row);
    }
    auto* card = new FaqCategoryCard(category, std::move(rows),
                                     category == app::FaqCategory::gettingStarted ? overview_ : nullptr, holder);
    card->setObjectName(QStringLiteral("help-faq-card-") + categoryName(category));
    cards_.push_back(card);
    results->addWidget(card);
  }
  noResults_ = buildNoResults();
  results->addWidget(noResults_);
  column->addLayout(results);
  column->addSpacing(Spacing::sm);
  support_ = buildSupport();
  column->addWidget(support_);
  column->addStretch(1);

  // Connects a watcher before giving it to watchers_, which owns it for the page's life. Each one
  // selects what the page depends on: the whole help state, but just a bool for the solver, the
  // settings and the balances.
  const auto watch = [this](auto watcher) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &HelpFaqPage::scheduleSync);
    watchers_.push_back(std::move(watcher));
  };
  using app::reactive::StateWatcher;
  watch(std::make_unique<StateWatcher>(container_, app::helpFaqStateProvider,
                                       [](const app::HelpFaqState& state) { return state; }));
  watch(std::make_unique<StateWatcher>(container_, app::solverProvider,
                                       [](const app::SolverSessionState& state) { return state.isRunning(); }));
  watch(std::make_unique<StateWatcher>(container_, app::globalSettingsProvider, householdComplete));
  watch(std::make_unique<StateWatcher>(container_, app::currentFinancialStateProvider, balancesEntered));
  // Called directly so that the page is filled before it is first shown. It must stay last, as
  // sync uses the cards, chips, overview and no-results box built above.
  sync();
}

QWidget* HelpFaqPage::buildHeader() {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  column->addWidget(wrapped(QStringLiteral("Help & FAQ"), "headline", header));
  column->addWidget(
      wrapped(QStringLiteral("Find a feature, understand what it does, and jump straight to the right place."), "muted",
              header));
  column->addSpacing(Spacing::lg);

  auto* row = new QHBoxLayout;
  row->setSpacing(Spacing::sm);
  searchField_ = new QLineEdit(header);
  searchField_->setObjectName(QStringLiteral("help-faq-search"));
  searchField_->setAccessibleName(QStringLiteral("Search Help & FAQ"));
  searchField_->setToolTip(QStringLiteral("Search Help & FAQ"));
  searchField_->setPlaceholderText(QStringLiteral("Try Roth, backup, success rate, or retirement"));
  searchField_->setText(searchText_.text());
  // The controller holds the text; the field shows it and hands every edit to the help state.
  connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { searchText_.setText(text); });
  // Reacts to every change of the controller, whether typed or set by clearFilters, so the field
  // and the help state follow from one place.
  connect(&searchText_, &TextController::textChanged, this, [this](const QString& text) {
    // After typing, the texts are already equal and the field is left alone; setText would move
    // the cursor to the end in the middle of an edit. It does not emit textEdited, so no loop
    // arises.
    if (searchField_->text() != text) searchField_->setText(text);
    container_.notifier(app::helpFaqStateProvider)->updateQuery(text.toStdString());
  });
  auto* searchIcon = new IconGlyph(IconName::findAnswers, 20, header);
  searchIcon->setProperty("textRole", "muted");
  row->addWidget(searchIcon);
  row->addWidget(searchField_, 1);
  clearSearch_ = new QToolButton(header);
  clearSearch_->setObjectName(QStringLiteral("help-faq-clear-search-icon"));
  clearSearch_->setIcon(icon(IconName::close, QPalette::ButtonText, 20));
  clearSearch_->setToolTip(QStringLiteral("Clear search"));
  clearSearch_->setAccessibleName(QStringLiteral("Clear search"));
  connect(clearSearch_, &QToolButton::clicked, this, &HelpFaqPage::clearFilters);
  row->addWidget(clearSearch_);
  column->addLayout(row);
  return header;
}

QWidget* HelpFaqPage::buildChips() {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("help-faq-categories"));
  auto* flow = new FlowLayout(Spacing::sm, Spacing::sm, holder);
  flow->setContentsMargins(0, 0, 0, 0);
  chips_ = new QButtonGroup(holder);
  chips_->setExclusive(true);
  const auto addChip = [&](const QString& key, const QString& label, std::optional<app::FaqCategory> category) {
    // A button reads a single ampersand as a shortcut mark, so the shown text is escaped while the
    // accessible name keeps the plain label.
    auto* chip = new QPushButton(withLiteralAmpersands(label), holder);
    chip->setObjectName(key);
    chip->setAccessibleName(label);
    chip->setCheckable(true);
    setStyleProperty(*chip, "chip", true);
    chips_->addButton(chip);
    // clicked comes from the user and not from setChecked, so sync can check a chip without
    // writing the category back to the state.
    connect(chip, &QPushButton::clicked, this,
            [this, category] { container_.notifier(app::helpFaqStateProvider)->selectCategory(category); });
    flow->addWidget(chip);
    return chip;
  };
  // No category stands for all of them; sync checks this chip whenever the state has none.
  allChip_ = addChip(QStringLiteral("help-faq-category-all"), QStringLiteral("All"), std::nullopt);
  for (const app::FaqCategory category : app::faqCategories) {
    categoryChips_[category] = addChip(QStringLiteral("help-faq-category-") + categoryName(category),
                                       qs(faqCategoryLabel(category)), category);
  }
  return holder;
}

// Built visible like the cards; sync hides it as soon as a group matches. Its button runs the same
// clearFilters as the icon beside the search field.
QWidget* HelpFaqPage::buildNoResults() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("help-faq-no-results"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 48, 0, 48);
  column->setSpacing(Spacing::sm);
  auto* glyph = new IconGlyph(IconName::findAnswers, 48, box);
  glyph->setProperty("textRole", "muted");
  glyph->setAlignment(Qt::AlignCenter);
  column->addWidget(glyph, 0, Qt::AlignHCenter);
  QLabel* title = wrapped(QStringLiteral("No matching answers"), "title", box);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QLabel* hint =
      wrapped(QStringLiteral("Try a screen name, task, or feature, or clear the current filters."), "muted", box);
  hint->setAlignment(Qt::AlignCenter);
  column->addWidget(hint);
  column->addSpacing(Spacing::sm);
  auto* clear = new QPushButton(QStringLiteral("Clear search"), box);
  clear->setObjectName(QStringLiteral("help-faq-clear-filters"));
  clear->setAccessibleName(QStringLiteral("Clear search"));
  connect(clear, &QPushButton::clicked, this, &HelpFaqPage::clearFilters);
  column->addWidget(clear, 0, Qt::AlignHCenter);
  return box;
}

QWidget* HelpFaqPage::buildSupport() {
  auto* body = new QWidget;
  auto* flow = new FlowLayout(Spacing::lg, Spacing::md, body);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* text = new QWidget(body);
  auto* textRow = new QHBoxLayout(text);
  textRow->setContentsMargins(0, 0, 0, 0);
  textRow->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(IconName::help, 24, text);
  glyph->setColorRole(QPalette::Highlight);
  textRow->addWidget(glyph, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  QLabel* title = wrapped(QStringLiteral("Still need help?"), nullptr, text);
  title->setProperty("weight", "bold");
  texts->addWidget(title);
  QLabel* explanation = wrapped(QStringLiteral("Email us with a question or a problem. Please leave out account "
                                               "numbers and other sensitive financial details."),
                                "muted", text);
  explanation->setMaximumWidth(640);
  texts->addWidget(explanation);
  textRow->addLayout(texts, 1);
  // Room for the 640 px explanation, the 24 px glyph and the gap between them, so the explanation
  // can reach its own maximum width.
  text->setMaximumWidth(640 + 24 + Spacing::md);
  text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  flow->addWidget(text);
  auto* email = new QPushButton(icon(IconName::mail, QPalette::Highlight, 18), QStringLiteral("Email support"), body);
  email->setObjectName(QStringLiteral("help-faq-email-support"));
  email->setAccessibleName(QStringLiteral("Email support"));
  connect(email, &QPushButton::clicked, this, &HelpFaqPage::emailSupport);
  flow->addWidget(email);
  auto* card = new AppCard({.child = body});
  card->setObjectName(QStringLiteral("help-faq-support"));
  return card;
}

// Watchers come here rather than to sync because one user action can write the state more than
// once, as clearFilters does; the later sync reads the final values.
void HelpFaqPage::scheduleSync() {
  nextSync_.request();
}

// Brings every widget in line with the state read now, so calling it again without a change is
// harmless. It does not write the search field, which follows the text controller.
void HelpFaqPage::sync() {
  const app::HelpFaqState state = container_.read(app::helpFaqStateProvider);
  const bool searching = isFaqSearchQuery(state.query);
  // A search hides the overview even when getting started is the chosen category. Without a search
  // it shows for that category and for no category, and any other choice hides it.
  const bool showOverview = !searching && (!state.category || *state.category == app::FaqCategory::gettingStarted);
  const std::vector<FaqCategoryGroup> groups = visibleFaqGroups(faqCatalog(), state.query, state.category);

  // Goes by the raw text and not by searching, so text that does not count as a search can still
  // be cleared.
  clearSearch_->setVisible(!state.query.empty());
  // at() throws for a category without a chip, so each category the state can hold has to be in
  // faqCategories.
  QPushButton* chosen = state.category ? categoryChips_.at(*state.category) : allChip_;
  if (!chosen->isChecked()) chosen->setChecked(true);

  for (FaqCategoryCard* card : cards_) {
    // Stays null when the filter leaves nothing of this category; then the card is hidden and each
    // of its rows is marked as not shown.
    const FaqCategoryGroup* group = nullptr;
    for (const FaqCategoryGroup& candidate : groups) {
      if (candidate.category == card->category()) group = &candidate;
    }
    card->setVisible(group != nullptr);
    // One flag per row in the order of card->rows(), so showEntries can match them by position.
    // Entries are compared by address: rows and groups must refer to the same catalog objects, and
    // an equal copy would count as not shown.
    std::vector<bool> visible;
    for (FaqQuestionRow* row : card->rows()) {
      const bool shown =
          group && std::find(group->entries.begin(), group->entries.end(), &row->entry()) != group->entries.end();
      visible.push_back(shown);
      // A search forces the detail open and takes away its toggle, which would change nothing
      // while searching. The state's own showDetail is untouched and applies again once the search
      // ends.
      row->setInput({.expanded = state.expandedEntryId == row->entry().id,
                     .showDetail = state.showDetail || searching,
                     .showDetailToggle = !searching,
                     .openingActionId = openingActionId_});
    }
    card->showEntries(visible, showOverview);
  }
  noResults_->setVisible(groups.empty());

  overview_->setInput({.path = state.overviewPath,
                       .openingActionId = openingActionId_,
                       .questionsEnabled = !container_.read(app::solverProvider).isRunning(),
                       .householdDone = householdComplete(container_.read(app::globalSettingsProvider)),
                       .balancesDone = balancesEntered(container_.read(app::currentFinancialStateProvider))});
}

// Returns null for an unknown id, so callers have to check.
FaqQuestionRow* HelpFaqPage::row(const std::string& entryId) const {
  const auto found = rows_.find(entryId);
  return found == rows_.end() ? nullptr : found->second;
}

std::vector<std::string> HelpFaqPage::visibleEntryIds() const {
  std::vector<std::string> ids;
  for (FaqCategoryCard* card : cards_) {
    // isHidden tells whether the widget itself was hidden. isVisible would be false for every row
    // while the page is not on screen, and the list would come out empty.
    if (card->isHidden()) continue;
    for (FaqQuestionRow* row : card->rows()) {
      if (!row->isHidden()) ids.push_back(row->entry().id);
    }
  }
  return ids;
}

// Emptying the controller also empties the field and the state's query through textChanged.
// Clearing the help state alone would leave the old text standing in the field, as sync does not
// write it.
void HelpFaqPage::clearFilters() {
  searchText_.setText(QString());
  container_.notifier(app::helpFaqStateProvider)->clearFilters();
}

// A path gets an id of its own, so its button spins apart from the entry's: entry "a" with path
// "b" gives "a-b". A path without a target opens the entry's.
void HelpFaqPage::openEntry(const FaqEntry& entry, const FaqPath* path) {
  if (!path) return openAction(entry.id, entry.target);
  openAction(entry.id + "-" + path->id, path->target.value_or(entry.target));
}

// Syncs at once instead of scheduling, so the buttons are disabled before the next click is
// handled. No watcher sees openingActionId_, so a change made elsewhere without a sync would not
// reach the buttons.
void HelpFaqPage::setOpening(std::optional<std::string> actionId) {
  openingActionId_ = std::move(actionId);
  sync();
}

void HelpFaqPage::openAction(std::string actionId, FaqTarget target) {
  if (openingActionId_) return;
  // Takes the slot before the coroutine starts, because a QCoro task runs at once and may finish
  // without suspending; taken afterwards, the slot would never be freed. The id is copied here as
  // it is moved below.
  setOpening(actionId);
  // Runs to its end on its own; it checks that the page is still there.
  const QCoro::Task<> running = opening(std::move(actionId), target);
}

// Takes its parameters by value so that they live in the coroutine's frame; the caller has
// returned by the time the move ends.
QCoro::Task<> HelpFaqPage::opening(std::string actionId, FaqTarget target) {
  const QPointer<HelpFaqPage> self(this);
  // The page is gone once the move is made; the window stays.
  const QPointer<QWidget> shownIn(window());
  // Remembered instead of handled in the catch, since the message needs the page and the page has
  // to be checked first.
  bool failed = false;
  try {
    QCoro::Task<bool> moving = openFaqTarget(container_, target, this, askNewPlan_);
    const bool opened = co_await std::move(moving);
    // Uses only the coroutine's own copies and the window pointer, because after the await the
    // page may already be deleted. A card is revealed just for plan settings, and only when the
    // action id maps to one.
    const std::optional<QString> card = target == FaqTarget::planSettings ? planSettingsCardOf(actionId) : std::nullopt;
    if (opened && card) revealCardWhenShown(shownIn, *card);
  } catch (...) {
    app::reportUnexpectedError(openThePage, std::current_exception());
    failed = true;
  }
  // A deleted page needs neither the message nor the slot; an error has been reported by then in
  // either case.
  if (!self) co_return;
  if (failed && isVisible()) showSnackBar(this, QStringLiteral("That screen could not be opened. Please try again."));
  setOpening(std::nullopt);
}

void HelpFaqPage::openQuestion(app::SolverQuestion question) {
  // The prepare step may run after this function has returned, so it captures the container, which
  // must outlive the navigation, and not the page.
  app::reactive::ProviderContainer* container = &container_;
  startReportingFailure(container_.notifier(app::navigatorProvider)
                            ->go({.destination = app::ShellDestination::solver,
                                  .prepare = [container, question](app::NavigationRequest&) -> QCoro::Task<bool> {
                                    container->notifier(app::solverProvider)->selectQuestion(question);
                                    co_return true;
                                  }}),
                        unexpectedFailureReport(this, openThePage));
}

// Shares the slot with openAction, so a plan cannot be created while a screen is being opened, nor
// the other way round.
void HelpFaqPage::createPlanFromScratch() {
  if (openingActionId_) return;
  setOpening(std::string(scratchCreateId));
  const QCoro::Task<> running = creatingPlan();
}

QCoro::Task<> HelpFaqPage::creatingPlan() {
  const QPointer<HelpFaqPage> self(this);
  const PlanCreationFailure failed = [report =
                                          unexpectedFailureReport(this, createThePlan)](const std::exception& error) {
    // Inside a catch block the current exception keeps its real type. Otherwise one is made from
    // the reference, which copies just the std::exception part and loses the derived type.
    const std::exception_ptr current = std::current_exception();
    report(current ? current : std::make_exception_ptr(error));
  };
  // The plan is asked for and created in the request's prepare step, as part of the move to the
  // cash-flow tab and not ahead of it.
  app::NavigationRequest request{.destination = app::ShellDestination::planWorkspace,
                                 .workspaceTab = app::PlanWorkspaceTab::cashFlow,
                                 .prepare = askAndCreatePlan(this, container_, askNewPlan_, failed)};
  QCoro::Task<bool> going = container_.notifier(app::navigatorProvider)->go(std::move(request));
  try {
    // The result is dropped on purpose: whether the move was made or not, the slot is freed the
    // same way below.
    co_await std::move(going);
  } catch (...) {
    app::reportUnexpectedError(createThePlan, std::current_exception());
  }
  if (self) setOpening(std::nullopt);
}

void HelpFaqPage::showExample(const std::string& stepId, const HelpScreenshot& screenshot) {
  // The dialog's open button opens the step's screen as the step's own button does.
  std::function<void()> openStep = [page = QPointer<HelpFaqPage>(this), actionId = "step-" + stepId,
                                    target = screenshot.target] {
    // The page may be gone when the dialog's button is pressed. If another action is being opened
    // by then, openAction ignores the call.
    if (page) page->openAction(actionId, target);
  };
  // Runs to its end on its own.
  const QCoro::Task<> showing = showExample_(this, std::move(openStep), screenshot);
}

void HelpFaqPage::emailSupport() {
  const QString address = qs(supportAddress_);
  // The subject is percent-encoded, so its space becomes %20. The encoded bytes are plain ASCII,
  // which fromLatin1 converts without loss.
  const QUrl link(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Kestrova support"))));
  // Stays false when the opener throws, so an exception and a plain refusal both lead to the
  // message with the address; the exception is reported as well.
  bool opened = false;
  try {
    opened = openLink_(link);
  } catch (...) {
    app::reportUnexpectedError("open the email app", std::current_exception());
  }
  if (opened || !isVisible()) return;
  showSnackBar(this, QStringLiteral("Your email app could not be opened. Write to ") + address + QStringLiteral("."));
}

}  // namespace kestrova::ui
