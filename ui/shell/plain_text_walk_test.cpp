// Names and documents are the user's: a plan, a household member, an account or a backup may be
// named like markup. These tests build the screens over such names and walk every text they show.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

#include "app/data/current_financial_state_service.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/dialogs/backup_dialogs.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/pages/projection/results_page.h"
#include "ui/shell/navigation_surface.h"
#include "ui/shell/shell_controller.h"
#include "ui/shell/shell_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateTime;

// Read as rich text, it is bold and asks for an image; in a button or a menu, "&D" is a shortcut.
// No slash, so that it can also name a file.
const QString markup = QStringLiteral("<b>Bold<i>");
std::string hostile(const std::string& name) {
  return markup.toStdString() + " " + name + " R&D <img src=\"no-such-image.png\">";
}

struct Walk {
  // Where a hostile text is misread, by kind and the object's class and key.
  QStringList misread;
  // How many texts show one as written.
  int shownAsWritten = 0;

  void text(const QString& what, const QObject* where, const QString& shown, bool asRichText) {
    if (!shown.contains(markup)) return;
    if (asRichText) {
      misread << what + " " + where->metaObject()->className() + " " + where->objectName();
    } else {
      ++shownAsWritten;
    }
  }
  void toolTip(const QObject* where, const QString& tip) {
    // Markup escaped into a rich tooltip shows as written; raw markup does not.
    if (Qt::mightBeRichText(tip)) {
      QTextDocument rendered;
      rendered.setHtml(tip);
      text(QStringLiteral("tooltip"), where, rendered.toPlainText(), false);
    }
    text(QStringLiteral("tooltip"), where, tip, Qt::mightBeRichText(tip));
  }
  void shortcutText(const QString& what, const QObject* where, const QString& shown) {
    if (shown.contains(QStringLiteral("R&D"))) misread << what + " " + where->objectName() + ": " + shown;
  }
  void model(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) return;
    for (int column = 0; column < model->columnCount(); ++column) {
      toolTip(view, model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString());
      for (int row = 0; row < model->rowCount(); ++row) {
        toolTip(view, model->data(model->index(row, column), Qt::ToolTipRole).toString());
      }
    }
  }
  // The tooltip of each badge above a chart, as a pointer resting on it shows it.
  void chartBadges(ChartMilestoneArea* area) {
    for (const auto& placement : area->badgeLayout().placements) {
      const QPoint centre = placement.rect.center().toPoint();
      QHelpEvent help(QEvent::ToolTip, centre, area->mapToGlobal(centre));
      QApplication::sendEvent(area, &help);
      toolTip(area, QToolTip::text());
      QToolTip::hideText();
    }
  }

  void widget(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      const Qt::TextFormat format = label->textFormat();
      text(QStringLiteral("label"), label, label->text(),
           format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())));
    }
    toolTip(widget, widget->toolTip());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      shortcutText(QStringLiteral("button"), button, button->text());
    for (const QAction* action : widget->actions()) shortcutText(QStringLiteral("menu entry"), action, action->text());
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) model(view);
    if (auto* area = qobject_cast<ChartMilestoneArea*>(widget)) chartBadges(area);
  }

  static Walk of(QWidget* root) {
    Walk walk;
    walk.widget(root);
    for (QWidget* child : root->findChildren<QWidget*>()) walk.widget(child);
    return walk;
  }
};

// Ten years of net worth from 2026.
app::PlanProjectionRunPtr tenYears() {
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2035, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  for (int year = 2026; year <= 2035; ++year) {
    engine::ProjectionPeriodSummary summary{.period =
                                                engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
    summary.networthByOwner = {{"u1", 100'000.0 * (year - 2025)}};
    run->summaries.push_back(std::move(summary));
  }
  return run;
}

// The shell with its sidebar and a plan's projection, over plans, household members and
// accounts named like markup.
class HostileNamesTest : public app::testing::StateTest {
 protected:
  HostileNamesTest()
      : StateTest({app::projectionRunnerProvider.overrideWithValue(app::ProjectionRunner(
            [](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>, app::HouseholdPtr,
               DateTime) -> QCoro::Task<app::PlanProjectionRunPtr> { co_return tenYears(); }))}) {}

  void SetUp() override {
    NavigationSurface::setAnimationsEnabled(false);
    engine::FinancialPlan plan = engine::testing::planOf(2026, 2035);
    plan.milestones.users = {{.userId = "u1", .retirementYear = 2030}, {.userId = "u2", .retirementYear = 2032}};
    storePlan(plan.copyWith({.id = "p1", .name = hostile("plan")}));
    storePlan(engine::testing::planOf(2026, 2035).copyWith({.id = "p2", .name = hostile("other plan")}));
    storeSettings({.userContext = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
                       .users = {{.id = "u1", .name = hostile("Ann"), .birthYear = 1970, .birthMonth = 3},
                                 {.id = "u2", .name = hostile("Bo"), .birthYear = 1972, .birthMonth = 5}},
                       .primaryUserId = "u1",
                       .stateCode = "CA"})});
    engine::Json state = engine::Json::parse(engine::testing::checkingOnly);
    state["cashAccounts"][0]["name"] = hostile("Checking");
    app::testing::waitForTask(app::CurrentFinancialStateService(database.get())
                                  .save(engine::CurrentFinancialState::fromJson(state, DateTime::utc(2026, 1, 1))));
  }

  void TearDown() override {
    controller.reset();
    runQueuedTurns();
  }

  void openShell() {
    controller = std::make_unique<ShellController>(*container, testing::projectionShellOptions(*container, window));
    settled(app::plansProvider);
    settle();
    ASSERT_FALSE(run(controller->openPlan(QStringLiteral("p1"))).hasError());
    container->notifier(app::assumptionsExpansionProvider("p1"))->toggle("projection-table");
    controller->shell()->resize(1280, 800);
    controller->shell()->show();
    settle();
  }
  static void settle() { testing::settleShell(); }

  testing::NoWindow window;
  std::unique_ptr<ShellController> controller;
};

TEST_F(HostileNamesTest, TheShellAndTheProjectionShowEveryNameAsWritten) {
  openShell();
  ASSERT_NE(controller->shell()->findChild<ResultsPage*>(), nullptr);
  ASSERT_FALSE(controller->shell()->findChildren<ChartMilestoneArea*>().isEmpty());
  const Walk walk = Walk::of(controller->shell());
  EXPECT_TRUE(walk.misread.isEmpty()) << walk.misread.join(QLatin1Char('\n')).toStdString();
  // The sidebar's two tiles, the picker's tooltip, both members' age columns and badges at least.
  EXPECT_GE(walk.shownAsWritten, 7);

  auto* name = controller->shell()->findChild<QLabel*>(QStringLiteral("plan-nav-name"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text().startsWith(markup)) << name->text().toStdString();
}

TEST(HostileBackupTest, TheImportConfirmationShowsTheDocumentAsWritten) {
  QWidget parent;
  const app::ImportBackupSelection selection{
      .path = "/tmp/" + hostile("backup") + ".json",
      .envelope = {.exportedAt = hostile("2031-03-31"),
                   .currentFinancialState = engine::CurrentFinancialState::empty(DateTime::utc(2031, 3, 31)),
                   .appVersion = hostile("1.0.0")}};
  QCoro::Task<bool> confirming = confirmImport(&parent, selection, false);
  QApplication::processEvents();
  auto* dialog = parent.findChild<QDialog*>(QStringLiteral("import-confirmation"));
  ASSERT_NE(dialog, nullptr);
  const Walk walk = Walk::of(dialog);
  EXPECT_TRUE(walk.misread.isEmpty()) << walk.misread.join(QLatin1Char('\n')).toStdString();
  // The file name, and the time and version in the details.
  EXPECT_EQ(walk.shownAsWritten, 2);
  dialog->reject();
  EXPECT_FALSE(QCoro::waitFor(std::move(confirming)));
}

}  // namespace
}  // namespace kestrova::ui
