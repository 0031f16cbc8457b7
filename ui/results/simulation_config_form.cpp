/*
 * Shows and edits the simulation settings of one plan's draft, in one of three layouts that build
 * different parts of the same form. Edits run one way: a control reads the current draft through
 * settings(), makes a changed copy and hands it to save, which updates the plan review's notifier.
 * Changes come back through the review watcher to sync, which decides whether the typed fields are
 * overwritten and then calls render. Parts that a layout doesn't build stay null, so render and
 * the lookups test for them first.
 */
#include "ui/results/simulation_config_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/services/app_error_log.h"
#include "app/shaping/formatting.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "ui/controls/affixed_line_edit.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/segmented_switch.h"
#include "ui/results/assumptions_disclosure.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using app::SimulationSettings;
using Mode = app::SimulationMode;
using AllocationMode = app::SimulationInvestmentAllocationMode;

// Form width from which the rate groups stand in two columns; at 759 there is still one.
constexpr int twoGroupsWidth = 760;
constexpr int groupGap = 16;
constexpr double compositionTolerance = 0.5;

QLabel* mutedLabel(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setProperty("textRole", "muted");
  label->setWordWrap(true);
  return label;
}

QLabel* titleLabel(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setProperty("weight", "semibold");
  return label;
}

// The stored fractions of the override in percent.
PercentageCompositionField::Values overridePercents(const SimulationSettings& settings) {
  // Without a stored override the fallback mix is used, so the fields have values even while the
  // override is off. A stored 0.6 becomes 60 here, and the override's onChanged divides by 100 on
  // the way back.
  const auto mix =
      settings.investmentAllocationOverride.value_or(app::SimulationInvestmentAllocationSettings::fallback());
  PercentageCompositionField::Values values;
  values.insertOrAssign("stock", mix.stock * 100);
  values.insertOrAssign("bond", mix.bond * 100);
  values.insertOrAssign("cash", mix.cash * 100);
  return values;
}

std::vector<CompositionEntry> compositionEntries(const std::vector<MixEntry>& entries) {
  std::vector<CompositionEntry> result;
  for (const auto& entry : entries) result.push_back({entry.key, entry.label});
  return result;
}

// The mix's columns change with the settings, so their tooltips follow each new set of entries.
void showTooltips(const PercentageCompositionField& mix, const std::vector<MixEntry>& entries) {
  for (const auto& entry : entries) {
    // An entry for which the mix has no field is skipped.
    if (PercentageTextField* field = mix.field(entry.key)) field->setToolTip(entry.tooltip);
  }
}

// Joins the entry keys after the prefix: "stock-" with keys a and b gives "stock-a,b". The name
// therefore changes with the columns, and composition() finds a mix by the start of its name.
QString mixKey(const char* prefix, const std::vector<MixEntry>& entries) {
  QStringList keys;
  for (const auto& entry : entries) keys << QString::fromStdString(entry.key);
  return QString::fromUtf8(prefix) + keys.join(QLatin1Char(','));
}

double totalOf(const PercentageCompositionField::Values& values) {
  double total = 0;
  for (const auto& [key, value] : values) total += value;
  return total;
}

// A key that is absent counts as a weight of 0, so a partial set of values can still be turned
// into a full allocation.
double valueOr0(const PercentageCompositionField::Values& values, const char* key) {
  const double* value = values.find(key);
  return value ? *value : 0;
}

// Rounds to the nearest whole number, halves away from zero, so 1234.5 gives "1235". Going through
// an integer also avoids the exponent form that QString::number uses for large doubles, which the
// digits-only field could not hold.
QString wholeNumber(double value) {
  return QString::number(static_cast<qlonglong>(std::llround(value)));
}

// An assumption chip of the summary: a muted label over a semi-bold value.
QWidget* summaryChip() {
  auto* chip = new QFrame;
  chip->setProperty("surface", "notice");
  auto* column = new QVBoxLayout(chip);
  column->setContentsMargins(Spacing::sm, Spacing::xs, Spacing::sm, Spacing::xs);
  column->setSpacing(0);
  // The label goes in before the value; renderSummaryChips finds the two by this order and writes
  // the texts, which start out blank.
  column->addWidget(mutedLabel({}));
  column->addWidget(titleLabel({}));
  return chip;
}

}  // namespace

// Turns typing into single commits: the callback runs when Enter is pressed, or when focus leaves
// with a text that differs from lastCommitted_. Installing itself as an event filter on the line
// edit lets it see focus changes without subclassing the field.
CommitField::CommitField(AffixedLineEdit* field, TextController* controller, std::function<void(const QString&)> commit,
                         QObject* parent)
    : QObject(parent), field_(field), controller_(controller), commit_(std::move(commit)) {
  lastCommitted_ = controller_->text();
  field_->lineEdit()->installEventFilter(this);
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, &CommitField::commitNow);
}

void CommitField::commitNow() {
  // The text is remembered before the callback runs, so a focus loss that the callback causes, or
  // that follows it, finds nothing new to commit. Typing 500 and pressing Enter commits once, and
  // leaving the field afterwards does not commit again. Enter itself commits even when the text is
  // unchanged.
  lastCommitted_ = controller_->text();
  commit_(lastCommitted_);
}

bool CommitField::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The comparison starts afresh on each focus gain, so a text set by the program while the
    // field was unfocused isn't taken for an edit when the user merely passes through.
    lastCommitted_ = controller_->text();
  } else if (event->type() == QEvent::FocusOut && controller_->text() != lastCommitted_) {
    commitNow();
  }
  // The event is only observed: the base class returns false, so the line edit still handles its
  // own focus change.
  return QObject::eventFilter(watched, event);
}

// The layout is fixed for the life of the form and selects exactly one builder. The controls are
// built first, then the watchers are set up, and sync runs last because it writes into the
// controls.
SimulationConfigForm::SimulationConfigForm(app::reactive::ProviderContainer& container, std::string planId,
                                           SimulationConfigFormLayout layout, QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)), layout_(layout) {
  setObjectName(QStringLiteral("simulation-config-form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  loading_ = mutedLabel(QStringLiteral("Loading…"));
  loading_->setAlignment(Qt::AlignCenter);
  column->addWidget(loading_);
  content_ = new QWidget;
  column->addWidget(content_);
  switch (layout_) {
    case SimulationConfigFormLayout::compactRunControls: buildMethodPicker(content_); break;
    case SimulationConfigFormLayout::settingsDrawer: buildDrawer(content_); break;
    case SimulationConfigFormLayout::runSummary: buildSummary(content_); break;
  }
  const auto schedule = [this] { nextSync_.request(); };
  // The selector reduces the review to "loading", "error" or the JSON of the draft settings. Other
  // parts of the review don't enter the watched value, since this form doesn't show them.
  auto review = std::make_unique<app::reactive::StateWatcher>(
      container_, app::planReviewProvider(planId_),
      [](const app::reactive::AsyncValue<app::PlanReviewState>& value) {
        if (value.isLoading()) return std::string("loading");
        if (value.hasError()) return std::string("error");
        return value.value().draftSimulationSettings.toJson().dump();
      },
      this);
  connect(review.get(), &app::reactive::StateWatcher::changed, this, schedule);
  watchers_.push_back(std::move(review));
  auto financials = std::make_unique<app::reactive::StateWatcher>(
      container_, app::currentFinancialStateProvider,
      [](const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& value) {
        return value.hasValue() ? value.value() : nullptr;
      },
      this);
  watchers_.push_back(std::move(financials));
  // Fills the form from the state as it is now, without waiting for a change to be reported.
  sync();
}

void SimulationConfigForm::buildMethodPicker(QWidget* host) {
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  // The order of the segments is a contract with render: index 0 is the random method and index 1
  // the resampled one, both here and in setSelected.
  method_ = new SegmentedSwitch(QStringLiteral("simulation-method"), QStringLiteral("Simulation method"),
                                {{QStringLiteral("random"), QStringLiteral("Monte Carlo")},
                                 {QStringLiteral("resampled"), QStringLiteral("Resampled History")}},
                                [this](int index) {
                                  // The draft is read at the time of the click and not captured
                                  // when the control is built, so the copy keeps edits made since.
                                  // If the review is loading or failed, the click saves nothing.
                                  if (const auto current = settings()) {
                                    save(current->copyWith({.mode = index == 0 ? Mode::random : Mode::resampled}));
                                  }
                                });
  method_->setToolTip(QStringLiteral("Select the simulation method for this plan."));
  row->addWidget(method_);
  row->addStretch();
}

// Returns a box that holds only the header. Callers append their controls through the box's layout
// and then add the box to a column, which gives it its parent.
QWidget* SimulationConfigForm::section(const QString& title, const QString& hint) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* header = new QFrame;
  header->setProperty("surface", "notice");
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(Spacing::md, Spacing::sm, Spacing::md, Spacing::sm);
  QLabel* heading = plainLabel(title);
  heading->setProperty("textRole", "title");
  heading->setProperty("weight", "semibold");
  headerColumn->addWidget(heading);
  headerColumn->addWidget(mutedLabel(hint));
  column->addWidget(header);
  return box;
}

// Builds a digits-only field tied to a controller that the form owns. The controller holds the
// text, the CommitField decides when it is committed, and the key serves as the object name and as
// the index into helpLines_ and fields_.
CommitField* SimulationConfigForm::textField(const QString& key, const QString& label, const QString& tooltip,
                                             const QString& help, TextController* controller,
                                             std::function<void(const QString&)> commit) {
  auto* field = new AffixedLineEdit(label, QString(), AffixedLineEdit::Side::suffix);
  field->setObjectName(key);
  field->lineEdit()->setObjectName(key + QStringLiteral("-input"));
  field->lineEdit()->setAccessibleName(label);
  // The pattern accepts digits and the empty text, but no sign or decimal point. Blank has to be
  // allowed because copyIntoFields shows a missing seed or floor as an empty field.
  field->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field->lineEdit()));
  field->lineEdit()->setAlignment(Qt::AlignRight);
  field->setToolTip(tooltip);
  field->setHelpText(help);
  // Keeps the normal help text, because apply puts an error message in its place and the help must
  // be restorable afterwards.
  helpLines_[key] = help;
  QLineEdit* edit = field->lineEdit();
  edit->setText(controller->text());
  // textEdited is emitted for the user's typing and not for setText, so a text that comes from the
  // controller isn't sent back to it.
  connect(edit, &QLineEdit::textEdited, controller, &TextController::setText);
  connect(controller, &TextController::textChanged, edit, [edit](const QString& text) {
    // Setting an equal text again would move the cursor to the end while the user is typing in the
    // middle.
    if (edit->text() != text) edit->setText(text);
  });
  auto* committing = new CommitField(field, controller, std::move(commit), this);
  fields_[key] = committing;
  return committing;
}

// Builds a percentage field for one assumption. The controller starts out empty and is listed in
// rates_ with its RateField, which is how copyIntoFields later finds the value to show. Negative
// input is allowed at this level, and editRate judges the text for the particular rate.
CommitField* SimulationConfigForm::rateField(const QString& key, const QString& label, const QString& tooltip,
                                             RateField rate) {
  auto* controller = new TextController({}, this);
  rates_.push_back({rate, controller});
  auto* field = new PercentageTextField(controller, {.label = label, .allowNegative = true});
  field->setObjectName(key);
  field->lineEdit()->setAccessibleName(label);
  field->setToolTip(tooltip);
  auto* committing = new CommitField(
      field, controller,
      [this, rate](const QString& text) {
        if (const auto current = settings()) {
          // When editRate gives no settings, nothing is saved and the draft keeps its former rate.
          if (auto next = editRate(*current, rate, text)) save(*next);
        }
      },
      this);
  fields_[key] = committing;
  return committing;
}

// Only builds the frame and records it in rateGroupWidgets_. placeRateGroups puts it into the
// grid, in the order in which the groups were recorded.
QWidget* SimulationConfigForm::rateGroup(const QString& title, const std::vector<QWidget*>& fields) {
  auto* group = new QFrame;
  group->setProperty("surface", "callout");
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(Spacing::md, Spacing::sm, Spacing::md, Spacing::sm);
  column->setSpacing(Spacing::sm);
  column->addWidget(titleLabel(title));
  for (QWidget* field : fields) column->addWidget(field);
  rateGroupWidgets_.push_back(group);
  return group;
}

// Builds the sections for both simulation methods at once. Switching the method then only changes
// which of them render makes visible, and the controls keep their state.
void SimulationConfigForm::buildDrawer(QWidget* host) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xl);

  // Investment allocation.
  QWidget* allocation =
      section(QStringLiteral("Investment allocation"),
              QStringLiteral("Choose whether simulation runs use each account composition or one allocation for all "
                             "investment accounts."));
  allocationMode_ = new SegmentedSwitch(
      QStringLiteral("simulation-investment-allocation-mode"), QStringLiteral("Investment allocation"),
      {{QStringLiteral("accountSettings"), QStringLiteral("Account settings")},
       {QStringLiteral("overrideAllInvestmentAccounts"), QStringLiteral("Override all investment accounts")}},
      [this](int index) {
        const auto current = settings();
        if (!current) return;
        SimulationSettings::Patch patch{.investmentAllocationMode =
                                            index == 0 ? AllocationMode::accountSettings
                                                       : AllocationMode::overrideAllInvestmentAccounts};
        // An override is seeded only on the first switch to it. One that is already stored is left
        // alone, so switching to account settings and back brings the earlier weights back. If the
        // current financials have no value, the seeding function receives null.
        if (index == 1 && !current->investmentAllocationOverride) {
          const auto state = container_.read(app::currentFinancialStateProvider);
          patch.investmentAllocationOverride =
              seededAllocationOverride(state.hasValue() ? state.value().get() : nullptr);
        }
        save(current->copyWith(patch));
      });
  allocationMode_->setToolTip(
      QStringLiteral("This affects simulation runs only. Projection keeps using each account "
                     "setting."));
  allocation->layout()->addWidget(allocationMode_);
  overridePanel_ = new QWidget;
  auto* overrideColumn = new QVBoxLayout(overridePanel_);
  overrideColumn->setContentsMargins(0, 0, 0, 0);
  overrideColumn->addWidget(titleLabel(QStringLiteral("Override allocation")));
  overrideColumn->addWidget(mutedLabel(QStringLiteral(
      "These stock, bond, and cash weights replace every investment account composition for simulation runs.")));
  overrideMix_ = new PercentageCompositionField(
      {.entries = {{"stock", QStringLiteral("Stock")},
                   {"bond", QStringLiteral("Bond")},
                   {"cash", QStringLiteral("Cash")}},
       .onChanged =
           [this](const PercentageCompositionField::Values& values) {
             const auto current = settings();
             // Totals outside the tolerance are not saved, so the draft keeps the last full mix
             // while the user is still changing weights. 60, 30 and 5 add up to 95 and are
             // dropped; 60, 30 and 10 are stored as 0.6, 0.3 and 0.1.
             if (!current || std::abs(totalOf(values) - 100) > compositionTolerance) return;
             save(current->copyWith({.investmentAllocationOverride = app::SimulationInvestmentAllocationSettings{
                                         .stock = valueOr0(values, "stock") / 100,
                                         .bond = valueOr0(values, "bond") / 100,
                                         .cash = valueOr0(values, "cash") / 100}}));
           },
       .tolerance = compositionTolerance,
       .tooltips = {{"stock", QStringLiteral("Percent allocated to stocks in every investment account.")},
                    {"bond", QStringLiteral("Percent allocated to bonds in every investment account.")},
                    {"cash", QStringLiteral("Percent allocated to cash in every investment account.")}},
       .totalTooltip = QStringLiteral("Allocation must total 100% before these settings are saved.")});
  overrideMix_->setObjectName(QStringLiteral("simulation-allocation-override"));
  overrideColumn->addWidget(overrideMix_);
  allocation->layout()->addWidget(overridePanel_);
  column->addWidget(allocation);

  // Success definition.
  QWidget* success = section(
      QStringLiteral("Success definition"),
      QString::fromUtf8("Every run must last the whole plan. Optionally it must also end at or above an amount, in "
                        "today's dollars — runs that finish below it count as failures."));
  // The key is captured by value because the callback outlives this function. The callback looks
  // the field up in fields_ when it runs, since the CommitField doesn't exist yet when the lambda
  // is made.
  const QString floorKey = QStringLiteral("simulation-terminal-net-worth-floor");
  CommitField* floor = textField(
      floorKey, QStringLiteral("Minimum ending net worth"),
      QStringLiteral("Runs ending below this amount count as failures, which lowers the reported success rate. Leave "
                     "blank to require survival only."),
      QString::fromUtf8("Blank means survival only · today's dollars"), &floor_, [this, floorKey](const QString& text) {
        if (const auto current = settings())
          apply(fields_[floorKey], helpLines_[floorKey], editTerminalNetWorthFloor(*current, text));
      });
  success->layout()->addWidget(floor->widget());
  column->addWidget(success);

  // Market assumptions (random method).
  marketSection_ = section(QStringLiteral("Market assumptions"),
                           QStringLiteral("Annual rate assumptions used when generating Monte Carlo paths."));
  auto* reset = new QPushButton(QStringLiteral("Reset assumptions"));
  reset->setObjectName(QStringLiteral("simulation-reset-assumptions"));
  reset->setAccessibleName(reset->text());
  connect(reset, &QPushButton::clicked, this, [this] {
    if (const auto current = settings()) save(current->copyWith({.assumptions = app::SimulationAssumptionsSettings{}}));
  });
  marketSection_->layout()->addWidget(reset);
  const QString meanTooltip = QStringLiteral("Expected annual average rate for this assumption.");
  // A derived figure and not an input: it sits among the stock fields, and render recalculates its
  // text from the assumptions.
  impliedGrowth_ = mutedLabel({});
  impliedGrowth_->setObjectName(QStringLiteral("simulation-implied-total-cagr"));
  // A braced list is evaluated from left to right, so the groups are recorded as inflation, cash,
  // stocks, bonds. That order decides their places in the grid.
  const std::vector<QWidget*> groups{
      rateGroup(QStringLiteral("Inflation"),
                {rateField(QStringLiteral("simulation-inflation-mean"), QStringLiteral("Mean"), meanTooltip,
                           RateField::inflationMean)
                     ->widget(),
                 rateField(QStringLiteral("simulation-inflation-std-dev"), QStringLiteral("Standard deviation"),
                           QStringLiteral("Expected annual variation around the mean. Higher values produce wider "
                                          "simulation outcomes."),
                           RateField::inflationStdDev)
                     ->widget()}),
      rateGroup(QStringLiteral("Cash"),
                {rateField(QStringLiteral("simulation-cash-interest-rate"), QStringLiteral("Interest rate"),
                           QStringLiteral("Expected annual return for cash accounts during Monte Carlo runs."),
                           RateField::cashInterestRate)
                     ->widget()}),
      rateGroup(QStringLiteral("Stocks"),
                {rateField(QStringLiteral("simulation-capital-growth-mean"),
                           QStringLiteral("Stock price growth (CAGR, excluding dividends)"),
                           QStringLiteral("Long-term compound annual stock price growth before dividends. Monte Carlo "
                                          "stock paths are centered on this compound rate even when volatility is "
                                          "non-zero."),
                           RateField::capitalGrowthMean)
                     ->widget(),
                 rateField(QStringLiteral("simulation-capital-growth-std-dev"), QStringLiteral("Annual volatility"),
                           QStringLiteral("Standard deviation of annual stock log returns. Higher values produce wider "
                                          "simulation outcomes without changing the selected price CAGR."),
                           RateField::capitalGrowthStdDev)
                     ->widget(),
                 rateField(QStringLiteral("simulation-dividend-yield"), QStringLiteral("Dividend yield"),
                           QStringLiteral("Expected annual stock dividend yield."), RateField::dividendYield)
                     ->widget(),
                 impliedGrowth_}),
      rateGroup(QStringLiteral("Bonds"),
                {rateField(QStringLiteral("simulation-bond-yield-mean"), QStringLiteral("Total return mean"),
                           meanTooltip, RateField::bondYieldMean)
                     ->widget(),
                 rateField(QStringLiteral("simulation-bond-yield-std-dev"), QStringLiteral("Total-return volatility"),
                           QStringLiteral("Standard deviation of annual bond total returns. The default 9.5% controls "
                                          "how widely returns vary; it is not additional interest income."),
                           RateField::bondYieldStdDev)
                     ->widget(),
                 rateField(QStringLiteral("simulation-bond-interest-yield"), QStringLiteral("Bond interest yield"),
                           QStringLiteral("Annual bond interest income. It must be nonnegative and is ordinary income "
                                          "in taxable accounts. This stays fixed in Monte Carlo runs; the total-return "
                                          "volatility is reflected in bond price changes."),
                           RateField::bondInterestYield)
                     ->widget()}),
  };
  auto* grid = new QWidget;
  rateGroups_ = new QGridLayout(grid);
  rateGroups_->setContentsMargins(0, 0, 0, 0);
  rateGroups_->setSpacing(groupGap);
  marketSection_->layout()->addWidget(grid);
  // Has to come after the grid and the groups have been made, as it moves the recorded groups into
  // rateGroups_.
  placeRateGroups();
  column->addWidget(marketSection_);

  // Historical dataset mix (resampled method).
  historicalSection_ =
      section(QStringLiteral("Historical dataset mix"),
              QStringLiteral("Choose how the historical stock and bond datasets are weighted for resampled-history "
                             "runs."));
  auto* resetMix = new QPushButton(QStringLiteral("Reset exposure"));
  resetMix->setObjectName(QStringLiteral("simulation-reset-exposure"));
  resetMix->setAccessibleName(resetMix->text());
  connect(resetMix, &QPushButton::clicked, this, [this] {
    if (const auto current = settings()) {
      // Both mixes go back in a single save, so no state with only one of them reset is ever
      // passed on. The mix fields follow when render sets their values from the new settings.
      save(current->copyWith({.stockInvestmentCombos = SimulationSettings::defaultStockInvestmentCombos(),
                              .bondInvestmentCombos = SimulationSettings::defaultBondInvestmentCombos()}));
    }
  });
  historicalSection_->layout()->addWidget(resetMix);
  // Takes a pointer to the member list of entries and not a copy. render replaces the contents of
  // that list when the settings change, and the callback must pair the values with the columns
  // shown now. The members live as long as the form, which also owns the mix.
  const auto mixField = [this](std::vector<MixEntry>* entries, bool stocks) {
    return new PercentageCompositionField(
        {.onChanged =
             [this, entries, stocks](const PercentageCompositionField::Values& values) {
               const auto current = settings();
               const auto combos = mixCombosFrom(*entries, values);
               // mixCombosFrom may give no result for the values; the draft is then left as it
               // was.
               if (!current || !combos) return;
               save(stocks ? current->copyWith({.stockInvestmentCombos = *combos})
                           : current->copyWith({.bondInvestmentCombos = *combos}));
             },
         .tolerance = compositionTolerance});
  };
  historicalSection_->layout()->addWidget(titleLabel(QStringLiteral("Stock exposure")));
  historicalSection_->layout()->addWidget(
      mutedLabel(QStringLiteral("Stock weights choose which historical stock series to sample.")));
  // Made without entries; render supplies the columns and values once settings are available.
  stockMix_ = mixField(&stockEntries_, true);
  historicalSection_->layout()->addWidget(stockMix_);
  historicalSection_->layout()->addWidget(titleLabel(QStringLiteral("Bond exposure")));
  historicalSection_->layout()->addWidget(
      mutedLabel(QStringLiteral("Bond weights choose which historical bond or Treasury series to sample.")));
  bondMix_ = mixField(&bondEntries_, false);
  historicalSection_->layout()->addWidget(bondMix_);
  column->addWidget(historicalSection_);

  // Run setup.
  QWidget* runSetup = section(QStringLiteral("Run setup"),
                              QStringLiteral("Configure the number of simulation paths and whether repeated runs "
                                             "should be reproducible."));
  const QString runsKey = QStringLiteral("simulation-run-count");
  const QString seedKey = QStringLiteral("simulation-random-seed");
  runSetup->layout()->addWidget(
      textField(runsKey, QStringLiteral("Run count"),
                QStringLiteral("Number of Monte Carlo simulation paths to run. Higher counts are slower but produce "
                               "smoother results."),
                QStringLiteral("More runs improve stability"), &runCount_,
                [this, runsKey](const QString& text) {
                  if (const auto current = settings())
                    apply(fields_[runsKey], helpLines_[runsKey], editRunCount(*current, text));
                })
          ->widget());
  runSetup->layout()->addWidget(
      textField(seedKey, QStringLiteral("Random seed"),
                QStringLiteral("Use a seed to make stochastic results repeatable. Leave blank for fresh randomness "
                               "each run."),
                QStringLiteral("Use blank value for fresh random values"), &randomSeed_,
                [this, seedKey](const QString& text) {
                  if (const auto current = settings())
                    apply(fields_[seedKey], helpLines_[seedKey], editRandomSeed(*current, text));
                })
          ->widget());
  column->addWidget(runSetup);
  column->addStretch();
}

void SimulationConfigForm::buildSummary(QWidget* host) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  // The chip container starts empty. renderSummaryChips adds chips through its layout, so the
  // layout has to be set on it here.
  chips_ = new QWidget;
  chips_->setObjectName(QStringLiteral("simulation-assumption-chips"));
  new FlowLayout(Spacing::sm, Spacing::sm, chips_);
  summary_ = new AssumptionsDisclosure(container_, planId_, "simulation", QString(), nullptr, chips_);
  column->addWidget(summary_);
}

// Places the groups row by row for the current width. With two columns, the group at index 3 lands
// in row 1, column 1; with one column it lands in row 3, column 0.
void SimulationConfigForm::placeRateGroups() {
  // resizeEvent calls this in every layout, but only the drawer has rate groups.
  if (!rateGroups_) return;
  const int columns = width() >= twoGroupsWidth ? 2 : 1;
  // Most resizes don't cross the threshold, and for those the grid is left as it is.
  if (columns == rateColumns_) return;
  rateColumns_ = columns;
  // Every group is taken out before any is put back, so none is listed in two cells. removeWidget
  // only ends the layout's hold on the widget and doesn't delete it.
  for (QWidget* group : rateGroupWidgets_) rateGroups_->removeWidget(group);
  for (size_t i = 0; i < rateGroupWidgets_.size(); ++i) {
    rateGroups_->addWidget(rateGroupWidgets_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
}

void SimulationConfigForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeRateGroups();
}

// Gives a copy of the draft, or nothing while the review is loading or has failed. Every edit
// starts here, so it builds on the latest draft, and callers must drop the edit when nothing comes
// back.
std::optional<SimulationSettings> SimulationConfigForm::settings() const {
  const auto review = container_.read(app::planReviewProvider(planId_));
  if (review.isLoading() || review.hasError()) return std::nullopt;
  return review.value().draftSimulationSettings;
}

// Shows the outcome of an edit at its field: an error text takes the place of the help and marks
// the field invalid, and an edit without an error restores both. Saving depends only on whether
// the edit carries settings, so a rejected text stays visible while the draft is unchanged.
void SimulationConfigForm::apply(CommitField* field, const QString& help, const SettingsEdit& edit) {
  field->widget()->setHelpText(edit.error.isEmpty() ? help : edit.error);
  field->widget()->setProperty("invalid", !edit.error.isEmpty());
  if (edit.settings) save(*edit.settings);
}

void SimulationConfigForm::save(const SimulationSettings& settings) {
  // Recorded before the notifier is called, so that a sync set off by the update already
  // recognizes these settings as the form's own.
  emittedSettings_ = settings.toJson().dump();
  try {
    container_.notifier(app::planReviewProvider(planId_))->updateDraftSimulationSettings(settings);
  } catch (...) {
    app::reportUnexpectedError("update simulation settings", std::current_exception());
  }
}

// Brings the form in line with the review. Visibility is settled first, as loading and failure
// have no settings to show; after that, the JSON text of the draft decides whether there is
// anything to do.
void SimulationConfigForm::sync() {
  const auto review = container_.read(app::planReviewProvider(planId_));
  loading_->setVisible(review.isLoading());
  content_->setVisible(!review.isLoading() && !review.hasError());
  // The error view is made on the first failure and reused for later ones, hidden in between. Its
  // retry action invalidates the provider, which makes the review load again.
  if (review.hasError() && !error_) {
    error_ = new AppErrorState(QStringLiteral("load simulation settings"), std::nullopt,
                               [this] { container_.invalidate(app::planReviewProvider(planId_)); });
    layout()->addWidget(error_);
  }
  if (error_) error_->setVisible(review.hasError());
  if (review.isLoading() || review.hasError()) return;
  const SimulationSettings& settings = review.value().draftSimulationSettings;
  const std::string shown = settings.toJson().dump();
  // Unchanged settings end the sync before any field is touched. shownSettings_ also survives
  // loading and failure, so a reload that brings the same draft back leaves half-typed text in
  // place.
  if (shown == shownSettings_) return;
  shownSettings_ = shown;
  // The form's own edit coming back keeps what the user typed in the other fields.
  if (shown != emittedSettings_) copyIntoFields(settings);
  render(settings);
}

// Overwrites what is typed in the number and rate fields with the stored values. Setting a
// controller's text doesn't commit it, since commits come only from Enter or a loss of focus, so
// this causes no save.
void SimulationConfigForm::copyIntoFields(const SimulationSettings& settings) {
  runCount_.setText(QString::number(settings.runCount));
  // A missing seed or floor is shown as blank, which keeps it distinct from a stored 0.
  randomSeed_.setText(settings.randomSeed ? QString::number(*settings.randomSeed) : QString());
  floor_.setText(settings.terminalNetWorthFloor ? wholeNumber(*settings.terminalNetWorthFloor) : QString());
  for (const RateBinding& binding : rates_) {
    binding.controller->setText(percentPointsText(rateValue(settings.assumptions, binding.rate)));
  }
  // Errors belonged to the texts that were just replaced, so they are cleared with them. textField
  // writes helpLines_ and fields_ under the same key, which is why the lookup finds a field for
  // each help line.
  for (const auto& [key, help] : helpLines_) {
    fields_[key]->widget()->setHelpText(help);
    fields_[key]->widget()->setProperty("invalid", false);
  }
}

// Writes settings into whichever controls this layout has. It leaves the typed fields to
// copyIntoFields, so it can also run after the form's own edits without disturbing them.
void SimulationConfigForm::render(const SimulationSettings& settings) {
  const bool random = settings.mode == Mode::random;
  if (method_) method_->setSelected(random ? 0 : 1);
  if (allocationMode_) {
    const bool override = settings.investmentAllocationMode == AllocationMode::overrideAllInvestmentAccounts;
    allocationMode_->setSelected(override ? 1 : 0);
    overridePanel_->setVisible(override);
    // The values are set even while the panel is hidden, so it is up to date when it appears.
    overrideMix_->setValues(overridePercents(settings));
  }
  if (marketSection_) {
    marketSection_->setVisible(random);
    historicalSection_->setVisible(!random);
    impliedGrowth_->setText(QStringLiteral("Implied total CAGR: ") +
                            summaryPercent(impliedTotalGrowth(settings.assumptions)) +
                            QStringLiteral(" with dividends reinvested quarterly"));
    // The member lists are renewed before the mixes, because the mixes' onChanged callbacks read
    // them to match values to entries.
    stockEntries_ = stockMixEntries(settings);
    bondEntries_ = bondMixEntries(settings);
    stockMix_->setEntries(compositionEntries(stockEntries_), stockMixValues(settings));
    // The object name is derived from the entries and has to be renewed along with them.
    stockMix_->setObjectName(mixKey("stock-", stockEntries_));
    showTooltips(*stockMix_, stockEntries_);
    bondMix_->setEntries(compositionEntries(bondEntries_), bondMixValues(settings));
    bondMix_->setObjectName(mixKey("bond-", bondEntries_));
    showTooltips(*bondMix_, bondEntries_);
  }
  if (summary_) {
    summary_->setSummary(simulationRunSummaryLine(settings));
    renderSummaryChips(settings);
  }
}

// Collects the label and value pairs for the current method first and then fits the chips to them.
// The random method always gives eight pairs; the number for resampled history depends on how many
// exposures are above zero.
void SimulationConfigForm::renderSummaryChips(const SimulationSettings& settings) {
  std::vector<std::pair<QString, QString>> items{
      {QStringLiteral("Investment allocation"), investmentAllocationSummaryValue(settings)}};
  const auto& a = settings.assumptions;
  if (settings.mode == Mode::random) {
    items.insert(items.end(), {{QStringLiteral("Inflation mean"), summaryPercent(a.inflation.mean)},
                               {QStringLiteral("Cash interest"), summaryPercent(a.cashInterestRate)},
                               {QStringLiteral("Stock price CAGR"), summaryPercent(a.capitalGrowthRate.mean)},
                               {QStringLiteral("Total stock CAGR"), summaryPercent(impliedTotalGrowth(a))},
                               {QStringLiteral("Dividend yield"), summaryPercent(a.dividendYield)},
                               {QStringLiteral("Bond total return mean"), summaryPercent(a.bondYield.mean)},
                               {QStringLiteral("Bond interest yield"), summaryPercent(a.bondInterestYield)}});
  } else {
    items.emplace_back(QStringLiteral("Bond interest yield"), summaryPercent(a.bondInterestYield));
    // Adds one pair for each entry with weight, such as the title, a colon and the entry's label
    // with its percentage. The values must hold a key for every entry, since they are looked up
    // with at().
    const auto exposure = [&items](const QString& title, const std::vector<MixEntry>& entries,
                                   const MixValues& values) {
      bool any = false;
      for (const auto& entry : entries) {
        const double value = values.at(entry.key);
        // Written as a negation so that a NaN is skipped along with zero and negative weights.
        if (!(value > 0)) continue;
        any = true;
        items.emplace_back(title + QStringLiteral(": ") + entry.label,
                           QString::fromStdString(app::formatPercentagePoints(value)) + QStringLiteral("%"));
      }
      // A mix without any positive weight still gets one chip, so its absence is stated and not
      // just left out.
      if (!any) items.emplace_back(title, QStringLiteral("No non-zero exposure"));
    };
    exposure(QStringLiteral("Stock exposure"), stockMixEntries(settings), stockMixValues(settings));
    exposure(QStringLiteral("Bond exposure"), bondMixEntries(settings), bondMixValues(settings));
  }
  // Chips are reused and never removed. Going from eight pairs to five leaves eight chips, of
  // which the last three are hidden below, and going back needs no new ones.
  while (chipWidgets_.size() < items.size()) {
    chipWidgets_.push_back(summaryChip());
    chips_->layout()->addWidget(chipWidgets_.back());
  }
  for (size_t i = 0; i < chipWidgets_.size(); ++i) {
    chipWidgets_[i]->setVisible(i < items.size());
    if (i >= items.size()) continue;
    // findChildren returns the labels in the order in which summaryChip added them: the caption at
    // 0 and the value at 1. Another label inside the chip would shift these positions.
    const auto labels = chipWidgets_[i]->findChildren<QLabel*>();
    labels[0]->setText(items[i].first);
    labels[1]->setText(items[i].second);
  }
}

// Gives null for an unknown key, and also for a field that the chosen layout did not build. Using
// find keeps the lookup from adding an empty entry, as operator[] would.
CommitField* SimulationConfigForm::field(const QString& key) const {
  const auto found = fields_.find(key);
  return found == fields_.end() ? nullptr : found->second;
}

// Matches by the start of the object name, because the stock and bond names end in their current
// keys: "stock-" finds the stock mix whatever its columns are. Mixes that this layout did not
// build are null and skipped, and the first match wins.
PercentageCompositionField* SimulationConfigForm::composition(const QString& name) const {
  for (PercentageCompositionField* field : {overrideMix_, stockMix_, bondMix_}) {
    if (field && field->objectName().startsWith(name)) return field;
  }
  return nullptr;
}

}  // namespace kestrova::ui
