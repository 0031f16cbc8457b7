/*
 * Keeps one fixed list of rate rows and, on each render, decides which of them show and where
 * their numbers come from. solverMarketMode reduces the draft to a few flags, and the callbacks
 * stored with a row answer from those flags, so a render is mostly one loop over rows_. With quick
 * numbers, an edit goes through write, which sends a changed copy of the draft to the solver
 * notifier; render then reads the session's draft back into the fields. With a saved plan, the
 * rates come from the plan or from the Simulation settings and show as text. draft_ and planId_
 * hold what the last render saw, for edits and clicks that happen between renders.
 */
#include "ui/pages/solver/solver_market_assumptions_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/plan/ordered_composition.h"
#include "app/plan/plan_assumptions_summary.h"
#include "app/shaping/formatting.h"
#include "app/state/solver/solver_provider.h"
#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "ui/controls/derived_value.h"
#include "ui/controls/flow_layout.h"
#include "ui/pages/solver/solver_number_field.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// The order matters: updatedAllocation turns a key's position into an index into {stock, bond,
// cash}, and the constructor pairs the same positions with its labels and members. A reordering
// here has to be made in both places.
const std::vector<std::string>& allocationKeys() {
  static const std::vector<std::string> keys{"allocation.stock", "allocation.bond", "allocation.cash"};
  return keys;
}

// The mix to display while the draft stores none. It has to equal the fallback in
// updatedAllocation, otherwise the first edit would start from other shares than the ones on
// screen.
engine::QuickPlanAllocation shownAllocation(const app::QuickSolverInputs& quick) {
  return quick.allocation.value_or(engine::QuickPlanAllocation{.stock = 0.6, .bond = 0.3, .cash = 0.1});
}

// Without simulation settings the rows fall back to the default-constructed assumptions, so the
// read callbacks need no null check of their own.
app::SimulationAssumptionsSettings simulationAssumptions(const SolverPageInputs& inputs) {
  return inputs.simulationSettings ? inputs.simulationSettings->assumptions : app::SimulationAssumptionsSettings{};
}

// Summarizes the plan anew on each call, and each visible row that needs a plan rate makes its own
// call. Without a source plan it gives a default summary instead of dereferencing null.
app::PlanAssumptionsSummary planRates(const SolverPageInputs& inputs) {
  return inputs.sourcePlan ? app::summarizePlanAssumptions(*inputs.sourcePlan) : app::PlanAssumptionsSummary{};
}

// Takes a fraction, not percentage points: 0.065 becomes "6.5%".
QString oneDecimalPercent(double fraction) {
  return qs(engine::fixedText(fraction * 100, 1)) + QStringLiteral("%");
}

// Visibility test for the rows that stay in every mode. Cash interest and bond interest yield use
// it because they still apply when the other returns come from market history.
bool always(const SolverMarketMode&) {
  return true;
}

}  // namespace

// At most one of steady, historical and random comes out true, and the row tests rely on that.
// Without a required success rate the mode is steady whatever model the draft names; quick and
// forReturn are independent of that choice.
SolverMarketMode solverMarketMode(const app::SolverDraft& draft, bool quick) {
  SolverMarketMode mode;
  mode.quick = quick;
  mode.steady = !draft.requireSuccessRate;
  mode.forReturn = draft.question == app::SolverQuestion::requiredReturn;
  // The required-return question overrides the draft's model with random annual rates. A draft
  // that still holds resampledHistory therefore gives random, not historical, once a success rate
  // is required, and the stored model itself is left untouched.
  const app::SolverMarketModel model = mode.forReturn ? app::SolverMarketModel::randomAnnualRate : draft.marketModel;
  mode.historical = !mode.steady && model == app::SolverMarketModel::resampledHistory;
  mode.random = !mode.steady && model == app::SolverMarketModel::randomAnnualRate;
  return mode;
}

// The mix opens the text only for quick numbers: stored shares of 0.6, 0.3 and 0.1 give "60/30/10
// stocks/bonds/cash". A saved plan names where its assumptions are kept instead.
QString solverMarketSummary(const app::SolverDraft& draft, const SolverMarketMode& mode) {
  const engine::QuickPlanAllocation mix = shownAllocation(draft.quickInputs);
  const QString allocation = qs(app::formatPercentagePoints(mix.stock * 100)) + QStringLiteral("/") +
                             qs(app::formatPercentagePoints(mix.bond * 100)) + QStringLiteral("/") +
                             qs(app::formatPercentagePoints(mix.cash * 100)) + QStringLiteral(" stocks/bonds/cash");
  if (mode.quick) {
    if (mode.steady) return allocation + QStringLiteral(" · steady annual rates");
    if (mode.historical) return allocation + QStringLiteral(" · historical market returns · plan cash assumptions");
    return allocation + QStringLiteral(" · random annual rates");
  }
  if (mode.steady) return QStringLiteral("Plan Settings · steady annual rates");
  if (mode.historical) return QStringLiteral("Historical market returns · plan cash assumptions");
  return QStringLiteral("Saved Simulation assumptions · random annual rates");
}

// The key must be one of allocationKeys; anything else throws ArgumentError rather than changing
// the wrong share. The stored value is not modified, the caller assigns the result.
engine::QuickPlanAllocation updatedAllocation(const std::optional<engine::QuickPlanAllocation>& stored,
                                              const std::string& key, double fraction) {
  const engine::QuickPlanAllocation start =
      stored.value_or(engine::QuickPlanAllocation{.stock = 0.6, .bond = 0.3, .cash = 0.1});
  const auto& keys = allocationKeys();
  const auto position = std::find(keys.begin(), keys.end(), key);
  if (position == keys.end()) throw engine::ArgumentError("Unknown allocation field", "field");
  // The key's position tells the rebalancing which share was edited. For "allocation.bond" that is
  // index 1, so `fraction` is the new bond share and the stock and cash shares are adjusted around
  // it. The result is read back in the same order.
  const std::vector<double> shares = app::rebalanceOrderedComposition(static_cast<size_t>(position - keys.begin()),
                                                                      {start.stock, start.bond, start.cash}, fraction);
  return {.stock = shares[0], .bond = shares[1], .cash = shares[2]};
}

SolverMarketAssumptionsPanel::SolverMarketAssumptionsPanel(app::reactive::ProviderContainer& container,
                                                           OpenPlanTab openTab, QWidget* parent)
    : QWidget(parent), container_(container), openTab_(std::move(openTab)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new DisclosureSection(QStringLiteral("solver-quick-market-section"),
                                   QStringLiteral("Portfolio and market assumptions"), this);
  layout->addWidget(section_);
  rowsHost_ = new QWidget(section_);
  auto* flow = new FlowLayout(Spacing::md, Spacing::md, rowsHost_);
  flow->setContentsMargins(0, 0, 0, 0);
  section_->body()->addWidget(rowsHost_);

  using Mode = SolverMarketMode;
  const auto notHistorical = [](const Mode& m) { return !m.historical; };
  const auto random = [](const Mode& m) { return m.random; };
  const auto historical = [](const Mode& m) { return m.historical; };
  // Same order as allocationKeys, since the loop below takes the key and the member by one shared
  // index.
  const std::vector<std::pair<QString, double engine::QuickPlanAllocation::*>> mix{
      {QStringLiteral("Stocks"), &engine::QuickPlanAllocation::stock},
      {QStringLiteral("Bonds"), &engine::QuickPlanAllocation::bond},
      {QStringLiteral("Cash"), &engine::QuickPlanAllocation::cash}};
  for (size_t i = 0; i < mix.size(); ++i) {
    // Copied into the callbacks by value, because they run long after the loop has ended.
    const std::string key = allocationKeys()[i];
    const auto member = mix[i].second;
    addRate(
        QStringLiteral("quick-") + qs(key), mix[i].first, [](const Mode& m) { return m.quick; },
        [member](const SolverPageInputs& in, const Mode&) {
          return shownAllocation(in.session.draft.quickInputs).*member;
        },
        [key](app::SolverDraft& draft, double fraction) {
          // Setting one share stores all three, so after the first edit the draft holds an
          // explicit allocation and the fallback mix no longer applies.
          draft.quickInputs.allocation = updatedAllocation(draft.quickInputs.allocation, key, fraction);
        },
        key);
  }
  addHistorical(QStringLiteral("Stock total return"), historical);
  addHistorical(QStringLiteral("Dividend yield"), historical);
  // Hidden for the required-return question as well as for history: there the stock return is what
  // the solver looks for, not something to enter.
  addRate(
      QStringLiteral("quick-stock-growth"), QStringLiteral("Stock price growth (excluding dividends)"),
      [](const Mode& m) { return !m.historical && !m.forReturn; },
      [](const SolverPageInputs& in, const Mode& m) {
        // The fallback is what the field displays while the draft holds no rate; it is not written
        // to the draft. A value appears there only once the user edits the field.
        if (m.quick) return in.session.draft.quickInputs.assumptions.capitalGrowthRate.value_or(0.065);
        return m.random ? simulationAssumptions(in).capitalGrowthRate.mean : planRates(in).capitalGrowth;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.capitalGrowthRate = r; },
      "assumptions.capitalGrowthRate");
  // Taken from the row just added, so these two lines must directly follow their addRate call. The
  // pointers are to the widgets, not to the Row, and stay good when rows_ grows and moves its
  // elements.
  stockGrowth_ = rows_.back().field;
  planStockGrowth_ = rows_.back().value;
  addRate(
      QStringLiteral("quick-dividend-yield"), QStringLiteral("Stock dividend yield"), notHistorical,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.dividendYield.value_or(0.035);
        return m.random ? simulationAssumptions(in).dividendYield : planRates(in).dividendYield;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.dividendYield = r; }, "assumptions.dividendYield");
  // One row serves two stored values. For quick numbers the required-return question reads and
  // writes the draft's returnStandardDeviation, and other questions use the quick
  // capitalGrowthStandardDeviation. A saved plan shows the simulation's figure either way.
  addRate(
      QStringLiteral("quick-stock-volatility"), QStringLiteral("Stock return volatility"), random,
      [](const SolverPageInputs& in, const Mode& m) {
        if (!m.quick) return simulationAssumptions(in).capitalGrowthRate.stdDev;
        if (m.forReturn) return in.session.draft.returnStandardDeviation;
        return in.session.draft.quickInputs.assumptions.capitalGrowthStandardDeviation.value_or(0.19);
      },
      [](app::SolverDraft& d, double r) {
        // The draft passed in is asked for its question, since this callback gets no mode. It must
        // choose the same value as the read callback above, or an edit would seem to vanish on the
        // next render.
        if (d.question == app::SolverQuestion::requiredReturn) {
          d.returnStandardDeviation = r;
        } else {
          d.quickInputs.assumptions.capitalGrowthStandardDeviation = r;
        }
      },
      "assumptions.capitalGrowthStandardDeviation");
  volatility_ = rows_.back().field;
  planVolatility_ = rows_.back().value;
  // In historical mode m.random is false, so a saved plan's figure comes from the plan rather than
  // from the Simulation settings. That is the "plan cash assumptions" part of the summary.
  addRate(
      QStringLiteral("quick-cash-interest"), QStringLiteral("Cash interest rate"), always,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.cashInterestRate.value_or(0.03);
        return m.random ? simulationAssumptions(in).cashInterestRate : planRates(in).cashInterest;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.cashInterestRate = r; },
      "assumptions.cashInterestRate");
  addHistorical(QStringLiteral("Bond total return"), historical);
  addRate(
      QStringLiteral("quick-bond-yield"), QStringLiteral("Bond total return"), notHistorical,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.bondYield.value_or(0.05);
        return m.random ? simulationAssumptions(in).bondYield.mean : planRates(in).bondYield;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.bondYield = r; }, "assumptions.bondYield");
  // Kept so that render can attach the quick inputs' validation message to this field;
  // bondInterest_ is kept for the same reason.
  bondYield_ = rows_.back().field;
  addRate(
      QStringLiteral("quick-bond-volatility"), QStringLiteral("Bond return volatility"), random,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.bondYieldStandardDeviation.value_or(0.095);
        return simulationAssumptions(in).bondYield.stdDev;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.bondYieldStandardDeviation = r; },
      "assumptions.bondYieldStandardDeviation");
  addRate(
      QStringLiteral("quick-bond-interest-yield"), QStringLiteral("Bond interest yield"), always,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.bondInterestYield.value_or(0.035);
        return m.random ? simulationAssumptions(in).bondInterestYield : planRates(in).bondInterestYield;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.bondInterestYield = r; },
      "assumptions.bondInterestYield");
  bondInterest_ = rows_.back().field;
  addHistorical(QStringLiteral("Inflation"), historical);
  // Shares its label with the historical row above it. Their visibility tests are opposites, so
  // exactly one of the two shows.
  addRate(
      QStringLiteral("quick-inflation"), QStringLiteral("Inflation"), notHistorical,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.inflationRate.value_or(0.03);
        return m.random ? simulationAssumptions(in).inflation.mean : planRates(in).inflation;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.inflationRate = r; }, "assumptions.inflationRate");
  addRate(
      QStringLiteral("quick-inflation-volatility"), QStringLiteral("Inflation volatility"), random,
      [](const SolverPageInputs& in, const Mode& m) {
        if (m.quick) return in.session.draft.quickInputs.assumptions.inflationStandardDeviation.value_or(0.04);
        return simulationAssumptions(in).inflation.stdDev;
      },
      [](app::SolverDraft& d, double r) { d.quickInputs.assumptions.inflationStandardDeviation = r; },
      "assumptions.inflationStandardDeviation");

  auto* buttons = new QWidget(section_);
  auto* buttonRow = new FlowLayout(Spacing::sm, Spacing::sm, buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  editSimulation_ = new QPushButton(QStringLiteral("Edit Simulation assumptions"), buttons);
  editSimulation_->setObjectName(QStringLiteral("solver-edit-simulation-assumptions"));
  editPlan_ = new QPushButton(QStringLiteral("Edit Plan Settings assumptions"), buttons);
  editPlan_->setObjectName(QStringLiteral("solver-edit-plan-assumptions"));
  for (QPushButton* button : {editSimulation_, editPlan_}) {
    button->setProperty("variant", "text");
    buttonRow->addWidget(button);
  }
  editSimulation_->setIcon(icon(IconName::analyticsBars, QPalette::Highlight));
  editPlan_->setIcon(icon(IconName::tune, QPalette::Highlight));
  // planId_ is read at the moment of the click, so one connection serves whichever plan was
  // rendered last. It is empty for quick numbers, and then nothing opens.
  connect(editSimulation_, &QPushButton::clicked, this, [this] {
    if (!planId_.empty()) openTab_(planId_, app::PlanWorkspaceTab::simulation);
  });
  connect(editPlan_, &QPushButton::clicked, this, [this] {
    if (!planId_.empty()) openTab_(planId_, app::PlanWorkspaceTab::assumptions);
  });
  section_->body()->addWidget(buttons);
}

// Puts both a field and a read-only value in the layout for the same rate; render shows at most
// one of them. The field works in percentage points and the callbacks in fractions: with a
// displayScale of 100, typing 6.5 calls `change` with 0.065.
void SolverMarketAssumptionsPanel::addRate(const QString& key, const QString& label,
                                           std::function<bool(const SolverMarketMode&)> visible,
                                           std::function<double(const SolverPageInputs&, const SolverMarketMode&)> read,
                                           std::function<void(app::SolverDraft&, double)> change,
                                           const std::string& touchedKey) {
  Row row{.visible = std::move(visible), .read = std::move(read), .touchedKey = touchedKey};
  row.field = new SolverNumberField(container_,
                                    {.key = key,
                                     .kind = SolverNumberField::Kind::percentage,
                                     .label = label,
                                     .displayScale = 100,
                                     .onChanged =
                                         [this, change = std::move(change), touchedKey](std::optional<double> rate) {
                                           // An empty optional is dropped, so clearing the text
                                           // never removes a rate from the draft.
                                           if (rate) write(change, *rate, touchedKey);
                                         }},
                                    rowsHost_);
  row.value = new DerivedValue(250, label, QString(), std::nullopt, rowsHost_);
  rowsHost_->layout()->addWidget(row.field);
  rowsHost_->layout()->addWidget(row.value);
  rows_.push_back(std::move(row));
}

// The row gets neither a field nor a read callback. render recognizes it by the null field and
// must not call read on it.
void SolverMarketAssumptionsPanel::addHistorical(const QString& label,
                                                 std::function<bool(const SolverMarketMode&)> visible) {
  Row row{.visible = std::move(visible)};
  row.value = new DerivedValue(250, label, QStringLiteral("Uses historical data"), std::nullopt, rowsHost_);
  rowsHost_->layout()->addWidget(row.value);
  rows_.push_back(std::move(row));
}

// Works on a copy of the last rendered draft, so the panel's own state changes only through
// render. The touched key is recorded together with the value, which is what removes the "assumed"
// mark from the field.
void SolverMarketAssumptionsPanel::write(const std::function<void(app::SolverDraft&, double)>& change, double rate,
                                         const std::string& key) {
  app::SolverDraft draft = draft_;
  change(draft, rate);
  // The volatility row has one fixed key but two places to store its value. The key recorded here
  // has to follow the question just as the row's callbacks do, and render looks up the same name.
  const std::string touched =
      key == "assumptions.capitalGrowthStandardDeviation" && draft.question == app::SolverQuestion::requiredReturn
          ? "returnStandardDeviation"
          : key;
  container_.notifier(app::solverProvider)->updateDraft(draft.touch(touched));
}

// Safe to call repeatedly, as it adds no widgets. The draft and plan id are stored first because
// the rest of the method, and later edits and clicks, work from them.
void SolverMarketAssumptionsPanel::render(const SolverPageInputs& inputs) {
  draft_ = inputs.session.draft;
  planId_ = inputs.sourcePlan ? inputs.sourcePlan->id : std::string();
  const SolverMarketMode mode = solverMarketMode(draft_, inputs.sourcePlan == nullptr);
  section_->setSummary(solverMarketSummary(draft_, mode));
  const QString growthLabel = mode.random ? QStringLiteral("Stock price growth (CAGR, excluding dividends)")
                                          : QStringLiteral("Stock price growth (excluding dividends)");
  const QString volatilityLabel =
      mode.forReturn ? QStringLiteral("Total stock return volatility") : QStringLiteral("Stock return volatility");
  stockGrowth_->setLabel(growthLabel);
  volatility_->setLabel(volatilityLabel);
  // DerivedValue gets its label at construction, so the two captions that depend on the mode are
  // changed by finding the inner label by its text role. The accessible name is set separately to
  // match.
  for (auto [value, label] : {std::pair{planStockGrowth_, growthLabel}, std::pair{planVolatility_, volatilityLabel}}) {
    // The caption over the value: its small label.
    for (QLabel* caption : value->findChildren<QLabel*>()) {
      if (caption->property("textRole") == QStringLiteral("small")) setLabelText(caption, label);
    }
    value->setAccessibleName(label);
  }
  const bool enabled = !inputs.running();
  for (const Row& row : rows_) {
    const bool visible = row.visible(mode);
    // Historical rows stop here, before the call to row.read, which is empty for them and would
    // throw.
    if (!row.field) {
      setShown(row.value, visible);
      continue;
    }
    setShown(row.field, visible && mode.quick);
    setShown(row.value, visible && !mode.quick);
    // Hidden rows keep their old number. They are filled again as soon as a render makes them
    // visible.
    if (!visible) continue;
    const double value = row.read(inputs, mode);
    if (mode.quick) {
      row.field->setValue(value);
      // "assumed" stays next to the label until the user has edited this very value. For the
      // required-return question the volatility field checks returnStandardDeviation, so an edit
      // made under another question does not count for it.
      const std::string touched =
          row.field == volatility_ && mode.forReturn ? "returnStandardDeviation" : row.touchedKey;
      row.field->setSource(draft_.touchedFields.contains(touched) ? std::nullopt
                                                                  : std::optional(QStringLiteral("assumed")));
      row.field->setEnabled(enabled);
    } else {
      row.value->setValue(oneDecimalPercent(value));
    }
  }
  const app::QuickSolverInputs& quick = draft_.quickInputs;
  // Passing nullopt clears an earlier message once the inputs are valid again.
  bondYield_->setErrorText(quick.bondYieldValidationError() ? std::optional(qs(*quick.bondYieldValidationError()))
                                                            : std::nullopt);
  bondInterest_->setErrorText(quick.bondInterestYieldValidationError()
                                  ? std::optional(qs(*quick.bondInterestYieldValidationError()))
                                  : std::nullopt);
  // Historical mode shows both buttons, because the mix is edited with the simulation and the cash
  // assumptions with the plan. Steady shows only the plan button, random only the simulation one,
  // and quick numbers show neither.
  setShown(editSimulation_, !mode.quick && (mode.random || mode.historical));
  setShown(editPlan_, !mode.quick && (mode.steady || mode.historical));
  editSimulation_->setText(mode.historical ? QStringLiteral("Edit historical mix")
                                           : QStringLiteral("Edit Simulation assumptions"));
  editSimulation_->setAccessibleName(editSimulation_->text());
  editPlan_->setAccessibleName(editPlan_->text());
}

}  // namespace kestrova::ui
