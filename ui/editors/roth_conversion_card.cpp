/*
 * Shows the Roth conversion strategies of a draft plan as an ordered list to enable, reorder, edit
 * in place, add to and delete from. Edits go through update, which writes a new plan to the draft
 * provider; the watchers then report the change and sync reads it back into plan_ and the widgets.
 * Which rows are open is held in a provider of its own, so folding a row does not alter the plan.
 * The body is built when the section asks for it, and until then list_ is null and sync updates
 * just the section's header.
 */
#include "ui/editors/roth_conversion_card.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/data/id_generator.h"
#include "app/state/core/app_clock.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/clickable_area.h"
#include "ui/controls/reading_order.h"
#include "ui/controls/widget_discard.h"
#include "ui/editors/roth_conversion_strategy_form.h"
#include "ui/editors/roth_strategies.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

using Strategies = std::vector<engine::RothConversionStrategyPtr>;

// Selects the whole draft, so the card also follows changes outside the strategies, such as the
// plan's start and end dates used by the forms.
engine::FinancialPlanPtr draftIn(const engine::FinancialPlanPtr& draft) {
  return draft;
}

// Null while the provider holds no value, which accounts turns into an empty list.
app::CurrentFinancialStatePtr stateIn(const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& value) {
  const app::CurrentFinancialStatePtr* state = value.valueOrNull();
  return state ? *state : nullptr;
}

// Part of the object names of a row's widgets, by which showRow finds them again.
QString idText(const engine::RothConversionStrategyPtr& strategy) {
  return QString::fromStdString(strategy->strategyId);
}

// Read in UTC, because midnight UTC on 1 January 2025 is still 31 December 2024 in New York and
// would give the wrong plan year there.
int64_t yearOf(const engine::DateTime& date) {
  return date.toUtc().year();
}

}  // namespace

RothConversionCard::RothConversionCard(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)) {
  setObjectName(QStringLiteral("roth-conversion-card"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The section starts folded and leaves its state to the host, so onExpandedChanged has to pass
  // the new state back for a click to take effect.
  section_ =
      new CollapsibleSection({.title = QStringLiteral("Roth Conversion Strategies"),
                              .collapsedSummary = rothStrategiesSummary({}),
                              .child = [this] { return body(); },
                              .action =
                                  [this] {
                                    auto* add = new QPushButton(QStringLiteral("+ Add"));
                                    add->setObjectName(QStringLiteral("add-roth-conversion-strategy"));
                                    add->setAccessibleName(QStringLiteral("+ Add"));
                                    add->setProperty("variant", "outlined");
                                    // Adding is possible once rothPrerequisiteMessage has nothing
                                    // to say about the accounts; sync repeats this test when they
                                    // change.
                                    add->setEnabled(!rothPrerequisiteMessage(accounts()));
                                    connect(add, &QPushButton::clicked, this, [this] { addStrategy(); });
                                    return add;
                                  },
                              .expanded = false,
                              .onExpandedChanged = [this](bool expanded) { section_->setHostExpanded(expanded); }},
                             this);
  layout->addWidget(section_);

  auto draftWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::draftPlanProvider(planId_), draftIn);
  auto stateWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::currentFinancialStateProvider, stateIn);
  auto expansionWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::rothConversionExpansionProvider(planId_));
  // The household is watched because the inline form is given its primary user.
  auto householdWatcher = std::make_unique<app::reactive::StateWatcher>(
      container_, app::currentUserContextProvider,
      [](const std::shared_ptr<const engine::UserAccountContext>& household) { return household; });
  // The four sources lead to the same slot, since sync reads everything afresh and need not know
  // which one changed.
  for (auto* watcher : {draftWatcher.get(), stateWatcher.get(), expansionWatcher.get(), householdWatcher.get()}) {
    connect(watcher, &app::reactive::StateWatcher::changed, this, &RothConversionCard::scheduleSync);
  }
  // The watchers are moved into the card after the loop, which still needs the local pointers, and
  // live as long as the card does.
  watchers_.push_back(std::move(draftWatcher));
  watchers_.push_back(std::move(stateWatcher));
  watchers_.push_back(std::move(expansionWatcher));
  watchers_.push_back(std::move(householdWatcher));
  // Run directly so that plan_ is set before the section is opened; the row handlers read it.
  sync();
}

// Reads the provider's present value, which can be newer than plan_, the copy from the last sync.
// The read throws when the plan no longer exists.
engine::FinancialPlanPtr RothConversionCard::draft() const {
  return container_.read(app::draftPlanProvider(planId_));
}

std::vector<engine::InvestmentAccountPtr> RothConversionCard::accounts() const {
  const app::CurrentFinancialStatePtr state = stateIn(container_.read(app::currentFinancialStateProvider));
  return state ? state->investmentAccounts : std::vector<engine::InvestmentAccountPtr>{};
}

// Returns a copy, so prepareDrag can keep it as a snapshot while rows fold.
std::set<std::string> RothConversionCard::expanded() const {
  return container_.read(app::rothConversionExpansionProvider(planId_));
}

// One action can change several sources, as addStrategy does with the draft and the open rows, so
// a change just requests a sync and does no work here.
void RothConversionCard::scheduleSync() {
  nextSync_.request();
}

// Brings the card in line with the providers. The header is updated first, as it is there even
// when the body is not.
void RothConversionCard::sync() {
  try {
    plan_ = draft();
  } catch (...) {
    // The plan is gone: the card keeps what it showed.
    return;
  }
  if (!plan_) return;
  section_->setCollapsedSummary(rothStrategiesSummary(plan_->rothConversionStrategies));
  // The section creates this button through its action callback, so it is looked up by name and
  // may not be there yet.
  if (auto* add = section_->findChild<QPushButton*>(QStringLiteral("add-roth-conversion-strategy"))) {
    add->setEnabled(!rothPrerequisiteMessage(accounts()));
  }
  // Without a list the section has not built its body, and there is nothing more to fill.
  if (!list_) return;
  const std::optional<QString> missing = rothPrerequisiteMessage(accounts());
  prerequisite_->setText(missing.value_or(QString()));
  prerequisite_->setVisible(missing.has_value());
  empty_->setVisible(plan_->rothConversionStrategies.empty());
  list_->setVisible(!plan_->rothConversionStrategies.empty());
  // Comes after plan_ is set, because showRow works out each row's number from plan_ and not from
  // the list.
  list_->setItems(plan_->rothConversionStrategies);
}

// Builds the explanation, the two messages and an empty list. The list gets its content from a
// later sync.
QWidget* RothConversionCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::sm);
  auto* order = plainLabel(
      QStringLiteral("For each year, the first enabled strategy in this order whose year range matches is used."),
      body);
  order->setProperty("textRole", "small");
  order->setWordWrap(true);
  layout->addWidget(order);
  prerequisite_ = plainLabel(QString(), body);
  prerequisite_->setObjectName(QStringLiteral("roth-account-prerequisite"));
  prerequisite_->setProperty("textRole", "error");
  prerequisite_->setWordWrap(true);
  layout->addWidget(prerequisite_);
  empty_ = plainLabel(QStringLiteral("No Roth conversion strategies configured."), body);
  empty_->setProperty("textRole", "muted");
  layout->addWidget(empty_);
  list_ = new AppReorderableList<engine::RothConversionStrategyPtr>(
      {},
      {.keyOf = [](const engine::RothConversionStrategyPtr& s) { return "roth-strategy-" + s->strategyId; },
       .itemBuilder = [this](const engine::RothConversionStrategyPtr& s) { return rowContent(s); },
       .leadingBuilder =
           [this](const engine::RothConversionStrategyPtr& s) {
             auto* box = new QCheckBox;
             box->setObjectName(QStringLiteral("roth-strategy-switch-") + idText(s));
             box->setAccessibleName(QStringLiteral("Enabled"));
             // The checkbox means enabled while the strategy stores disabled, so the value is
             // turned round here, in the handler below and in showRow.
             box->setChecked(!s->disabled);
             // Listens to clicked and not to toggled: setChecked in showRow emits no clicked, so
             // refreshing a row does not write the plan again.
             connect(box, &QCheckBox::clicked, this, [this, id = s->strategyId](bool on) {
               Strategies strategies = plan_->rothConversionStrategies;
               for (auto& strategy : strategies) {
                 if (strategy->strategyId == id) strategy = rothStrategyWithDisabled(*strategy, !on);
               }
               update(std::move(strategies));
             });
             return static_cast<QWidget*>(box);
           },
       .itemUpdater = [this](QWidget* content, const engine::RothConversionStrategyPtr& s) { showRow(content, s); },
       .onReorder = [this](Strategies strategies) { update(std::move(strategies)); },
       .handleOnly = true,
       .alignTop = true,
       .onReorderEnd = [this](int) { restoreExpandedAfterDrag(); },
       .onDragPrepare = [this](int index) { prepareDrag(index); },
       .onDragCancel = [this] { restoreExpandedAfterDrag(); }},
      body);
  list_->setObjectName(QStringLiteral("roth-strategy-list"));
  layout->addWidget(list_);
  // Deferred until the event loop runs, when the section has received the body. With the card as
  // context the call is dropped if the card is destroyed first.
  QTimer::singleShot(0, this, [this] { sync(); });
  return body;
}

// Builds the fixed parts of one row: a clickable title, the expand button and the delete button.
// Texts, icon and inline form are left to showRow, which also updates the row later.
QWidget* RothConversionCard::rowContent(const engine::RothConversionStrategyPtr& strategy) {
  const QString id = idText(strategy);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* head = new QHBoxLayout;
  auto* titleArea = new ClickableArea(content, 6);
  titleArea->setObjectName(QStringLiteral("edit-roth-strategy-") + id);
  auto* texts = new QVBoxLayout(titleArea);
  texts->setContentsMargins(Spacing::xs, Spacing::xs, Spacing::xs, Spacing::xs);
  texts->setSpacing(2);
  auto* title = plainLabel(QString(), titleArea);
  title->setObjectName(QStringLiteral("roth-strategy-title"));
  title->setProperty("weight", "bold");
  // A long name takes a second line rather than losing its end.
  title->setWordWrap(true);
  texts->addWidget(title);
  auto* subtitle = plainLabel(QString(), titleArea);
  subtitle->setObjectName(QStringLiteral("roth-strategy-subtitle"));
  subtitle->setProperty("textRole", "small");
  texts->addWidget(subtitle);
  // The handlers keep a copy of the id, because the strategy object is replaced with each edit
  // while its id stays the same.
  const std::string strategyId = strategy->strategyId;
  // Shared by the title and the chevron, so both open and close the row.
  const auto toggle = [this, strategyId] {
    container_.notifier(app::rothConversionExpansionProvider(planId_))->toggle(strategyId);
  };
  connect(titleArea, &ClickableArea::clicked, this, toggle);
  head->addWidget(titleArea, 1);
  auto* expand = new QPushButton(content);
  expand->setObjectName(QStringLiteral("expand-roth-strategy-") + id);
  expand->setProperty("variant", "icon");
  connect(expand, &QPushButton::clicked, this, toggle);
  head->addWidget(expand, 0, Qt::AlignTop);
  auto* remove = new QPushButton(QStringLiteral("Delete"), content);
  remove->setObjectName(QStringLiteral("delete-roth-strategy-") + id);
  remove->setProperty("variant", "text");
  remove->setToolTip(plainToolTip(QStringLiteral("Delete")));
  remove->setAccessibleName(QStringLiteral("Delete"));
  connect(remove, &QPushButton::clicked, this, [this, strategyId] {
    Strategies strategies;
    for (const auto& s : plan_->rothConversionStrategies) {
      if (s->strategyId != strategyId) strategies.push_back(s);
    }
    // The plan is changed before the row is collapsed. Collapsing takes the id out of the open
    // rows, where it would otherwise stay after its strategy is gone.
    update(std::move(strategies));
    container_.notifier(app::rothConversionExpansionProvider(planId_))->collapse(strategyId);
  });
  head->addWidget(remove, 0, Qt::AlignTop);
  column->addLayout(head);
  // Must come after the labels and buttons are created and named, since showRow finds them by
  // name.
  showRow(content, strategy);
  return content;
}

// Brings a row up to date with its strategy, both for a row just built and for one the list keeps.
// It also creates the inline form when the row is open and removes it when closed.
void RothConversionCard::showRow(QWidget* content, const engine::RothConversionStrategyPtr& strategy) {
  const Strategies& strategies = plan_->rothConversionStrategies;
  // The number shown is the place in the plan's order: a strategy at index 2 reads "3. " before
  // its name. After a reorder the rows are renumbered this way.
  size_t position = 0;
  while (position < strategies.size() && strategies[position]->strategyId != strategy->strategyId) ++position;
  const QString title = QStringLiteral("%1. ").arg(position + 1) + QString::fromStdString(strategy->name);
  content->findChild<QLabel*>(QStringLiteral("roth-strategy-title"))->setText(title);
  content->findChild<ClickableArea*>(QStringLiteral("edit-roth-strategy-") + idText(strategy))
      ->setAccessibleName(title);
  content->findChild<QLabel*>(QStringLiteral("roth-strategy-subtitle"))->setText(rothStrategySubtitle(*strategy));
  const QString id = idText(strategy);
  const bool open = expanded().contains(strategy->strategyId);
  auto* expand = content->findChild<QPushButton*>(QStringLiteral("expand-roth-strategy-") + id);
  const QString tip = open ? QStringLiteral("Collapse") : QStringLiteral("Edit inline");
  expand->setIcon(icon(open ? IconName::chevronUp : IconName::chevronDown, QPalette::Text));
  expand->setToolTip(plainToolTip(tip));
  expand->setAccessibleName(tip);
  // The checkbox comes from the leading builder and is not inside content, so the search starts at
  // the list. None is found while the row is still being built, and the builder has set the state
  // itself then.
  if (auto* box = list_ ? list_->findChild<QCheckBox*>(QStringLiteral("roth-strategy-switch-") + id) : nullptr) {
    box->setChecked(!strategy->disabled);
  }

  auto* form = content->findChild<RothConversionStrategyForm*>(QStringLiteral("inline-roth-editor-") + id);
  // The form exists just while the row is open; opening it again builds a new one from the
  // strategy as it is by then.
  if (!open) {
    discardWidget(form);
    return;
  }
  const std::shared_ptr<const engine::UserAccountContext> household = container_.read(app::currentUserContextProvider);
  RothConversionStrategyForm::Input input{.strategy = strategy,
                                          .planStartYear = yearOf(plan_->startDate),
                                          .planEndYear = yearOf(plan_->endDate),
                                          .investmentAccounts = accounts(),
                                          .primaryUser = household ? household->primaryUser() : std::nullopt,
                                          .currentYear = yearOf(container_.read(app::clockProvider)().toLocal())};
  // An edit in the form returns here by way of the draft and sync. The open form is given the new
  // input and not rebuilt, as a new widget would lose the focus in the middle of typing.
  if (form) {
    form->setInput(std::move(input));
    return;
  }
  form = new RothConversionStrategyForm(
      std::move(input), [this](const engine::RothConversionStrategyPtr& changed) { replaceStrategy(changed); },
      content);
  form->setObjectName(QStringLiteral("inline-roth-editor-") + id);
  content->layout()->addWidget(form);
  // Set by addStrategy alone, so opening an existing row does not move the focus. It is cleared at
  // once so that it works a single time.
  if (focusOnOpen_ == strategy->strategyId) {
    focusOnOpen_.reset();
    // Once the new row shows.
    QTimer::singleShot(0, form, [form] {
      const std::vector<QWidget*> fields = tabStopsInReadingOrder(form);
      if (!fields.empty()) fields.front()->setFocus(Qt::OtherFocusReason);
    });
  }
}

// Writes the list into a copy of the current draft. Starting from the draft and not from plan_
// keeps changes made to other parts of the plan since the last sync.
void RothConversionCard::update(Strategies strategies) {
  const engine::FinancialPlanPtr plan = draft();
  container_.notifier(app::draftPlanProvider(planId_))
      ->update(std::make_shared<const engine::FinancialPlan>(
          plan->copyWith({.rothConversionStrategies = std::move(strategies)})));
}

// Takes an edited strategy from an inline form and puts it in the place of the one with its id, so
// the order stays. An id that is no longer in the draft matches nothing, and a deleted strategy
// does not come back.
void RothConversionCard::replaceStrategy(const engine::RothConversionStrategyPtr& strategy) {
  Strategies strategies = draft()->rothConversionStrategies;
  for (auto& entry : strategies) {
    if (entry->strategyId == strategy->strategyId) entry = strategy;
  }
  update(std::move(strategies));
}

// Appends a new strategy, which gives it the lowest priority, and opens its row with the focus in
// the first field.
void RothConversionCard::addStrategy() {
  // Opened first, so the new row has a visible list to appear in.
  section_->setHostExpanded(true);
  const engine::FinancialPlanPtr plan = draft();
  engine::RothConversionStrategyPtr strategy = newRothStrategy(plan->rothConversionStrategies, accounts(),
                                                               app::IdGenerator::generate(), yearOf(plan->startDate));
  // No strategy could be made, so the plan stays as it is, though the section remains open.
  if (!strategy) return;
  Strategies strategies = plan->rothConversionStrategies;
  strategies.push_back(strategy);
  // Set before the two provider changes below, because the sync they bring about creates the form
  // that looks for it.
  focusOnOpen_ = strategy->strategyId;
  update(std::move(strategies));
  container_.notifier(app::rothConversionExpansionProvider(planId_))->expand(strategy->strategyId);
}

// Folds the row about to be dragged, after remembering which rows were open.
void RothConversionCard::prepareDrag(int index) {
  const Strategies& strategies = plan_->rothConversionStrategies;
  // The index comes from the list and may not fit plan_; the check for a negative value must
  // precede the cast, which would turn -1 into a huge number.
  if (index < 0 || static_cast<size_t>(index) >= strategies.size()) return;
  // Taken once per drag. A second call would otherwise record the row as already folded, and it
  // would stay closed afterwards.
  if (!dragSnapshot_) {
    dragSnapshot_ = expanded();
    // The list keeps its height while rows fold, so the page does not jump.
    list_->setFixedHeight(list_->height());
  }
  container_.notifier(app::rothConversionExpansionProvider(planId_))->collapse(strategies[index]->strategyId);
}

// Ends a drag, whether finished or cancelled. Without a snapshot it does nothing, so a second call
// for the same drag is harmless.
void RothConversionCard::restoreExpandedAfterDrag() {
  if (!dragSnapshot_) return;
  // Keeps the ids still in the draft: with a and b open before the drag and b gone since, just a
  // is opened again.
  std::set<std::string> kept;
  for (const auto& strategy : draft()->rothConversionStrategies) {
    if (dragSnapshot_->contains(strategy->strategyId)) kept.insert(strategy->strategyId);
  }
  dragSnapshot_.reset();
  // Undoes setFixedHeight, which set both limits to the same height; the list could not grow with
  // its rows if either stayed.
  list_->setMinimumHeight(0);
  list_->setMaximumHeight(QWIDGETSIZE_MAX);
  container_.notifier(app::rothConversionExpansionProvider(planId_))->replace(std::move(kept));
}

}  // namespace kestrova::ui
