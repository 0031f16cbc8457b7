/*
 * Builds the form for the quick-numbers facts and keeps it in step with the solver draft. The
 * constructor creates the widgets once and registers the number fields in bound_, apart from the
 * benefit field, with a reader and a touched key; render() then copies the session's draft and
 * pushes values, sources, bounds and visibility into them. An edit travels the other way: a
 * callback reaches write(), which changes a copy of draft_ and hands it to the solver notifier. A
 * savings share takes one more step, through writeShare() and updatedTaxSplit(), because moving
 * one share moves the others. The section summaries use the same fallbacks as the fields, so the
 * two agree.
 */
#include "ui/pages/solver/solver_quick_inputs_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data/us_state_selection.h"
#include "app/plan/ordered_composition.h"
#include "app/shaping/formatting.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_request_builder.h"
#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/layout_blocks.h"
#include "ui/pages/solver/solver_number_field.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

using Kind = SolverNumberField::Kind;

// The order taxable, pre-tax, Roth is relied on twice: the constructor pairs these keys with its
// share fields by index, and updatedTaxSplit() uses a key's position as its index in the list it
// rebalances. The "taxSplit." prefix matters too, since render() searches the touched keys for it.
const std::vector<std::string>& shareKeys() {
  static const std::vector<std::string> keys{"taxSplit.taxable", "taxSplit.taxDeferred", "taxSplit.taxFree"};
  return keys;
}

// Without a stored age this gives 65, or the current age once that is higher: 40 shows 65, 70
// shows 70. A stored age is returned as it is, even when it lies below the current age.
int64_t shownRetirementAge(const app::QuickSolverInputs& inputs) {
  return inputs.retirementAge.value_or(std::max<int64_t>(65, inputs.currentAge));
}

// The fallback is 90% taxable, 10% pre-tax and no Roth. updatedTaxSplit() repeats the same
// numbers, so a first edit starts from the mix the user was looking at; change both together.
engine::SavingsTaxSplit shownSplit(const app::QuickSolverInputs& inputs) {
  return inputs.taxSplit.value_or(engine::SavingsTaxSplit{.taxDeferred = 0.1, .taxFree = 0, .taxable = 0.9});
}

// Turns 0.1 into "10". Shares are rounded one at a time, so three equal thirds read 33/33/33.
QString wholePercent(double fraction) {
  return QString::number(engine::roundToInt64(fraction * 100));
}

// The flow layout installs itself on the row through its parent argument. field() looks for
// exactly this layout on its parent, which is how number fields made with such a row place
// themselves.
QWidget* flowRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* flow = new FlowLayout(Spacing::md, Spacing::md, row);
  flow->setContentsMargins(0, 0, 0, 0);
  return row;
}

QCheckBox* switchRow(const QString& key, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(key);
  box->setAccessibleName(text);
  return box;
}

}  // namespace

// The draft stores the benefit per year, so 24,000 reads as 2,000 a month. The fallback claim age
// of 67 has to match the one in the claim-age field's reader.
QString quickRetirementSummary(const app::QuickSolverInputs& inputs) {
  const QString benefit = inputs.annualSocialSecurity
                              ? qs(app::formatCurrency(*inputs.annualSocialSecurity / 12)) + QStringLiteral("/month")
                              : QStringLiteral("income-based estimate");
  return QStringLiteral("Retire at ") + QString::number(shownRetirementAge(inputs)) + QStringLiteral(" · claim at ") +
         QString::number(inputs.socialSecurityClaimAge.value_or(67)) + QStringLiteral(" · benefit ") + benefit;
}

// The filing status comes from includeSpouse alone. The three numbers follow the label's order,
// taxable first, not the order in which the struct declares them.
QString quickTaxSummary(const app::QuickSolverInputs& inputs) {
  const engine::SavingsTaxSplit split = shownSplit(inputs);
  return (inputs.includeSpouse ? QStringLiteral("Married filing jointly") : QStringLiteral("Single")) +
         QStringLiteral(" · ") + wholePercent(split.taxable) + QStringLiteral("/") + wholePercent(split.taxDeferred) +
         QStringLiteral("/") + wholePercent(split.taxFree) + QStringLiteral(" taxable/pre-tax/Roth");
}

// Takes the share as a fraction, not a percentage. With nothing stored and the key
// "taxSplit.taxDeferred", the position is 1 and the list handed to the rebalancing is {0.9, 0.1,
// 0}, so the 0.1 is the share being set and the other two are adjusted around it.
engine::SavingsTaxSplit updatedTaxSplit(const std::optional<engine::SavingsTaxSplit>& stored, const std::string& key,
                                        double fraction) {
  const engine::SavingsTaxSplit start =
      stored.value_or(engine::SavingsTaxSplit{.taxDeferred = 0.1, .taxFree = 0, .taxable = 0.9});
  const auto& keys = shareKeys();
  const auto position = std::find(keys.begin(), keys.end(), key);
  // This has to come before the index is worked out: an unknown key would otherwise give index 3,
  // one past the three shares.
  if (position == keys.end()) throw engine::ArgumentError("Unknown savings-mix field", "field");
  const std::vector<double> shares = app::rebalanceOrderedComposition(
      static_cast<size_t>(position - keys.begin()), {start.taxable, start.taxDeferred, start.taxFree}, fraction);
  // The shares come back in shareKeys() order, while designated initializers must follow the
  // struct's declaration order, hence the indexes 1, 2, 0.
  return {.taxDeferred = shares[1], .taxFree = shares[2], .taxable = shares[0]};
}

// Only builds and wires the widgets. Values, most age bounds, enabled states and the locality
// label stay unset until the first render().
SolverQuickInputsForm::SolverQuickInputsForm(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("solver-quick-inputs"));
  // Created without a parent because the section that takes it in is made last, at the end of the
  // constructor.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);

  QWidget* facts = flowRow(content);
  // Number fields deal in doubles, so the age edits round back to the integer the draft stores.
  field(
      facts, QStringLiteral("quick-age"), static_cast<int>(Kind::age), QStringLiteral("Current age"),
      "primary.currentAge", [](const auto& q) { return static_cast<double>(q.currentAge); },
      [](auto& q, double v) { q.currentAge = engine::roundToInt64(v); });
  // field() has just appended to bound_, so back() is the age field. Registering another field
  // between the two calls would put these bounds on the wrong one.
  bound_.back().field->setAgeBounds(18, 100);
  field(
      facts, QStringLiteral("quick-total-savings"), static_cast<int>(Kind::money),
      QStringLiteral("Current savings balance"), "totalSavings", [](const auto& q) { return q.totalSavings; },
      [](auto& q, double v) { q.totalSavings = v; });
  field(
      facts, QStringLiteral("quick-income"), static_cast<int>(Kind::money), QStringLiteral("Annual income"),
      "primary.annualIncome", [](const auto& q) { return q.annualIncome; },
      [](auto& q, double v) { q.annualIncome = v; });
  field(
      facts, QStringLiteral("quick-savings"), static_cast<int>(Kind::money), QStringLiteral("Annual savings to invest"),
      "primary.annualSavings", [](const auto& q) { return q.annualSavings; },
      [](auto& q, double v) { q.annualSavings = v; });
  // The draft keeps spending per year while the field shows it per month: 60,000 stored appears as
  // 5,000. The callback gets the number back in yearly terms, so the edit stores it without
  // converting.
  field(
      facts, QStringLiteral("quick-spending"), static_cast<int>(Kind::money), QStringLiteral("Monthly spending"),
      "annualSpending", [](const auto& q) { return q.annualSpending; }, [](auto& q, double v) { q.annualSpending = v; },
      1.0 / 12);
  state_ = new ChoiceDropdown<std::string>(
      QStringLiteral("State (required)"), [this](const std::optional<std::string>& code) {
        // A null choice is ignored, so a state in the draft can be replaced from here but not
        // cleared.
        if (!code) return;
        // A locality belongs to one state, so it survives only when the same state is picked
        // again. The comparison uses the draft's own state, not one that render() shows from the
        // household.
        const std::optional<std::string> kept =
            draft_.quickInputs.stateCode == code ? draft_.quickInputs.localityCode : std::nullopt;
        // Capturing by reference works because write() calls the change before it returns.
        write(
            [&](app::QuickSolverInputs& q) {
              q.stateCode = code;
              q.localityCode = kept;
            },
            "stateCode");
      });
  std::vector<DropdownEntry<std::string>> states;
  for (const app::UsState& each : app::usStates()) {
    states.push_back({std::string(each.code), qs(std::string(each.name)) + QStringLiteral(" (") +
                                                  qs(std::string(each.code)) + QStringLiteral(")")});
  }
  state_->setEntries(std::move(states));
  auto* stateBox = new QWidget(facts);
  auto* stateColumn = new QVBoxLayout(stateBox);
  stateColumn->setContentsMargins(0, 0, 0, 0);
  stateColumn->setSpacing(Spacing::xs);
  stateColumn->addWidget(labeledField(QStringLiteral("State (required)"), state_, stateBox));
  stateError_ = roleLabel(QStringLiteral("Select your state to calculate state taxes."), "error", stateBox);
  stateError_->setMaximumHeight(stateError_->fontMetrics().lineSpacing() * 2 + 2);
  stateColumn->addWidget(stateError_);
  stateBox->setFixedWidth(250);
  facts->layout()->addWidget(stateBox);
  // The label and dropdown share one host so that render() can hide both at once when the state
  // has no localities. The label's text is also left to render(), since it depends on whether the
  // choice was touched.
  localityHost_ = new QWidget(facts);
  auto* localityColumn = new QVBoxLayout(localityHost_);
  localityColumn->setContentsMargins(0, 0, 0, 0);
  localityColumn->setSpacing(Spacing::xs);
  localityLabel_ = roleLabel(QString(), "label", localityHost_);
  locality_ = new ChoiceDropdown<std::string>(
      QStringLiteral("Local income tax"), [this](const std::optional<std::string>& code) {
        // Unlike the state, a null code is written here: that is how "None" clears the locality.
        // It still marks the key as touched, so the label stops saying "assumed".
        write([&](app::QuickSolverInputs& q) { q.localityCode = code; }, "localityCode");
      });
  localityColumn->addWidget(localityLabel_);
  localityColumn->addWidget(locality_);
  localityHost_->setFixedWidth(250);
  facts->layout()->addWidget(localityHost_);
  column->addWidget(facts);

  cashRouting_ = new SolverRuleNote(QStringLiteral("How annual savings are invested"), QString(), content);
  cashRouting_->setObjectName(QStringLiteral("solver-quick-cash-routing"));
  column->addWidget(cashRouting_);

  spouse_ = switchRow(QStringLiteral("quick-include-spouse"), QStringLiteral("Include a spouse"), content);
  // clicked fires for user actions but not for setChecked(), so render() can update the box
  // without writing the draft back. Only the flag changes; the spouse's numbers stay in the draft
  // and reappear when the box is ticked again.
  connect(spouse_, &QCheckBox::clicked, this,
          [this](bool on) { write([on](app::QuickSolverInputs& q) { q.includeSpouse = on; }, "spouse"); });
  column->addWidget(spouse_, 0, Qt::AlignLeft);
  spouseRow_ = flowRow(content);
  field(
      spouseRow_, QStringLiteral("quick-spouse-age"), static_cast<int>(Kind::age), QStringLiteral("Spouse age"),
      "spouse.currentAge", [](const auto& q) { return static_cast<double>(q.spouseCurrentAge); },
      [](auto& q, double v) { q.spouseCurrentAge = engine::roundToInt64(v); });
  bound_.back().field->setAgeBounds(18, 100);
  field(
      spouseRow_, QStringLiteral("quick-spouse-income"), static_cast<int>(Kind::money),
      QStringLiteral("Spouse annual income"), "spouse.annualIncome", [](const auto& q) { return q.spouseAnnualIncome; },
      [](auto& q, double v) { q.spouseAnnualIncome = v; }, 1, 280);
  field(
      spouseRow_, QStringLiteral("quick-spouse-savings"), static_cast<int>(Kind::money),
      QStringLiteral("Spouse annual savings to invest"), "spouse.annualSavings",
      [](const auto& q) { return q.spouseAnnualSavings; }, [](auto& q, double v) { q.spouseAnnualSavings = v; }, 1,
      280);
  column->addWidget(spouseRow_);

  retirement_ = new DisclosureSection(QStringLiteral("solver-quick-retirement-section"),
                                      QStringLiteral("Retirement and Social Security"), content);
  QWidget* ages = flowRow(retirement_);
  // The reader shows the fallback age without storing it, so the draft stays unset until the user
  // edits. The pointer is kept because the lower bound follows the current age and is set again in
  // render().
  retirementAge_ = field(
      ages, QStringLiteral("quick-retirement-age-advanced"), static_cast<int>(Kind::age),
      QStringLiteral("Retirement age"), "primary.retirementAge",
      [](const auto& q) { return static_cast<double>(shownRetirementAge(q)); },
      [](auto& q, double v) { q.retirementAge = engine::roundToInt64(v); });
  longevity_ = field(
      ages, QStringLiteral("quick-longevity-age"), static_cast<int>(Kind::age), QStringLiteral("Plan through age"),
      "primary.longevityAge", [](const auto& q) { return static_cast<double>(q.longevityAge.value_or(95)); },
      [](auto& q, double v) { q.longevityAge = engine::roundToInt64(v); });
  retirement_->body()->addWidget(ages);
  QWidget* social = flowRow(retirement_);
  field(
      social, QStringLiteral("quick-ss-claim-age"), static_cast<int>(Kind::age),
      QStringLiteral("Social Security claim age"), "primary.socialSecurityClaimAge",
      [](const auto& q) { return static_cast<double>(q.socialSecurityClaimAge.value_or(67)); },
      [](auto& q, double v) { q.socialSecurityClaimAge = engine::roundToInt64(v); }, 1, 290);
  bound_.back().field->setAgeBounds(62, 70);
  // Built directly instead of through field(), whose callback drops an empty value. Here empty has
  // a meaning: it clears the stored benefit and returns to the income-based estimate. Since the
  // field is not in bound_, render() has to set its value, source and enabled state separately.
  benefit_ =
      new SolverNumberField(container_,
                            {.key = QStringLiteral("quick-ss-benefit"),
                             .kind = Kind::money,
                             .label = QStringLiteral("Monthly Social Security"),
                             .displayScale = 1.0 / 12,
                             .width = 360,
                             .allowEmpty = true,
                             .onChanged =
                                 [this](std::optional<double> annual) {
                                   write([annual](app::QuickSolverInputs& q) { q.annualSocialSecurity = annual; },
                                         "primary.annualSocialSecurity");
                                 }},
                            social);
  social->layout()->addWidget(benefit_);
  retirement_->body()->addWidget(social);
  column->addWidget(retirement_);

  tax_ = new DisclosureSection(QStringLiteral("solver-quick-tax-section"),
                               QStringLiteral("Savings mix by tax treatment"), content);
  // The basis is stored as a fraction and shown times 100, so the fallback 0.3 reads as 30. The
  // parent is the section, not a flow row, so the field is added to the body explicitly.
  costBasis_ = field(
      tax_, QStringLiteral("quick-taxable-cost-basis"), static_cast<int>(Kind::percentage),
      QStringLiteral("Taxable cost basis"), "taxableCostBasisFraction",
      [](const auto& q) { return q.taxableCostBasisFraction.value_or(0.3); },
      [](auto& q, double v) { q.taxableCostBasisFraction = v; }, 100);
  tax_->body()->addWidget(costBasis_);
  tax_->body()->addWidget(
      roleLabel(QStringLiteral("Percent of today's taxable balance that is cost basis."), "muted", tax_));
  auto* mixHeading = roleLabel(QStringLiteral("Savings mix"), nullptr, tax_);
  mixHeading->setObjectName(QStringLiteral("solver-savings-mix-heading"));
  mixHeading->setProperty("weight", "semibold");
  tax_->body()->addWidget(mixHeading);
  tax_->body()->addWidget(roleLabel(QStringLiteral("How your savings today and any future savings are split across "
                                                   "account types. Changing one share rebalances the others to total "
                                                   "100%."),
                                    "muted", tax_));
  QWidget* mix = flowRow(tax_);
  // Must stay in the order of shareKeys(), because the loop below matches label, reader and key by
  // index alone.
  const std::vector<std::pair<QString, std::function<double(const engine::SavingsTaxSplit&)>>> shareFields{
      {QStringLiteral("Taxable savings"), [](const auto& s) { return s.taxable; }},
      {QStringLiteral("Pre-tax savings"), [](const auto& s) { return s.taxDeferred; }},
      {QStringLiteral("Roth savings"), [](const auto& s) { return s.taxFree; }}};
  for (size_t i = 0; i < shareFields.size(); ++i) {
    const std::string key = shareKeys()[i];
    // Made without field() because one edited share changes the whole mix, so the callback goes
    // through writeShare() instead of setting a single member.
    auto* share = new SolverNumberField(container_,
                                        {.key = QStringLiteral("quick-") + qs(key),
                                         .kind = Kind::percentage,
                                         .label = shareFields[i].first,
                                         .displayScale = 100,
                                         .onChanged =
                                             [this, key](std::optional<double> fraction) {
                                               if (fraction) writeShare(key, *fraction);
                                             }},
                                        mix);
    const auto read = shareFields[i].second;
    // The empty touched key makes render() skip the source for this field in its main loop;
    // shares_ gets one common source afterwards. Reading through shownSplit() lets the fallback
    // mix appear when none is stored.
    bound_.push_back({share, [read](const app::QuickSolverInputs& q) { return read(shownSplit(q)); }, ""});
    shares_.push_back(share);
    mix->layout()->addWidget(share);
  }
  tax_->body()->addWidget(mix);
  preTax_ = switchRow(QStringLiteral("solver-use-pre-tax-before-59"),
                      QStringLiteral("Use pre-tax savings before 59½ and pay the 10% penalty"), tax_);
  // Uses clicked for the same reason as the spouse box: a setChecked() from render() must not
  // count as an edit.
  connect(preTax_, &QCheckBox::clicked, this, [this](bool on) {
    write([on](app::QuickSolverInputs& q) { q.usePreTaxBefore59AndPayPenalty = on; }, "usePreTaxBefore59AndPayPenalty");
  });
  tax_->body()->addWidget(preTax_, 0, Qt::AlignLeft);
  tax_->body()->addWidget(new InfoHint(
      QStringLiteral("Off, a plan that needs the money early is reported as running out."),
      QStringLiteral("Pre-tax savings are locked until 59½ in these answers, so only cash and taxable savings can pay "
                     "for the years before then. Turn this on to use pre-tax savings last, once everything else is "
                     "empty, and pay the 10% additional tax on top of income tax. Arkansas, California, Nebraska, "
                     "Vermont and Wisconsin add their own. This assumes the money can actually be withdrawn, so check "
                     "your employer plan's rules. Roth savings stay locked either way."),
      tax_));
  column->addWidget(tax_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inlineSection(QStringLiteral("Your starting point"),
                                  QStringLiteral("Only facts about you are required. Planning assumptions stay "
                                                 "editable below."),
                                  content, this));
}

// Makes a number field, wires its edits to write() and registers it for render(). The kind travels
// as an int because the header only forward-declares SolverNumberField, and an enum nested in an
// incomplete class cannot be named there. Callers that change the width must also spell out the
// scale before it.
SolverNumberField* SolverQuickInputsForm::field(QWidget* parent, const QString& key, int kind, const QString& label,
                                                const std::string& touchedKey,
                                                std::function<double(const app::QuickSolverInputs&)> value, Edit edit,
                                                double scale, int width) {
  auto* built = new SolverNumberField(container_,
                                      {.key = key,
                                       .kind = static_cast<Kind>(kind),
                                       .label = label,
                                       .displayScale = scale,
                                       .width = width,
                                       .onChanged =
                                           [this, edit = std::move(edit), touchedKey](std::optional<double> number) {
                                             // An emptied field writes nothing, so the draft keeps
                                             // its last number for it.
                                             if (number)
                                               write([&](app::QuickSolverInputs& q) { edit(q, *number); }, touchedKey);
                                           }},
                                      parent);
  // The wrapper turns the plain double into the optional that Bound expects. The order of
  // registration matters to callers that use bound_.back() right after this.
  bound_.push_back(
      {built, [value = std::move(value)](const app::QuickSolverInputs& q) { return value(q); }, touchedKey});
  // Only a parent with a flow layout receives the field here; with another parent the caller
  // places it.
  if (auto* row = dynamic_cast<FlowLayout*>(parent->layout())) row->addWidget(built);
  return built;
}

// Changes a copy, so draft_ keeps what the last render() showed. The next edit starts from draft_
// again, which means render() must first bring in the updated session for that edit to build on
// this one.
void SolverQuickInputsForm::write(const std::function<void(app::QuickSolverInputs&)>& change,
                                  const std::string& touchedKey) {
  app::SolverDraft draft = draft_;
  change(draft.quickInputs);
  container_.notifier(app::solverProvider)->updateDraft(draft.touch(touchedKey));
}

// Stores all three shares even if none were stored before, but touches only the key that was
// edited. render() therefore looks for the common prefix instead of one key per share.
void SolverQuickInputsForm::writeShare(const std::string& key, double fraction) {
  const engine::SavingsTaxSplit split = updatedTaxSplit(draft_.quickInputs.taxSplit, key, fraction);
  write([&split](app::QuickSolverInputs& q) { q.taxSplit = split; }, key);
}

void SolverQuickInputsForm::render(const SolverPageInputs& inputs) {
  // Has to come first: the references below point into draft_, and later edits start from it.
  draft_ = inputs.session.draft;
  const app::QuickSolverInputs& quick = draft_.quickInputs;
  const app::SolverKeySet& touched = draft_.touchedFields;
  const bool enabled = !inputs.running();
  const std::optional<QString> assumed = QStringLiteral("assumed");
  for (const Bound& each : bound_) {
    each.field->setValue(each.value(quick));
    // A null source removes the "assumed" mark once the user has edited the field.
    if (!each.touchedKey.empty()) each.field->setSource(touched.contains(each.touchedKey) ? std::nullopt : assumed);
    each.field->setEnabled(enabled);
  }
  // rfind with position 0 is a starts-with test. One touched share is enough to clear "assumed"
  // from the three of them, since rebalancing may have moved the others as well.
  const bool mixTouched = std::any_of(touched.begin(), touched.end(),
                                      [](const std::string& key) { return key.rfind("taxSplit.", 0) == 0; });
  for (SolverNumberField* share : shares_) share->setSource(mixTouched ? std::nullopt : assumed);
  // The plan must run at least one year past retirement. At a current age of 40 with no stored
  // retirement age, retirement may be 40 to 100 and the plan's end 66 to 120; with a stored age of
  // 60 the end starts at 61.
  const int64_t retireAt = shownRetirementAge(quick);
  retirementAge_->setAgeBounds(quick.currentAge, 100);
  longevity_->setAgeBounds(retireAt + 1, 120);
  benefit_->setValue(quick.annualSocialSecurity);
  benefit_->setSource(quick.annualSocialSecurity ? std::nullopt : std::optional(QStringLiteral("estimated")));
  benefit_->setEnabled(enabled);
  costBasis_->setErrorText(quick.taxableCostBasisValidationError()
                               ? std::optional(qs(*quick.taxableCostBasisValidationError()))
                               : std::nullopt);

  // The household's state is only a fallback for display and is not written to the draft. The
  // locality list below depends on the draft's own state, so a state borrowed from the household
  // brings up no localities.
  const std::optional<std::string> shownState = app::normalizeUsStateSelection(
      quick.stateCode ? quick.stateCode : (inputs.household ? inputs.household->stateCode : std::nullopt));
  state_->setValue(shownState);
  // The object name carries the shown value, such as "quick-state-CA", or "quick-state-null"
  // without one, so lookups by name must follow the selection.
  state_->setObjectName(QStringLiteral("quick-state-") + qs(shownState.value_or("null")));
  state_->setEnabled(enabled);
  setShown(stateError_, app::solverStateValidationMessage(draft_, inputs.household.get()).has_value());

  std::vector<DropdownEntry<std::string>> localities;
  if (quick.stateCode) {
    for (const auto& entry : inputs.jurisdictions) {
      if (entry.key.region() == quick.stateCode) {
        // Jurisdictions of the state that have no qualified locality code are passed over, as
        // there would be nothing to store for them.
        if (const auto code = entry.key.qualifiedLocalityCode()) localities.push_back({*code, qs(entry.name)});
      }
    }
  }
  setShown(localityHost_, !localities.empty());
  if (!localities.empty()) {
    // "None" is added only after the emptiness test; added earlier, it would keep the dropdown
    // visible for states without localities.
    localities.insert(localities.begin(), DropdownEntry<std::string>{std::nullopt, QStringLiteral("None")});
    // Worked out before the list is moved into the dropdown. A stored code that is not listed
    // shows as "None", while the draft keeps it.
    const bool known = std::any_of(localities.begin(), localities.end(),
                                   [&](const auto& item) { return item.value && item.value == quick.localityCode; });
    const std::optional<std::string> shownLocality = known ? quick.localityCode : std::nullopt;
    const QString label = touched.contains("localityCode") ? QStringLiteral("Local income tax")
                                                           : QStringLiteral("Local income tax · assumed");
    setLabelText(localityLabel_, label);
    locality_->setAccessibleName(label);
    locality_->setEntries(std::move(localities));
    locality_->setValue(shownLocality);
    // The state can be dereferenced here because the list is only filled when the draft has one.
    locality_->setObjectName(QStringLiteral("quick-locality-") + qs(*quick.stateCode) + QStringLiteral("-") +
                             qs(shownLocality.value_or("none")));
    locality_->setEnabled(enabled);
  }

  // The spouse's savings may still be in the draft after the box is cleared, so they count only
  // while it is ticked: 10,000 and 5,000 give 15,000 with a spouse and 10,000 without.
  const double routed = quick.annualSavings + (quick.includeSpouse ? quick.spouseAnnualSavings : 0.0);
  cashRouting_->setTexts(QStringLiteral("How annual savings are invested"),
                         QStringLiteral("Up to ") + qs(app::formatCurrency(routed)) +
                             QStringLiteral("/year of annual savings is eligible for investment after spending, "
                                            "accrued taxes, and the cash reserve. Cash rebuilds the reserve before "
                                            "investing resumes. Other surplus income stays in cash. Keeping a larger "
                                            "cash reserve can sometimes improve success by preventing a liquidity "
                                            "shortfall, although it leaves less money invested."));
  if (spouse_->isChecked() != quick.includeSpouse) spouse_->setChecked(quick.includeSpouse);
  spouse_->setEnabled(enabled);
  setShown(spouseRow_, quick.includeSpouse);
  retirement_->setSummary(quickRetirementSummary(quick));
  tax_->setSummary(quickTaxSummary(quick));
  if (preTax_->isChecked() != quick.usePreTaxBefore59AndPayPenalty) {
    preTax_->setChecked(quick.usePreTaxBefore59AndPayPenalty);
  }
  preTax_->setEnabled(enabled);
}

}  // namespace kestrova::ui
