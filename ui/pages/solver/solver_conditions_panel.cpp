/*
 * Shows the draft's success-rate, market and floor conditions and sends the user's changes back to
 * the solver provider. The constructor builds the controls without their values; render() copies
 * the draft into them, and each change goes through edit(), which sends a changed copy of that
 * draft. Because Qt's change signals also fire for values set from code, render() blocks them on
 * the checkboxes and the slider. The slider has a second path, which saves its value to the global
 * settings.
 */
#include "ui/pages/solver/solver_conditions_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/data/global_settings.h"
#include "app/services/app_error_log.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/slider_value_bubbles.h"
#include "ui/pages/solver/solver_number_field.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// The inputs card's summary uses the same conversion, so a rate reads as the same percentage in
// both places.
int percentOf(double rate) {
  return static_cast<int>(app::GlobalSettings::successRatePercent(rate));
}

// Overrides the draft's choice without changing it, so the user's own model is back in force as
// soon as another question is chosen.
app::SolverMarketModel modelInForce(const app::SolverDraft& draft) {
  return draft.question == app::SolverQuestion::requiredReturn ? app::SolverMarketModel::randomAnnualRate
                                                               : draft.marketModel;
}

// Becomes the end of the dropdown's object name, so changing these strings changes the name the
// widget can be found by.
QString modelName(app::SolverMarketModel model) {
  return model == app::SolverMarketModel::randomAnnualRate ? QStringLiteral("randomAnnualRate")
                                                           : QStringLiteral("resampledHistory");
}

QCheckBox* switchRow(const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setAccessibleName(text);
  return box;
}

}  // namespace

QString solverSuccessRateLabel(double rate) {
  // Compares the converted whole percentage with 90, which avoids an exact comparison of
  // floating-point rates.
  const int percent = percentOf(rate);
  const QString text = QString::number(percent) + QStringLiteral("%");
  return percent == 90 ? text + QStringLiteral(" recommended") : text;
}

QString solverConditionsSummary(const app::SolverDraft& draft) {
  // Without a required rate the ending floor is left out of the line, even if the draft asks for
  // one. With both, a rate of 0.9 reads "Require 90% success with your ending floor · random
  // simulations".
  if (!draft.requireSuccessRate) return QStringLiteral("Fast projection · steady annual returns");
  return QStringLiteral("Require ") + QString::number(percentOf(draft.minSuccessRate)) + QStringLiteral("% success") +
         (draft.requireTerminalNetWorth ? QStringLiteral(" with your ending floor") : QString()) +
         QStringLiteral(" · ") +
         (modelInForce(draft) == app::SolverMarketModel::randomAnnualRate ? QStringLiteral("random simulations")
                                                                          : QStringLiteral("resampled market history"));
}

SolverConditionsPanel::SolverConditionsPanel(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new DisclosureSection(QStringLiteral("solver-conditions-expansion"), QStringLiteral("Conditions"), this);
  layout->addWidget(section_);
  QVBoxLayout* body = section_->body();

  requireRate_ = switchRow(QStringLiteral("Require a success rate"), this);
  requireRate_->setObjectName(QStringLiteral("solver-require-success-rate"));
  body->addWidget(requireRate_, 0, Qt::AlignLeft);
  requireRateNote_ = roleLabel(QString(), "muted", this);
  body->addWidget(requireRateNote_);
  // Fires for setChecked() as well as for clicks, which is why render() blocks signals around its
  // own call.
  connect(requireRate_, &QCheckBox::toggled, this, [this](bool on) {
    edit([on](app::SolverDraft& draft) { draft.requireSuccessRate = on; }, "requireSuccessRate");
  });

  rateRows_ = new QWidget(this);
  auto* rates = new QVBoxLayout(rateRows_);
  rates->setContentsMargins(0, 0, 0, 0);
  rates->setSpacing(Spacing::sm);
  auto* sliderRow = new QHBoxLayout;
  slider_ = new QSlider(Qt::Horizontal, rateRows_);
  slider_->setObjectName(QStringLiteral("solver-success-rate-slider"));
  slider_->setAccessibleName(QStringLiteral("Required success rate"));
  // Whole percentages, divided by 100 when written to the draft. The lower end matches the note
  // further down about results below 70%, so the two have to change together.
  slider_->setRange(70, 100);
  slider_->setSingleStep(1);
  slider_->setPageStep(5);
  sliderRow->addWidget(slider_, 1);
  rateLabel_ = roleLabel(QString(), nullptr, rateRows_);
  rateLabel_->setWordWrap(false);
  rateLabel_->setProperty("weight", "semibold");
  // Reserves room for "90% recommended", the longest label in the range, so the slider beside it
  // does not change length as the value passes 90.
  rateLabel_->setMinimumWidth(rateLabel_->fontMetrics().horizontalAdvance(solverSuccessRateLabel(0.9)) + Spacing::sm);
  sliderRow->addWidget(rateLabel_);
  rates->addLayout(sliderRow);
  sliderBubbles_ =
      new SliderValueBubbles(slider_, this,
                             {.hoverKey = QStringLiteral("solver-success-rate-hover-tooltip"),
                              .valueKey = QStringLiteral("solver-success-rate-value-label"),
                              .text = [](int percent) { return QString::number(percent) + QStringLiteral("%"); }});
  // Every step of a drag edits the draft; letting go also writes the user-wide target.
  connect(slider_, &QSlider::valueChanged, this, [this](int percent) {
    edit([percent](app::SolverDraft& draft) { draft.minSuccessRate = percent / 100.0; }, "minSuccessRate");
    // Keyboard and wheel changes never press the handle, so Qt sends no release for them. Emitting
    // it here saves those values through the same handler. During a drag the handle is down, and
    // the save waits for the real release.
    if (!slider_->isSliderDown()) slider_->sliderReleased();
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    // The draft already has the value by now; if this save fails, the error is reported and the
    // draft keeps its rate.
    startReportingFailure(
        container_.notifier(app::globalSettingsProvider)->updateSuccessRateTarget(slider_->value() / 100.0),
        [](const std::exception_ptr& error) { app::reportUnexpectedError("Save success rate target", error); });
  });
  rates->addWidget(roleLabel(QStringLiteral("Kestrova does not present results below 70% as planning advice. At "
                                            "100%, every tested path succeeded; the future is not guaranteed."),
                             "muted", rateRows_));
  market_ = new ChoiceDropdown<app::SolverMarketModel>(
      QStringLiteral("Market variability"), [this](const std::optional<app::SolverMarketModel>& model) {
        // An empty choice is ignored, so the draft keeps its last model.
        if (model) edit([model](app::SolverDraft& draft) { draft.marketModel = *model; }, "marketModel");
      });
  rates->addWidget(labeledField(QStringLiteral("Market variability"), market_, rateRows_));
  marketNote_ = roleLabel(QStringLiteral("Solving for a return needs random simulations: replaying real market "
                                         "history would fix the very return you are solving for. Your choice for "
                                         "the other questions is unchanged."),
                          "muted", rateRows_);
  rates->addWidget(marketNote_);
  body->addWidget(rateRows_);

  requireFloor_ = switchRow(QStringLiteral("Require terminal net worth"), this);
  requireFloor_->setObjectName(QStringLiteral("solver-require-terminal-net-worth"));
  body->addWidget(requireFloor_, 0, Qt::AlignLeft);
  body->addWidget(roleLabel(QStringLiteral("Measured in today's dollars. A future that ends below this counts as a "
                                           "failure, so your success rate covers it."),
                            "muted", this));
  connect(requireFloor_, &QCheckBox::toggled, this,
          [this](bool on) { edit([on](app::SolverDraft& draft) { draft.requireTerminalNetWorth = on; }); });
  // Holds the floor field's place in the panel, because render() creates and deletes that field as
  // the condition is switched.
  floorHost_ = new QWidget(this);
  new QVBoxLayout(floorHost_);
  floorHost_->layout()->setContentsMargins(0, 0, 0, 0);
  body->addWidget(floorHost_);
}

// Starts from the draft of the latest render(), so render() must have run before the first edit or
// a default draft would be sent. The member itself is not changed here; it follows with the next
// render(). Without a key, as for the two floor edits, the draft is sent without a touch() call.
void SolverConditionsPanel::edit(const std::function<void(app::SolverDraft&)>& change, const char* touchedKey) {
  app::SolverDraft draft = draft_;
  change(draft);
  if (touchedKey) draft = draft.touch(touchedKey);
  container_.notifier(app::solverProvider)->updateDraft(std::move(draft));
}

void SolverConditionsPanel::render(const SolverPageInputs& inputs) {
  draft_ = inputs.session.draft;
  const bool enabled = !inputs.running();
  section_->setSummary(solverConditionsSummary(draft_));
  {
    // Without this, showing another draft would count as a click and send an edit of its own.
    const QSignalBlocker quiet(requireRate_);
    requireRate_->setChecked(draft_.requireSuccessRate);
  }
  setLabelText(requireRateNote_, !draft_.requireSuccessRate
                                     ? QStringLiteral("Instant estimate assuming steady returns every year.")
                                 : draft_.requireTerminalNetWorth
                                     ? QStringLiteral("Accounts for market ups and downs. A future counts as a "
                                                      "success only if it also clears your ending floor.")
                                     : QStringLiteral("Accounts for market ups and downs."));
  setShown(rateRows_, draft_.requireSuccessRate);
  // While the user drags, the handle stays under the pointer; the label below still follows the
  // draft.
  if (!slider_->isSliderDown()) {
    // Matters twice here: an unblocked setValue() would edit the draft and, as the handle is not
    // down, also save the rate as the user-wide target. Merely showing a draft at 85% would then
    // overwrite a target of 90%.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(percentOf(draft_.minSuccessRate));
  }
  setLabelText(rateLabel_, solverSuccessRateLabel(draft_.minSuccessRate));
  const bool solvingForReturn = draft_.question == app::SolverQuestion::requiredReturn;
  std::vector<DropdownEntry<app::SolverMarketModel>> entries;
  // Solving for a return leaves one entry, the same model that modelInForce() yields, so the value
  // set below is always among the entries.
  if (!solvingForReturn) {
    entries.push_back({app::SolverMarketModel::resampledHistory, QStringLiteral("Resample market history")});
  }
  entries.push_back({app::SolverMarketModel::randomAnnualRate, QStringLiteral("Random market simulations")});
  market_->setEntries(std::move(entries));
  market_->setValue(modelInForce(draft_));
  market_->setObjectName(QStringLiteral("solver-market-") + modelName(modelInForce(draft_)));
  setShown(marketNote_, solvingForReturn);
  {
    const QSignalBlocker quiet(requireFloor_);
    requireFloor_->setChecked(draft_.requireTerminalNetWorth);
  }
  // The field exists only while the floor is required. Switching the condition off leaves the
  // amount in the draft, so a new field starts with the earlier amount.
  if (draft_.requireTerminalNetWorth && !floor_) {
    floor_ = new SolverNumberField(container_,
                                   {.key = QStringLiteral("solver-terminal-net-worth"),
                                    .kind = SolverNumberField::Kind::money,
                                    .label = QStringLiteral("Minimum terminal net worth"),
                                    .onChanged =
                                        [this](std::optional<double> floor) {
                                          // A field without a value does not clear the floor; the
                                          // draft keeps the last number.
                                          if (floor) {
                                            edit([floor](app::SolverDraft& draft) { draft.terminalNetWorth = *floor; });
                                          }
                                        }},
                                   floorHost_);
    floorHost_->layout()->addWidget(floor_);
  } else if (!draft_.requireTerminalNetWorth && floor_) {
    delete floor_;
    floor_ = nullptr;
  }
  if (floor_) {
    floor_->setValue(draft_.terminalNetWorth);
    floor_->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{requireRate_, slider_, requireFloor_}) {
    control->setEnabled(enabled);
  }
  // Kept out of the loop above because it also stays disabled when the question leaves only one
  // model to choose.
  market_->setEnabled(enabled && !solvingForReturn);
}

}  // namespace kestrova::ui
