/*
 * Takes an unsaved solver answer through to a saved plan. saveAnswerAsPlan reads the session, the
 * recorded finances and the settings, compares them with the answer, and opens
 * SolverSavePlanDialog with a callback that leads to saveNamedPlan. The dialog keeps the user's
 * decision about Current Financials in choice_ and passes it with the trimmed name to that
 * callback. The outcome comes back through saved_, which the reader given to askDialog looks up.
 * Page and dialog can vanish while a coroutine waits, so both are held by QPointer and tested
 * again afterwards.
 */
#include "ui/pages/solver/save_answer_as_plan.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/shaping/formatting.h"
#include "app/shaping/user_input_validation_error.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/reporting_failure.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/save_feedback.h"
#include "ui/pages/solver/solver_save_plan_texts.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

using app::SolverCurrentFinancialsChoice;
using Bucket = engine::WithdrawalAccountBucket;

constexpr const char* saveContext = "Save plan";

// The empty return after the switch covers a value outside the four named buckets.
// balanceBreakdown lists the same four by hand, so a new bucket has to be added in both places to
// get a labelled row.
QString bucketLabel(Bucket bucket) {
  switch (bucket) {
    case Bucket::cash: return QStringLiteral("Cash");
    case Bucket::taxable: return QStringLiteral("Taxable");
    case Bucket::taxDeferred: return QStringLiteral("Pre-tax");
    case Bucket::taxFree: return QStringLiteral("Roth");
  }
  return {};
}

// Looks for an entry, not an amount: a bucket recorded at zero still earns its row in
// balanceBreakdown.
bool holds(const app::SolverBalanceComposition& composition, Bucket bucket) {
  return std::any_of(composition.buckets.begin(), composition.buckets.end(),
                     [bucket](const auto& each) { return each.bucket == bucket; });
}

QString whole(double amount) {
  return qs(app::formatCurrencyWhole(amount));
}

// The answer's balances by bucket, beside the recorded ones when given; nothing without a bucket.
QWidget* balanceBreakdown(const app::SolverBalanceComposition& answer, const app::SolverBalanceComposition* existing,
                          QWidget* parent) {
  // A bucket gets a row when either side has it, in the fixed order below and not in the order of
  // the data. If the answer holds only taxable money and the recorded side only cash, the rows are
  // Cash, then Taxable.
  std::vector<Bucket> listed;
  for (Bucket bucket : {Bucket::cash, Bucket::taxable, Bucket::taxDeferred, Bucket::taxFree}) {
    if (holds(answer, bucket) || (existing && holds(*existing, bucket))) listed.push_back(bucket);
  }
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("solver-save-answer-balances"));
  box->setProperty("surface", "notice");
  // With no bucket the caller still gets a real widget, only hidden, so it can add the result to
  // its layout without a null test.
  if (listed.empty()) {
    box->setVisible(false);
    return box;
  }
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(Spacing::md, Spacing::sm, Spacing::md, Spacing::sm);
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(1, 3);
  if (existing) grid->setColumnStretch(2, 3);
  // The next free grid row. With recorded balances and two buckets, the headings take row 0, the
  // buckets rows 1 and 2, the divider row 3 and the total row 4; without recorded balances the
  // buckets start at row 0.
  int row = 0;
  const auto amount = [&](const QString& text, int line, int column, bool bold) {
    auto* label = roleLabel(text, nullptr, box);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) label->setProperty("weight", "bold");
    grid->addWidget(label, line, column);
  };
  if (existing) {
    amount(QStringLiteral("This answer"), row, 1, false);
    amount(QStringLiteral("Current Financials"), row, 2, false);
    ++row;
  }
  for (Bucket bucket : listed) {
    grid->addWidget(roleLabel(bucketLabel(bucket), nullptr, box), row, 0);
    amount(whole(answer.balanceIn(bucket)), row, 1, false);
    if (existing) amount(whole(existing->balanceIn(bucket)), row, 2, false);
    ++row;
  }
  auto* divider = new QFrame(box);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  grid->addWidget(divider, row++, 0, 1, existing ? 3 : 2);
  auto* total = roleLabel(QStringLiteral("Total savings"), nullptr, box);
  total->setProperty("weight", "bold");
  grid->addWidget(total, row, 0);
  amount(whole(answer.total), row, 1, true);
  if (existing) amount(whole(existing->total), row, 2, true);
  return box;
}

QString savedMessage() {
  return QStringLiteral("Plan saved.");
}

// The parameters are held by value, so they live in the coroutine's frame while the save is
// awaited. The shared pointer keeps the notifier alive, and page is tested again before feedback
// is shown on it. A null plan counts as not saved: no feedback, and the result is false.
QCoro::Task<bool> saveNamedPlan(std::shared_ptr<app::SolverNotifier> solver,
                                app::reactive::ProviderContainer* container, QPointer<QWidget> page, QString message,
                                std::string name, SolverCurrentFinancialsChoice choice) {
  QCoro::Task<engine::FinancialPlanPtr> saving = solver->saveStandalonePlan(std::move(name), choice);
  const engine::FinancialPlanPtr saved = co_await std::move(saving);
  if (saved && page) showSaveFeedback(page, saveFeedback(*container, message));
  co_return saved != nullptr;
}

}  // namespace

// The dialog and what it keeps while it is open. Outside the anonymous namespace: its
// coroutine holds a pointer to it.
class SolverSavePlanDialog : public QDialog {
 public:
  using SaveAction = std::function<QCoro::Task<bool>(std::string name, SolverCurrentFinancialsChoice choice)>;

  // The two references are read only while the dialog is being built; no handler captures them, so
  // they need not outlive the constructor. The save action is kept, and runs when Save is clicked.
  SolverSavePlanDialog(QWidget* parent, const std::optional<app::SolverCurrentFinancialsReconciliation>& reconciliation,
                       const app::SolverUserProfileNote& note, SaveAction save)
      : QDialog(parent), save_(std::move(save)) {
    setObjectName(QStringLiteral("solver-save-plan-dialog"));
    setWindowTitle(QStringLiteral("Save as a plan"));
    setMinimumWidth(420);
    // No reconciliation gives keep, empty recorded finances give useSynthesized, and anything else
    // gives keep. This comes before the controls so that their first checked state agrees with it.
    // In the first case no control is built, and keep is what the save receives.
    choice_ = !reconciliation                     ? SolverCurrentFinancialsChoice::keep
              : reconciliation->existingIsEmpty() ? SolverCurrentFinancialsChoice::useSynthesized
                                                  : SolverCurrentFinancialsChoice::keep;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
    outer->setSpacing(Spacing::md);
    outer->addWidget(roleLabel(windowTitle(), "title", this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent until setWidget further down hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    content->setMaximumWidth(520);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::md);

    auto* notice = new QHBoxLayout;
    notice->addWidget(new IconGlyph(IconName::lock, 16, content), 0, Qt::AlignTop);
    auto* storage = roleLabel(QStringLiteral("Plans are saved locally on this computer. Your financial data is never "
                                             "uploaded to our servers or synced to the cloud."),
                              "small", content);
    storage->setObjectName(QStringLiteral("plan-storage-notice"));
    notice->addWidget(storage, 1);
    column->addLayout(notice);

    auto* nameLabel = roleLabel(QString::fromUtf8(Texts::planName), "label", content);
    column->addWidget(nameLabel);
    name_ = new QLineEdit(QStringLiteral("Plan from Solve"), content);
    name_->setObjectName(QStringLiteral("solver-save-plan-name"));
    name_->setAccessibleName(QString::fromUtf8(Texts::planName));
    nameLabel->setBuddy(name_);
    column->addWidget(name_);

    if (reconciliation && reconciliation->existingIsEmpty()) {
      adopt_ = new QCheckBox(QStringLiteral("Also save these balances to Current Financials"), content);
      adopt_->setObjectName(QStringLiteral("solver-save-current-financials"));
      adopt_->setAccessibleName(adopt_->text());
      // Set before connect, so the first state does not run the handler.
      adopt_->setChecked(choice_ == SolverCurrentFinancialsChoice::useSynthesized);
      connect(adopt_, &QCheckBox::toggled, this, [this](bool on) {
        choice_ = on ? SolverCurrentFinancialsChoice::useSynthesized : SolverCurrentFinancialsChoice::keep;
      });
      column->addWidget(adopt_, 0, Qt::AlignLeft);
      column->addWidget(roleLabel(QStringLiteral("Current Financials is empty and is shared by every plan. Saving "
                                                 "these balances is what keeps this answer reproducible."),
                                  "muted", content));
      column->addWidget(roleLabel(qs(splitExplanation(reconciliation->synthesized)), "small", content));
      column->addWidget(balanceBreakdown(reconciliation->synthesized, nullptr, content));
    } else if (reconciliation) {
      auto* section = new QWidget(content);
      section->setObjectName(QStringLiteral("solver-save-reconciliation"));
      auto* sectionColumn = new QVBoxLayout(section);
      sectionColumn->setContentsMargins(0, 0, 0, 0);
      sectionColumn->setSpacing(Spacing::sm);
      auto* heading = roleLabel(qs(reconciliationHeading(*reconciliation)), nullptr, section);
      heading->setProperty("weight", "bold");
      sectionColumn->addWidget(heading);
      sectionColumn->addWidget(roleLabel(qs(splitExplanation(reconciliation->synthesized)), "small", section));
      keep_ = new QRadioButton(QStringLiteral("Keep my Current Financials"), section);
      keep_->setObjectName(QStringLiteral("solver-save-choice-keep"));
      replace_ = new QRadioButton(QStringLiteral("Replace my savings balances with the answer's"), section);
      replace_->setObjectName(QStringLiteral("solver-save-choice-replace"));
      // Agrees with choice_, which is keep whenever this branch runs. The radios share one parent,
      // so Qt keeps them exclusive.
      keep_->setChecked(true);
      sectionColumn->addWidget(keep_, 0, Qt::AlignLeft);
      sectionColumn->addWidget(roleLabel(QStringLiteral("The plan projects on your saved balances, not the ones behind "
                                                        "this answer, so its projection will not reproduce the "
                                                        "answer."),
                                         "muted", section));
      sectionColumn->addWidget(replace_, 0, Qt::AlignLeft);
      sectionColumn->addWidget(roleLabel(QStringLiteral("Current Financials is shared, so every other plan projects on "
                                                        "these balances too. ") +
                                             qs(propertyNote(reconciliation->existing)),
                                         "muted", section));
      for (QRadioButton* radio : {keep_, replace_}) {
        radio->setAccessibleName(radio->text());
        // A switch emits toggled from both radios, the one turned off and the one turned on. Both
        // calls read replace_ and not their own state, so they reach the same choice in either
        // order.
        connect(radio, &QRadioButton::toggled, this, [this] {
          // The radios stay enabled during a save. A click then is undone from choice_, so the
          // screen keeps showing the choice that the running save was given.
          if (saving_) {
            showChoice();
            return;
          }
          choice_ = replace_->isChecked() ? SolverCurrentFinancialsChoice::useSynthesized
                                          : SolverCurrentFinancialsChoice::keep;
        });
      }
      sectionColumn->addWidget(balanceBreakdown(reconciliation->synthesized, &reconciliation->existing, section));
      column->addWidget(section);
    }
    if (const std::optional<std::string> profile = profileNote(note)) {
      auto* row = new QHBoxLayout;
      auto* glyph = new IconGlyph(profileNoteIcon(note), 16, content);
      row->addWidget(glyph, 0, Qt::AlignTop);
      auto* text = roleLabel(qs(*profile), "small", content);
      text->setObjectName(QStringLiteral("solver-save-profile-note"));
      row->addWidget(text, 1);
      column->addLayout(row);
    }
    error_ = roleLabel(QString(), "error", content);
    error_->setObjectName(QStringLiteral("solver-save-plan-error"));
    error_->setVisible(false);
    column->addWidget(error_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // No default button: Enter in the name field saves nothing.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QString::fromUtf8(Texts::cancel), this);
    cancel_->setProperty("variant", "text");
    save_button_ = new QPushButton(QString::fromUtf8(Texts::save), this);
    save_button_->setObjectName(QStringLiteral("solver-save-plan-confirm"));
    save_button_->setProperty("variant", "filled");
    // A push button inside a QDialog starts with autoDefault on, so it has to be turned off for
    // each one; otherwise Enter in the name field would click a button.
    for (QPushButton* button : {cancel_, save_button_}) {
      button->setAutoDefault(false);
      button->setDefault(false);
      buttons->addWidget(button);
    }
    outer->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // runSave gets a QPointer because the dialog may be destroyed before the save ends. It catches
    // and reports what the save throws, so the handler passed here has nothing to do.
    connect(save_button_, &QPushButton::clicked, this, [this] {
      startReportingFailure(runSave(QPointer<SolverSavePlanDialog>(this)), [](const std::exception_ptr&) {});
    });
    name_->setFocus();
  }

  bool saved() const { return saved_; }

 private:
  // Brings the radios back in line with choice_. Signals are blocked because setChecked would
  // otherwise emit toggled and enter the calling handler again. Both radios must exist, so this
  // may be called only when the reconciliation section was built.
  void showChoice() {
    const QSignalBlocker keepQuiet(keep_);
    const QSignalBlocker replaceQuiet(replace_);
    (choice_ == SolverCurrentFinancialsChoice::keep ? keep_ : replace_)->setChecked(true);
  }

  // Disables the buttons for the length of a save and enables them afterwards. adopt_ is tested
  // because it may not have been built; the radios are left alone, since their handler refuses
  // changes while saving_ is set.
  void setSaving(bool saving) {
    saving_ = saving;
    save_button_->setText(saving ? QStringLiteral("Saving…") : QString::fromUtf8(Texts::save));
    save_button_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    if (adopt_) adopt_->setEnabled(!saving);
  }

  // Rethrows the stored exception to pick a message by its type: a UserInputValidationError shows
  // its own text, anything else a general one. The pointer must not be null, which runSave makes
  // sure of before it calls this.
  static QString failureText(const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const app::UserInputValidationError& refusal) {
      return QString::fromUtf8(refusal.what());
    } catch (...) {
      return QStringLiteral("The plan could not be saved. Please try again.");
    }
  }

  // Static, so the body has no this to lean on after the wait and goes through the tested
  // QPointer. Name and choice are read before the wait, and saving_ is set before it too, so a
  // second click finds it set and returns.
  static QCoro::Task<> runSave(QPointer<SolverSavePlanDialog> dialog) {
    const std::string name = dialog->name_->text().trimmed().toStdString();
    // A name of only spaces trims to nothing, and the click then changes nothing and shows no
    // message.
    if (name.empty() || dialog->saving_) co_return;
    dialog->setSaving(true);
    dialog->error_->setVisible(false);
    std::exception_ptr failure;
    try {
      QCoro::Task<bool> saving = dialog->save_(name, dialog->choice_);
      const bool saved = co_await std::move(saving);
      if (dialog) {
        // Set ahead of accept, because accept finishes the dialog and the answer is then taken
        // from saved_. A save that returns false closes the dialog too; only an exception leaves
        // it open.
        dialog->saved_ = saved;
        dialog->accept();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // Reported even when the dialog has gone; only the message below needs it.
      app::reportUnexpectedError(saveContext, failure);
      if (dialog) {
        dialog->error_->setText(failureText(failure));
        dialog->error_->setVisible(true);
      }
    }
    // Runs after success and failure alike, so a dialog left open by an error can try again.
    if (dialog) dialog->setSaving(false);
  }

  SaveAction save_;
  SolverCurrentFinancialsChoice choice_ = SolverCurrentFinancialsChoice::keep;
  QLineEdit* name_;
  // Built only when the recorded finances are empty, while keep_ and replace_ are built only when
  // they are not. With no reconciliation all three stay null.
  QCheckBox* adopt_ = nullptr;
  QRadioButton* keep_ = nullptr;
  QRadioButton* replace_ = nullptr;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* save_button_;
  bool saving_ = false;
  bool saved_ = false;
};

QCoro::Task<bool> saveAnswerAsPlan(QWidget* page, app::reactive::ProviderContainer& container) {
  // Taken before the first wait, as the page may be destroyed during either read and is needed
  // later as the dialog's parent.
  QPointer<QWidget> shown(page);
  // Lives in the coroutine's frame, so the result reference taken from it further down stays valid
  // across the waits.
  const app::SolverSessionState session = container.read(app::solverProvider);
  if (!session.result || !session.hasUnsavedStandaloneAnswer()) co_return false;
  QCoro::Task<app::CurrentFinancialStatePtr> reading = container.readFuture(app::currentFinancialStateProvider);
  const app::CurrentFinancialStatePtr recorded = co_await std::move(reading);
  QCoro::Task<app::GlobalSettings> readingSettings = container.readFuture(app::globalSettingsProvider);
  const app::GlobalSettings settings = co_await std::move(readingSettings);
  if (!shown) co_return false;
  const engine::SolverResult& result = *session.result;
  // Sets the answer's own financial state against the recorded one. An empty optional leaves the
  // dialog without any question about Current Financials.
  const std::optional<app::SolverCurrentFinancialsReconciliation> reconciliation =
      app::buildSolverCurrentFinancialsReconciliation(result.currentFinancialState, *recorded);
  const app::SolverUserProfileNote note =
      app::buildSolverUserProfileNote(result.resolvedUserContext, settings.userContext.get());
  const std::shared_ptr<app::SolverNotifier> solver = container.notifier(app::solverProvider);
  // The callback keeps this plain pointer, so the container has to outlive the dialog and any save
  // started from it.
  app::reactive::ProviderContainer* store = &container;
  const QString message = savedMessage();
  auto* dialog =
      new SolverSavePlanDialog(page, reconciliation, note,
                               [solver, store, shown, message](std::string name, SolverCurrentFinancialsChoice choice) {
                                 return saveNamedPlan(solver, store, shown, message, std::move(name), choice);
                               });
  QPointer<SolverSavePlanDialog> open(dialog);
  // Ignores the dialog's result code and asks saved_ instead, so Cancel gives false, and so does a
  // dialog that has been destroyed.
  DialogAnswerReader<bool> read = [open](int) -> std::optional<bool> { return open && open->saved(); };
  QCoro::Task<std::optional<bool>> asking = askDialog(static_cast<QDialog*>(dialog), std::move(read));
  const std::optional<bool> saved = co_await std::move(asking);
  co_return saved.value_or(false);
}

}  // namespace kestrova::ui
