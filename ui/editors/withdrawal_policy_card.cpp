/*
 * Edits a withdrawal policy through a working draft. The constructor and setInput read the host's
 * policy into draft_, body() builds the controls, and refresh() copies the draft into them and
 * into the collapsed summary. Each user edit goes through change(), which alters the draft,
 * refreshes, builds a complete policy and hands it to the host. echoes_ records the policies
 * handed out, so that setInput can tell a late return of one of them from a policy made elsewhere.
 */
#include "ui/editors/withdrawal_policy_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/layout_blocks.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int dropdownWidth = 280;

// One string per id list, used to compare two lists. The mark after each id keeps {"ab", "c"}
// apart from {"a", "bc"}, and order counts: the same accounts in another order give another
// string.
std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) text += id + "|";
  return text;
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", "small");
  return label;
}

QWidget* rowText(const QString& text, const QString& key) {
  auto* label = plainLabel(text);
  label->setObjectName(key);
  return label;
}

}  // namespace

WithdrawalPolicyCard::WithdrawalPolicyCard(Input input, std::function<void(WithdrawalPolicyPtr)> onChanged,
                                           QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("withdrawal-policy-card"));
  // Reads input_, because the parameter was moved from in the initializer list. The policy is
  // dereferenced here, so the host must pass one. The draft has to exist before the section below,
  // whose summary is made from it.
  draft_ = withdrawalPolicyDraftOf(*input_.policy, input_.accountIds);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new CollapsibleSection(
      {.title = QStringLiteral("Withdrawal Policy"),
       .collapsedSummary = withdrawalPolicySummary(draft_, input_.accountIds, input_.accountNames),
       .child = [this] { return body(); }},
      this);
  layout->addWidget(section_);
}

// Takes the host's current policy and accounts, then decides whether the draft must be read again.
// The new input is stored in every case, so change() builds on the latest policy even when the
// draft stays as it is.
void WithdrawalPolicyCard::setInput(Input input) {
  const bool ownEcho = echoes_.isOwnEcho(input.policy);
  // Both comparisons need the old input_ and the still filled parameter, so they come before the
  // move. A renamed account counts as a change too, since the rows and the summary show names.
  const bool sameAccounts =
      joined(input.accountIds) == joined(input_.accountIds) && input.accountNames == input_.accountNames;
  // Compares pointers, not contents: an equal policy in a new object is read again, while the same
  // object with the same accounts ends the call early.
  const bool samePolicy = input.policy == input_.policy;
  input_ = std::move(input);
  if (sameAccounts && samePolicy) return;
  // An older policy of its own coming back after a newer change leaves the working state; the
  // newest one fills it again, as any other policy does.
  if (sameAccounts && ownEcho && !echoes_.settled()) return;
  // With other accounts the draft is read again even from an older policy of its own, because its
  // account order has to fit the new list. The policies handed out under the old list no longer
  // count as echoes.
  if (!sameAccounts) echoes_.forget();
  draft_ = withdrawalPolicyDraftOf(*input_.policy, input_.accountIds);
  refresh();
}

// The single path for user edits. The edit runs before this returns, so callers can capture their
// locals by reference. Whatever the draft doesn't cover is copied from input_.policy, which itself
// changes only when the host calls setInput.
void WithdrawalPolicyCard::change(const std::function<void(WithdrawalPolicyDraft&)>& apply) {
  apply(draft_);
  refresh();
  auto policy = std::make_shared<const engine::ExpenseWithdrawalPolicy>(withdrawalPolicyOf(draft_, *input_.policy));
  // Recorded before the host is told, since onChanged_ may call setInput with this same policy
  // before it returns and it must already be known as an echo.
  echoes_.emitted(policy);
  onChanged_(std::move(policy));
}

QWidget* WithdrawalPolicyCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);

  auto* strategyLabel = plainLabel(QStringLiteral("Strategy"), body);
  strategyLabel->setProperty("textRole", "label");
  layout->addWidget(strategyLabel);
  // The dropdown reports an optional, and an empty one changes nothing. The same holds for the
  // early retirement dropdown below.
  strategy_ = new ChoiceDropdown<bool>(QStringLiteral("Strategy"), [this](const std::optional<bool>& byTaxBucket) {
    if (byTaxBucket) change([&](WithdrawalPolicyDraft& draft) { draft.byTaxBucket = *byTaxBucket; });
  });
  strategy_->setObjectName(QStringLiteral("withdrawal-policy-strategy"));
  strategy_->setEntries({{true, QStringLiteral("By Tax Bucket")}, {false, QStringLiteral("By Account Order")}});
  strategy_->setFixedWidth(dropdownWidth);
  layout->addWidget(strategy_);

  bucketCaption_ = caption(QStringLiteral("Reorder buckets (drag rows)"), body);
  layout->addWidget(bucketCaption_);
  // Starts empty; refresh() supplies the buckets. The new order arrives as a complete list and
  // replaces the draft's order as a whole.
  buckets_ = new AppReorderableList<engine::WithdrawalAccountBucket>(
      {},
      {.keyOf =
           [](const engine::WithdrawalAccountBucket& bucket) {
             return "withdrawal-policy-bucket-" + std::string(engine::withdrawalAccountBucketNames.name(bucket));
           },
       .itemBuilder =
           [](const engine::WithdrawalAccountBucket& bucket) {
             return rowText(withdrawalAccountBucketLabel(bucket),
                            QStringLiteral("withdrawal-policy-bucket-") +
                                QString::fromUtf8(engine::withdrawalAccountBucketNames.name(bucket).data()));
           },
       .onReorder =
           [this](std::vector<engine::WithdrawalAccountBucket> order) {
             change([&](WithdrawalPolicyDraft& draft) { draft.bucketOrder = std::move(order); });
           }},
      body);
  layout->addWidget(buckets_);

  accountCaption_ = caption(QStringLiteral("Reorder accounts (drag rows)"), body);
  layout->addWidget(accountCaption_);
  accounts_ = new AppReorderableList<std::string>(
      {},
      {.keyOf = [](const std::string& id) { return "withdrawal-policy-account-" + id; },
       .itemBuilder =
           [this](const std::string& id) {
             return rowText(accountNameForId(id, input_.accountIds, input_.accountNames),
                            QStringLiteral("withdrawal-policy-account-") + QString::fromStdString(id));
           },
       .itemUpdater =
           [this](QWidget* content, const std::string& id) {
             // The cast relies on itemBuilder above returning a label from rowText; a builder that
             // returns another widget needs another updater. Names can change while the id, and so
             // the row's key, stays the same. Bucket labels depend on the bucket alone, so that
             // list has no updater.
             static_cast<QLabel*>(content)->setText(accountNameForId(id, input_.accountIds, input_.accountNames));
           },
       .onReorder =
           [this](std::vector<std::string> order) {
             change([&](WithdrawalPolicyDraft& draft) { draft.accountOrder = std::move(order); });
           }},
      body);
  layout->addWidget(accounts_);

  layout->addWidget(switchRow(
      QStringLiteral("withdrawal-policy-allow-sell"), QStringLiteral("Sell investments when cash runs short"),
      QStringLiteral("Otherwise the projection stops on the first day cash runs out."),
      QStringLiteral("A withdrawal draws cash first. When cash is not enough, this sells investments in the withdrawal "
                     "strategy's order to cover the rest. Turned off, the projection stops at the first shortfall and "
                     "reports the plan as running out of funds on that date."),
      allowSell_, &WithdrawalPolicyDraft::allowSell, body));

  auto* early = new QWidget(body);
  early->setObjectName(QStringLiteral("withdrawal-policy-early-retirement"));
  auto* earlyRow = new QHBoxLayout(early);
  earlyRow->setContentsMargins(0, 0, 0, 0);
  auto* earlyTexts = new QVBoxLayout;
  earlyTexts->setSpacing(Spacing::xs);
  earlyTexts->addWidget(plainLabel(QStringLiteral("Retirement withdrawals before 59½"), early));
  auto* earlyInfo = new InfoHint(
      QStringLiteral("When not allowed, a plan that needs the money early is reported as running out."),
      QStringLiteral(
          "Retirement accounts are normally out of reach before 59.5: most employer plans do not permit an in-service "
          "distribution at all, and other withdrawals generally carry a 10% additional tax on top of income tax.\n\n"
          "Not allowed: a plan that can only balance by drawing on them stops and reports as running out of funds, "
          "which is the honest answer.\n\n"
          "Pre-tax only, pay the 10% penalty: pre-tax accounts are used last, once every other source is empty, and "
          "the plan pays the additional tax. Arkansas, California, Nebraska, Vermont and Wisconsin add their own. Roth "
          "accounts stay locked. This assumes the money can actually be withdrawn, so check your employer plan's "
          "rules.\n\n"
          "Allowed, no penalty: every retirement account opens, to model an exception -- substantially-equal periodic "
          "payments under 72(t), leaving an employer at 55 or later, a 457(b) after separation, or drawing the "
          "contributions back out of a Roth IRA."),
      early);
  earlyInfo->infoButton()->setObjectName(QStringLiteral("withdrawal-policy-early-retirement-info"));
  earlyTexts->addWidget(earlyInfo);
  earlyRow->addLayout(earlyTexts, 1);
  earlyRetirement_ = new ChoiceDropdown<engine::EarlyRetirementWithdrawalMode>(
      QStringLiteral("Retirement withdrawals before 59½"),
      [this](const std::optional<engine::EarlyRetirementWithdrawalMode>& mode) {
        if (mode) change([&](WithdrawalPolicyDraft& draft) { draft.earlyRetirementMode = *mode; });
      },
      early);
  earlyRetirement_->setObjectName(QStringLiteral("withdrawal-policy-early-retirement-mode"));
  earlyRetirement_->setEntries(
      {{engine::EarlyRetirementWithdrawalMode::blocked, QStringLiteral("Not allowed")},
       {engine::EarlyRetirementWithdrawalMode::preTaxWithPenalty, QStringLiteral("Pre-tax only, pay the 10% penalty")},
       {engine::EarlyRetirementWithdrawalMode::penaltyFree, QStringLiteral("Allowed, no penalty")}});
  earlyRetirement_->setFixedWidth(dropdownWidth);
  earlyRow->addWidget(earlyRetirement_, 0, Qt::AlignTop);
  layout->addWidget(early);

  layout->addWidget(switchRow(
      QStringLiteral("withdrawal-policy-proportional"), QStringLiteral("Draw from all cash accounts at once"),
      QStringLiteral("When off, accounts are emptied one at a time in strategy order."),
      QStringLiteral("Splits each withdrawal across the cash accounts available at that step, in proportion to their "
                     "balances. Turned off, the projection empties them one at a time in the withdrawal strategy's "
                     "order."),
      allowProportional_, &WithdrawalPolicyDraft::allowProportional, body));
  // Has to come last: once strategy_ is set, refresh() uses every control built here without
  // checking each one. It also gives them their first values and hides the list of the strategy
  // not in use.
  refresh();
  return body;
}

// Builds one labelled checkbox row for a bool of the draft. The box is returned through the
// caller's QPointer so that refresh() can reach it later, and the member pointer says which field
// a click writes, so one function serves both switches.
QWidget* WithdrawalPolicyCard::switchRow(const QString& key, const QString& label, const QString& hint,
                                         const QString& explanation, QPointer<QCheckBox>& box,
                                         bool WithdrawalPolicyDraft::*field, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  texts->addWidget(plainLabel(label, row));
  auto* info = new InfoHint(hint, explanation, row);
  info->infoButton()->setObjectName(key + QStringLiteral("-info"));
  texts->addWidget(info);
  layout->addLayout(texts, 1);
  box = new QCheckBox(row);
  box->setObjectName(key);
  box->setAccessibleName(label);
  // clicked fires for the user's action but not for setChecked, so refresh() can set the box
  // without coming back into change() and handing the host another policy.
  connect(box, &QCheckBox::clicked, this,
          [this, field](bool ticked) { change([&](WithdrawalPolicyDraft& draft) { draft.*field = ticked; }); });
  layout->addWidget(box, 0, Qt::AlignTop);
  return row;
}

void WithdrawalPolicyCard::refresh() {
  if (!section_) return;
  section_->setCollapsedSummary(withdrawalPolicySummary(draft_, input_.accountIds, input_.accountNames));
  // The controls exist only after body() has run, and the QPointer is null again once its widget
  // is destroyed. strategy_ stands for all of them here; until then only the summary is kept
  // current.
  if (!strategy_) return;
  strategy_->setValue(draft_.byTaxBucket);
  bucketCaption_->setVisible(draft_.byTaxBucket);
  buckets_->setVisible(draft_.byTaxBucket);
  // Both lists are filled whichever is visible, so switching the strategy shows an order at once.
  buckets_->setItems(draft_.bucketOrder);
  accountCaption_->setVisible(!draft_.byTaxBucket);
  accounts_->setVisible(!draft_.byTaxBucket);
  accounts_->setItems(draft_.accountOrder);
  allowSell_->setChecked(draft_.allowSell);
  allowProportional_->setChecked(draft_.allowProportional);
  earlyRetirement_->setValue(draft_.earlyRetirementMode);
}

}  // namespace kestrova::ui
