/*
 * Builds the notice that tells how a plan was adjusted when it names people the household lacks.
 * The draft from the plan review and the current household go through recoverPlanUserReferences,
 * and planUserRecoveryMessage turns the result into sentences. Two watchers, one on the household
 * and one on the review, call render(), which works the message out again and hides the notice
 * when it is empty. The notice changes neither the plan nor the household; its button just opens
 * the household settings.
 */
#include "ui/results/plan_user_recovery_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "app/services/app_error_log.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QString quotedList(const std::vector<std::string>& ids) {
  QStringList quoted;
  for (const auto& id : ids) quoted << QStringLiteral("\"") + qs(id) + QStringLiteral("\"");
  return quoted.join(QStringLiteral(", "));
}

// Falls back to the raw id when there is no household, no user with that id, or a user without a
// name, so the sentence still names someone.
QString memberName(const std::string& id, const engine::UserAccountContext* household) {
  if (!household) return qs(id);
  const auto member = std::find_if(household->users.begin(), household->users.end(),
                                   [&](const engine::UserProfile& user) { return user.id == id; });
  if (member == household->users.end() || !member->name) return qs(id);
  return qs(member->displayName());
}

// The message of the shown draft for the household; empty while the draft is not loaded.
QString messageIn(const app::reactive::AsyncValue<app::PlanReviewState>& review,
                  const std::shared_ptr<const engine::UserAccountContext>& household) {
  // A review that is loading or has failed has no draft to judge, so it gives the empty message
  // and the notice stays hidden.
  if (review.isLoading() || review.hasError() || !review.hasValue()) return {};
  return planUserRecoveryMessage(app::recoverPlanUserReferences(review.value().draftPlan, household.get()),
                                 household.get());
}

}  // namespace

QString planUserRecoveryMessage(const app::PlanUserReferenceRecovery& recovery,
                                const engine::UserAccountContext* household) {
  if (!recovery.hasChanges()) return {};
  // Sorted so that the text does not depend on the order in which the ids are stored: "zoe" and
  // "max" are listed as "max", "zoe".
  std::vector<std::string> cleared(recovery.clearedUserIds.begin(), recovery.clearedUserIds.end());
  std::sort(cleared.begin(), cleared.end());
  // Returns before the sentences below, so this case mentions only the cleared ids and leaves out
  // renames. An empty list of ids falls through even when anchorsOnly is set.
  if (!cleared.empty() && recovery.anchorsOnly) {
    return QStringLiteral("No household is set up, so dates this plan ties to ") + quotedList(cleared) +
           QStringLiteral(
               " retiring use their last saved dates. Add your household to make them follow retirement "
               "again.");
  }
  QStringList sentences;
  for (const auto& [from, to] : recovery.userIdRenames) {
    sentences << QStringLiteral("\"") + qs(from) + QStringLiteral("\" is treated as ") + memberName(to, household) +
                     QStringLiteral(".");
  }
  if (!cleared.empty()) {
    // The verb agrees with the number of ids: one gives "max" is, two give "max", "zoe" are.
    sentences << quotedList(cleared) + (cleared.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                     QStringLiteral(
                         " not in your household, so their milestones, Social Security, and "
                         "retirement-linked dates are left out.");
  }
  return QStringLiteral("This plan refers to people your household no longer has, so it was adjusted to run: ") +
         sentences.join(QLatin1Char(' ')) +
         QStringLiteral(" Update the plan or your household to make this permanent.");
}

PlanUserRecoveryNotice::PlanUserRecoveryNotice(app::reactive::ProviderContainer& container, std::string planId,
                                               QWidget* parent)
    : QFrame(parent), container_(container), planId_(std::move(planId)) {
  setObjectName(QStringLiteral("plan-user-recovery-notice"));
  setProperty("surface", "notice");
  // The layout is installed on the notice, so the icon, label and button created without a parent
  // become its children when added and are deleted with it.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::sm, Spacing::lg, Spacing::sm);
  row->setSpacing(Spacing::md);
  row->addWidget(new IconGlyph(IconName::info, 20), 0, Qt::AlignTop);
  text_ = plainLabel();
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  auto* review = new QPushButton(QStringLiteral("Review household"));
  review->setObjectName(QStringLiteral("plan-user-recovery-review-household"));
  review->setAccessibleName(review->text());
  review->setProperty("variant", "text");
  connect(review, &QPushButton::clicked, this, [this] {
    startReportingFailure(container_.notifier(app::navigatorProvider)->openSettings(app::SettingsTab::household),
                          [self = QPointer<QWidget>(this)](const std::exception_ptr& error) {
                            app::reportUnexpectedError("open Settings", error);
                            if (self)
                              showSnackBar(self, Texts::unexpectedErrorMessage(QStringLiteral("open Settings")));
                          });
  });
  row->addWidget(review, 0, Qt::AlignVCenter);
  household_ = std::make_unique<app::reactive::StateWatcher>(
      container_, app::currentUserContextProvider, [](const auto& household) { return household; }, this);
  // Must use the member planId_, as the constructor's argument has been moved from. The selector
  // reduces the review to its message and reads the household at that moment; a later change of
  // the household is caught by the other watcher.
  review_ = std::make_unique<app::reactive::StateWatcher>(
      container_, app::planReviewProvider(planId_),
      [this](const app::reactive::AsyncValue<app::PlanReviewState>& value) {
        return messageIn(value, container_.read(app::currentUserContextProvider));
      },
      this);
  for (auto* watcher : {household_.get(), review_.get()}) {
    connect(watcher, &app::reactive::StateWatcher::changed, this, &PlanUserRecoveryNotice::render);
  }
  // The first render is done by hand so that the notice has the right text and visibility before
  // either watcher reports a change.
  render();
}

QString PlanUserRecoveryNotice::text() const {
  // isHidden() looks at the notice's own flag, not at its parents, so the text can be read even
  // while the window is not shown.
  return isHidden() ? QString() : text_->text();
}

void PlanUserRecoveryNotice::render() {
  // Reads both providers afresh instead of taking a value from the watcher, so one slot serves
  // both signals.
  const QString message =
      messageIn(container_.read(app::planReviewProvider(planId_)), container_.read(app::currentUserContextProvider));
  text_->setText(message);
  setVisible(!message.isEmpty());
}

}  // namespace kestrova::ui
