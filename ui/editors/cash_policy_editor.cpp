/*
 * Keeps a working draft between the input fields and the host's policy. Typed text and choices go
 * into the draft, save() builds a policy from it, and an accepted policy goes to the host through
 * onChanged_, while a refused one leaves a message and keeps the draft. A policy coming back
 * through setInput() replaces the draft only if it is neither one the editor emitted nor the one
 * it already has. refresh() then brings the widgets in line with the draft, so handlers change the
 * draft first and leave the display to it.
 */
#include "ui/editors/cash_policy_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/shaping/user_input_validation_error.h"
#include "ui/controls/app_card.h"
#include "ui/controls/disclosure_section.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// Shared by the amount fields and the drop-down columns, so that they line up when the rows wrap.
constexpr int fieldWidth = 240;
// Shown for failures that carry no wording meant for the user.
constexpr const char* failedSave = "This cash policy could not be saved. Check the values.";

// The parent may be null when the label is handed to labelledColumn, which adopts it.
QLabel* noteLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

// A labelled drop-down in a column: the label above, the drop-down, a note under it.
QWidget* labelledColumn(const QString& label, QWidget* control, QLabel* note, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::xs);
  auto* caption = plainLabel(label, column);
  caption->setProperty("textRole", "label");
  layout->addWidget(caption);
  control->setParent(column);
  control->setFixedWidth(fieldWidth);
  layout->addWidget(control);
  if (note) {
    note->setParent(column);
    layout->addWidget(note);
  }
  column->setFixedWidth(fieldWidth);
  return column;
}

}  // namespace

// Delegates with default options, which means the full mode and no validity callbacks.
CashPolicyEditor::CashPolicyEditor(Input input, std::function<void(CashPolicyPtr)> onChanged, QWidget* parent)
    : CashPolicyEditor(std::move(input), std::move(onChanged), Options{}, parent) {}

// The two controllers must exist before the fields, which are built around them. load() comes last
// because it writes the policy's amounts into the controllers and refreshes whatever widgets are
// there by then.
CashPolicyEditor::CashPolicyEditor(Input input, std::function<void(CashPolicyPtr)> onChanged, Options options,
                                   QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onChanged_(std::move(onChanged)), options_(std::move(options)) {
  setObjectName(QStringLiteral("cash-policy-editor"));
  minimum_ = new TextController({}, this);
  maximum_ = new TextController({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (options_.mode == Mode::simplified) {
    buildSimplified();
    layout->addWidget(disclosure_);
  } else {
    // The body is supplied by a callback, so its widgets may not exist yet. The controllers and
    // the draft belong to the editor and hold the state meanwhile.
    section_ = new CollapsibleSection({.title = QStringLiteral("Cash management · Cash range"),
                                       .collapsedSummary = summary(),
                                       .child = [this] { return body(); }},
                                      this);
    layout->addWidget(section_);
  }
  load();
}

// Hands over typed amounts that were not yet applied. Both callbacks are posted to the event loop,
// so the host is not called from inside this destructor.
CashPolicyEditor::~CashPolicyEditor() {
  // Set only by typing in the full editor; the simplified one saves on each change and has nothing
  // pending here.
  const bool pending = typing_;
  // The fields go first, while the working state they report to is still here.
  leaving_ = true;
  // Deleting a focused field can report a loss of focus, and leaving_ keeps that from starting a
  // save. Left to the QWidget destructor, the children would go only after this class's members
  // were destroyed.
  delete section_;
  delete disclosure_;
  if (pending) {
    try {
      // Works without the fields, because noteTyping() copied their texts into the draft at each
      // change.
      const auto policy = std::make_shared<const engine::CashRangePolicy>(buildPolicy());
      // Captures copies of the callback and the policy and not `this`, which no longer exists when
      // the timer fires.
      QTimer::singleShot(0, [onChanged = onChanged_, policy] {
        try {
          onChanged(policy);
        } catch (...) {
          // Caught here because an exception must not leave a handler run by Qt's event loop.
          app::reportUnexpectedError("Save cash policy", std::current_exception());
        }
      });
    } catch (...) {
      // A refused last entry is dropped with the editor: the host keeps its policy.
      lastSaveFailed_ = true;
    }
  }
  if (lastSaveFailed_ && options_.onInvalidDiscarded) QTimer::singleShot(0, options_.onInvalidDiscarded);
}

// Throws when the draft is refused, so callers change nothing before it returns. In the full mode
// the date is a fallback for a draft without its own; in the simplified mode it is the base date
// itself.
engine::CashRangePolicy CashPolicyEditor::buildPolicy() const {
  return options_.mode == Mode::simplified ? simplifiedCashPolicyOf(draft_, input_.defaultInflationBaseDate)
                                           : cashPolicyOf(draft_, input_.defaultInflationBaseDate);
}

// Describes the host's policy and not the draft, so a refused entry does not show in the heading.
// input_.policy must not be null.
QString CashPolicyEditor::summary() const {
  return options_.mode == Mode::simplified ? cashReserveSummary(*input_.policy) : cashRangeSummary(*input_.policy);
}

// Takes a new policy and new accounts without disturbing an edit in progress. For example, after
// 5000 is saved the host hands that same policy back; it counts as an echo, so the text being
// typed next stays.
void CashPolicyEditor::setInput(Input input) {
  const bool echo = echoes_.isOwnEcho(input.policy);
  // Compares pointers, so an equal policy in a new object counts as a different one unless echoes_
  // recognises it. Both tests must run before input_ is overwritten.
  const bool other = !echo && input.policy != input_.policy;
  input_ = std::move(input);
  if (section_) section_->setCollapsedSummary(summary());
  if (disclosure_) disclosure_->setSummary(summary());
  if (other) {
    load();
  } else {
    // Even with the policy unchanged, the accounts offered in the lists may have changed.
    refresh();
  }
}

// Discards the working draft, including typed text that was not applied, and starts again from the
// host's policy.
void CashPolicyEditor::load() {
  typing_ = false;
  draft_ = options_.mode == Mode::simplified ? simplifiedCashPolicyDraftOf(*input_.policy)
                                             : cashPolicyDraftOf(*input_.policy);
  minimum_->setText(draft_.minimum);
  maximum_->setText(draft_.maximum);
  error_.clear();
  refresh();
}

// Builds a policy from the current fields and choices and emits it, or shows why it was refused.
// Clearing typing_ first means that leaving the field after Enter does not save the same text
// again, nor is a refused text tried again until something is edited.
void CashPolicyEditor::save() {
  typing_ = false;
  // Read again here because the simplified fields call save() directly, without noteTyping().
  draft_.minimum = minimum_->text();
  draft_.maximum = maximum_->text();
  try {
    auto policy = std::make_shared<const engine::CashRangePolicy>(buildPolicy());
    error_.clear();
    lastSaveFailed_ = false;
    refresh();
    if (options_.onValidityChanged) options_.onValidityChanged(true);
    // Recorded before the host is called, since the host may call setInput() with this policy from
    // inside onChanged_.
    echoes_.emitted(policy);
    // Still inside the try, so an exception thrown by the host is reported and shown like a
    // refusal.
    onChanged_(policy);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    app::reportUnexpectedError("Save cash policy", failure);
    try {
      // Rethrown to sort it by type: a UserInputValidationError brings the user's wording,
      // anything else gets the general message.
      std::rethrow_exception(failure);
    } catch (const app::UserInputValidationError& error) {
      error_ = QString::fromUtf8(error.what());
    } catch (...) {
      error_ = QString::fromUtf8(failedSave);
    }
    lastSaveFailed_ = true;
    refresh();
    if (options_.onValidityChanged) options_.onValidityChanged(false);
  }
}

// The change stays in the draft even when the save is refused. That lets the user finish a choice
// made of several steps: picking "Sell eligible investments" without accounts is refused, but the
// refresh then shows the account lists needed to complete it.
void CashPolicyEditor::choose(const std::function<void(CashPolicyDraft&)>& change) {
  change(draft_);
  save();
}

// Follows the typing without building a policy, so a half-typed amount is not refused. The refresh
// enables the drop-down beside a boundary as soon as its field has text, and an earlier error
// stays until the next save or load.
void CashPolicyEditor::noteTyping() {
  typing_ = true;
  draft_.minimum = minimum_->text();
  draft_.maximum = maximum_->text();
  refresh();
}

// Builds the widgets of the full editor. Lists, values and visibility are not set here but in the
// refresh() at the end, which also serves later changes.
QWidget* CashPolicyEditor::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  layout->addWidget(noteLabel(QStringLiteral("Leave both boundaries blank for no cash limits."), "muted", body));

  const auto amountField = [this](TextController* controller, const QString& label, const char* key, QWidget* parent) {
    auto* field = new MoneyTextField(controller,
                                     {.label = label,
                                      .onChanged = [this](const QString&) { noteTyping(); },
                                      .onSubmitted = [this](const QString&) { save(); },
                                      .onFocusChange =
                                          [this](bool focused) {
                                            // Saves only if something was typed since the last
                                            // save, so merely tabbing through the fields emits
                                            // nothing.
                                            if (!focused && typing_ && !leaving_) save();
                                          }},
                                     parent);
    field->lineEdit()->setObjectName(QString::fromUtf8(key));
    field->lineEdit()->setAccessibleName(label);
    field->setFixedWidth(fieldWidth);
    return field;
  };

  auto* minimumRow = new QWidget(body);
  auto* minimumFlow = new FlowLayout(Spacing::lg, Spacing::sm, minimumRow);
  minimumFlow->setContentsMargins(0, 0, 0, 0);
  minimumFlow->addWidget(
      amountField(minimum_, QStringLiteral("Minimum cash (optional)"), "cash-policy-minimum", minimumRow));
  shortfall_ = new ChoiceDropdown<engine::CashShortfallAction>(
      QStringLiteral("Below minimum"), [this](const std::optional<engine::CashShortfallAction>& action) {
        // An empty selection is ignored and the earlier choice stays. Capturing by reference is
        // fine because choose() runs the change before it returns.
        if (action) choose([&](CashPolicyDraft& draft) { draft.shortfall = *action; });
      });
  shortfall_->setObjectName(QStringLiteral("cash-policy-shortfall-action"));
  // There is no entry for doNothing, in keeping with the draft, which loads that value as
  // retainIncome.
  shortfall_->setEntries(
      {{engine::CashShortfallAction::retainIncome, QStringLiteral("Retain future income before investing")},
       {engine::CashShortfallAction::sellInvestments, QStringLiteral("Sell eligible investments")}});
  shortfallNote_ = noteLabel(QStringLiteral("Set a minimum to protect cash."), "small", nullptr);
  minimumFlow->addWidget(labelledColumn(QStringLiteral("Below minimum"), shortfall_, shortfallNote_, minimumRow));
  layout->addWidget(minimumRow);

  auto* maximumRow = new QWidget(body);
  auto* maximumFlow = new FlowLayout(Spacing::lg, Spacing::sm, maximumRow);
  maximumFlow->setContentsMargins(0, 0, 0, 0);
  maximumFlow->addWidget(
      amountField(maximum_, QStringLiteral("Maximum cash (optional)"), "cash-policy-maximum", maximumRow));
  // Created without entries; refresh() fills them from today's accounts, which can change while
  // the section is open.
  surplusAccount_ = new ChoiceDropdown<std::string>(
      QStringLiteral("Invest surplus into"), [this](const std::optional<std::string>& id) {
        if (id) choose([&](CashPolicyDraft& draft) { draft.surplusAccountId = *id; });
      });
  surplusAccount_->setObjectName(QStringLiteral("cash-policy-surplus-account"));
  surplusNote_ = noteLabel(QStringLiteral("Set a maximum to invest surplus cash."), "small", nullptr);
  maximumFlow->addWidget(
      labelledColumn(QStringLiteral("Invest surplus into"), surplusAccount_, surplusNote_, maximumRow));
  layout->addWidget(maximumRow);

  transferAccount_ = new ChoiceDropdown<std::string>(
      QStringLiteral("Cash account for transfers"), [this](const std::optional<std::string>& id) {
        if (id) choose([&](CashPolicyDraft& draft) { draft.transferCashEntityId = *id; });
      });
  transferAccount_->setObjectName(QStringLiteral("cash-policy-cash-account"));
  transferBlock_ = labelledColumn(QStringLiteral("Cash account for transfers"), transferAccount_, nullptr, body);
  layout->addWidget(transferBlock_);

  salesBlock_ = new QWidget(body);
  auto* sales = new QVBoxLayout(salesBlock_);
  sales->setContentsMargins(0, 0, 0, 0);
  sales->setSpacing(Spacing::xs);
  sales->addWidget(
      noteLabel(QStringLiteral("Sale accounts (selection order is withdrawal order)"), "label", salesBlock_));
  // A layout of its own keeps the account rows between the heading and the strict box, however
  // often they are rebuilt.
  saleRows_ = new QVBoxLayout;
  saleRows_->setContentsMargins(0, 0, 0, 0);
  sales->addLayout(saleRows_);
  // Boxes from an earlier body belong to that body, so the list starts empty and
  // refreshSaleAccounts() makes new ones for this one.
  saleBoxes_.clear();
  strictBox_ = new QCheckBox(QStringLiteral("Fail projection if the minimum cannot be restored"), salesBlock_);
  strictBox_->setObjectName(QStringLiteral("cash-policy-strict-minimum"));
  strictBox_->setAccessibleName(strictBox_->text());
  // Uses clicked and not toggled, because setChecked() in refresh() also emits toggled, which
  // would start another save from within a refresh.
  connect(strictBox_, &QCheckBox::clicked, this,
          [this](bool ticked) { choose([ticked](CashPolicyDraft& draft) { draft.strict = ticked; }); });
  sales->addWidget(strictBox_);
  layout->addWidget(salesBlock_);

  layout->addWidget(
      noteLabel(QStringLiteral("Both boundaries follow the same inflation assumptions as expenses, so the "
                               "amounts above are in today's dollars."),
                "small", body));
  errorLabel_ = noteLabel(QString(), "error", body);
  errorLabel_->setObjectName(QStringLiteral("cash-policy-error"));
  layout->addWidget(errorLabel_);
  refresh();
  return body;
}

// Builds the two fields at once, around the same controllers the full mode uses. The widgets of
// the full mode stay null, which refresh() relies on to stop early.
void CashPolicyEditor::buildSimplified() {
  disclosure_ =
      new DisclosureSection(QStringLiteral("solver-cash-policy-section"), QStringLiteral("Cash reserve"), this);
  disclosure_->setSummary(summary());
  QVBoxLayout* body = disclosure_->body();
  body->addWidget(noteLabel(
      QStringLiteral("Set either boundary or leave it unbounded. Amounts automatically adjust for inflation."), "muted",
      disclosure_));
  auto* row = new QWidget(disclosure_);
  auto* flow = new FlowLayout(Spacing::lg, Spacing::sm, row);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto amountField = [this, row](TextController* controller, const QString& label, const char* key) {
    // Every change applies at once.
    auto* field =
        new MoneyTextField(controller, {.label = label, .onChanged = [this](const QString&) { save(); }}, row);
    field->lineEdit()->setObjectName(QString::fromUtf8(key));
    field->lineEdit()->setAccessibleName(label);
    field->setFixedWidth(fieldWidth);
    return field;
  };
  flow->addWidget(amountField(minimum_, QStringLiteral("Minimum cash"), "cash-policy-minimum"));
  MoneyTextField* maximum = amountField(maximum_, QStringLiteral("Maximum cash"), "cash-policy-maximum");
  // An empty maximum means no boundary; the minimum needs no such hint because it loads as "0"
  // when there is none.
  maximum->lineEdit()->setPlaceholderText(QStringLiteral("None / unbounded"));
  flow->addWidget(maximum);
  body->addWidget(row);
  errorLabel_ = noteLabel(QString(), "error", disclosure_);
  errorLabel_->setObjectName(QStringLiteral("cash-policy-error"));
  body->addWidget(errorLabel_);
}

// Offers one entry for each cash entity and not for each account, so the id stored in the draft is
// the entity's. The account name is put in front to tell entities with the same name apart.
std::vector<DropdownEntry<std::string>> CashPolicyEditor::transferEntries() const {
  std::vector<DropdownEntry<std::string>> entries;
  for (const auto& account : input_.today.cashAccounts) {
    for (const auto& entity : account->entities) {
      entries.push_back({entity->id, QString::fromStdString(account->name + " · " + entity->name)});
    }
  }
  return entries;
}

std::vector<DropdownEntry<std::string>> CashPolicyEditor::surplusEntries() const {
  std::vector<DropdownEntry<std::string>> entries;
  for (const auto& account : input_.today.investmentAccounts) {
    entries.push_back({account->id, QString::fromStdString(account->name)});
  }
  return entries;
}

// Writes the draft and the error into the widgets and can be called at any time, also before the
// body exists.
void CashPolicyEditor::refresh() {
  if (errorLabel_) {
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());
  }
  // The error label is in both modes, the rest only in the full one. section_ is also still null
  // if the section asks for its body while it is being constructed; the load() in the constructor
  // refreshes again later.
  if (!section_ || !shortfall_) return;
  shortfall_->setValue(draft_.shortfall);
  // Only disabled without a minimum: the choice remains visible and is kept for when a minimum is
  // entered.
  shortfall_->setEnabled(draft_.hasMinimum());
  shortfallNote_->setVisible(!draft_.hasMinimum());
  surplusAccount_->setEntries(surplusEntries());
  surplusAccount_->setValue(draft_.surplusAccountId);
  surplusAccount_->setEnabled(draft_.hasMaximum());
  surplusNote_->setVisible(!draft_.hasMaximum());
  transferAccount_->setEntries(transferEntries());
  transferAccount_->setValue(draft_.transferCashEntityId);
  // Selling moves cash in and investing a surplus moves it out, so either one needs this account.
  // A minimum of 5000 with retainIncome and no maximum needs neither, and the block is hidden.
  transferBlock_->setVisible(draft_.sellsToRestoreMinimum() || draft_.hasMaximum());
  salesBlock_->setVisible(draft_.sellsToRestoreMinimum());
  refreshSaleAccounts();
  strictBox_->setChecked(draft_.strict);
}

// Keeps the existing boxes while the accounts and their order are unchanged, so an ordinary
// refresh does not take the focus from the box just clicked. Texts and ticks are renewed in both
// cases.
void CashPolicyEditor::refreshSaleAccounts() {
  const auto& accounts = input_.today.investmentAccounts;
  // Comparing the sizes first keeps the index in the loop below within saleBoxes_.
  bool same = saleBoxes_.size() == accounts.size();
  for (size_t i = 0; same && i < accounts.size(); ++i)
    same = saleBoxes_[i].first == accounts[i]->id && saleBoxes_[i].second;
  if (!same) {
    for (auto& [id, box] : saleBoxes_) {
      // Deleted later because this can run inside the box's own clicked signal: a click saves, and
      // the host may answer with other accounts straight away.
      if (box) box->deleteLater();
    }
    saleBoxes_.clear();
    for (const auto& account : accounts) {
      auto* box = new QCheckBox(salesBlock_);
      box->setObjectName(QStringLiteral("cash-policy-sale-account-") + QString::fromStdString(account->id));
      // The id is copied, since the account it comes from may be replaced by a later setInput().
      connect(box, &QCheckBox::clicked, this, [this, id = account->id](bool ticked) {
        choose([&](CashPolicyDraft& draft) { setSale(draft, id, ticked); });
      });
      saleRows_->addWidget(box);
      saleBoxes_.emplace_back(account->id, box);
    }
  }
  // From here saleBoxes_ matches the accounts index by index, with no null box.
  for (size_t i = 0; i < accounts.size(); ++i) {
    QCheckBox* box = saleBoxes_[i].second;
    const std::optional<size_t> position = salePosition(draft_, accounts[i]->id);
    QString label = QString::fromStdString(accounts[i]->name);
    // The number shows the withdrawal order. With two accounts ticked they read (1) and (2);
    // unticking the first turns the second into (1), which is why all labels are written again.
    if (position) label += QStringLiteral(" (%1)").arg(*position);
    box->setText(label);
    box->setAccessibleName(label);
    box->setChecked(position.has_value());
  }
}

}  // namespace kestrova::ui
