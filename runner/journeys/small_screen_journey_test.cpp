// The smallest screen the app is made for, 800 × 600, with the sidebar open: with a draft whose
// band shows all its chips, every tab of the plan fits the screen, in both themes, and nothing of
// a page falls off the bottom of the window; Plan Settings cuts none of its sections' texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

#include "app/state/settings/global_settings_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/controls/elided_label.h"
#include "ui/results/plan_impact_bar.h"

namespace kestrova::runner::journeys {
namespace {

constexpr QSize smallScreen(800, 600);

ui::PlanImpactBar* impactBar(Journey& user) {
  auto* bar = user.window().findChild<ui::PlanImpactBar*>(QStringLiteral("plan-impact-bar"));
  if (!bar) throw JourneyStuck("no impact bar in the window");
  return bar;
}

// The part of `widget` that shows in the window: clipped by every widget it sits in.
QRect shownPart(const QWidget* widget, const QWidget* window) {
  QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* holder = widget->parentWidget(); holder && holder != window; holder = holder->parentWidget()) {
    shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
  }
  return shown & window->rect();
}

bool shownWhole(const QWidget* widget, const QWidget* window) {
  return widget->isVisible() && shownPart(widget, window).size() == widget->size();
}

// The column that holds the open plan's tab.
QString workspaceKey(Journey& user) {
  return QStringLiteral("plan-workspace-") + QString::fromStdString(openDraft(user)->id);
}

// What the window asks and gets, for a failure message.
QString heights(Journey& user) {
  const QWidget& window = user.window();
  QString text = QStringLiteral("window %1 (least %2)").arg(window.height()).arg(window.minimumSizeHint().height());
  for (const QString& key :
       {QStringLiteral("plan-workspace-header"), QStringLiteral("plan-impact-bar"), workspaceKey(user)}) {
    if (const auto* part = window.findChild<QWidget*>(key)) {
      text += QStringLiteral(", %1 %2 (least %3)").arg(key).arg(part->height()).arg(part->minimumSizeHint().height());
    }
  }
  return text;
}

// Whether the label shows all its text: on its lines when it wraps, on its one line otherwise; an
// elided label may cut its text, but only with an ellipsis.
bool showsItsText(const QLabel* label) {
  const QString shown = label->text();
  if (const auto* elided = dynamic_cast<const ui::ElidedLabel*>(label)) {
    const bool fits = label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width();
    return fits && (shown == elided->fullText() || shown.endsWith(QChar(0x2026)));
  }
  if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
  return label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width();
}

// The texts of `widget`'s shown labels that do not show whole.
QStringList cutTexts(const QWidget* widget) {
  QStringList cut;
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (label->isVisible() && !label->text().isEmpty() && !showsItsText(label)) cut << label->text();
  }
  return cut;
}

TEST(SmallScreenPlanSettingsJourney, EverySectionShowsItsTitleWholeAndCutsASummaryOnlyWithAnEllipsis) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow(smallScreen);
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.waitFor(QStringLiteral("Roth Conversion Strategies"));
  Journey::pause(300);
  const auto* page = user.window().findChild<QWidget*>(QStringLiteral("plan-settings-scroll"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(cutTexts(page), QStringList());
  // The strategies' titles, once the section is open.
  user.press(QStringLiteral("Show Roth Conversion Strategies"));
  user.waitUntil([&] { return user.window().findChild<QWidget*>(QStringLiteral("roth-strategy-title")) != nullptr; },
                 QStringLiteral("the strategies"));
  Journey::pause(300);
  EXPECT_EQ(cutTexts(page), QStringList());
  EXPECT_EQ(user.errorLog(), QString());
}

class SmallScreenJourney : public testing::TestWithParam<bool> {};

TEST_P(SmallScreenJourney, WithADraftAndTheSidebarOpenEveryPlanTabFitsTheScreenAndShowsItsFooter) {
  const bool dark = GetParam();
  Journey user(journeyDesktop());
  user.start();
  user.waitUntil([&] { return user.state().read(app::globalSettingsProvider).valueOrNull() != nullptr; },
                 QStringLiteral("the settings to load"));
  user.resizeWindow(smallScreen);
  importExampleHousehold(user);
  user.press(QStringLiteral("Settings"));
  user.press(QStringLiteral("Preferences"));
  user.press(dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
  user.waitUntil([&] { return (QApplication::palette().color(QPalette::Window).lightness() < 128) == dark; },
                 QStringLiteral("the theme"));
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.press(QStringLiteral("Cash management · Cash range"));
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Minimum cash (optional)")));
  user.retype(QStringLiteral("5000"));
  user.key(Qt::Key_Return);
  user.waitUntil([&] { return openPlanIsDirty(user) && impactBar(user)->isVisible(); },
                 QStringLiteral("the draft band"));
  user.waitUntil([&] { return impactBar(user)->input().chips.size() == 6; }, QStringLiteral("the six chips"));
  user.waitUntil(
      [&] {
        const auto& chips = impactBar(user)->input().chips;
        return std::none_of(chips.begin(), chips.end(), [](const ui::ImpactChipView& chip) {
          return chip.status == app::PlanImpactMetricStatus::loading;
        });
      },
      QStringLiteral("the comparisons"), 120'000);
  ASSERT_TRUE(user.find(QStringLiteral("Dashboard")) != nullptr) << "the sidebar is open";

  // The frame the desktop draws around the window, if any, takes from the screen too.
  const int frame = user.window().frameGeometry().height() - user.window().geometry().height();
  struct Tab {
    QString label;
    const char* footer;
    // What the tab shows once its figures are in.
    QString shows;
  };
  for (const Tab& tab :
       {Tab{QStringLiteral("Projection"), "assumptions-header-projection", QStringLiteral("Year-by-Year Projection")},
        Tab{QStringLiteral("Income & Expenses"), nullptr}, Tab{QStringLiteral("Simulation"), nullptr},
        Tab{QStringLiteral("Plan Settings"), nullptr}}) {
    SCOPED_TRACE(tab.label.toStdString());
    user.press(tab.label);
    if (!tab.shows.isEmpty()) user.waitUntil([&] { return user.shows(tab.shows); }, tab.shows, 120'000);
    Journey::pause(300);
    EXPECT_LE(user.window().minimumSizeHint().height() + frame, smallScreen.height()) << heights(user).toStdString();
    EXPECT_EQ(user.window().size(), smallScreen) << heights(user).toStdString();
    const auto* content = user.window().findChild<QWidget*>(workspaceKey(user));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(shownWhole(content, &user.window())) << heights(user).toStdString();
    if (tab.footer) {
      const auto* footer = user.window().findChild<QWidget*>(QString::fromUtf8(tab.footer));
      EXPECT_TRUE(shownWhole(footer, &user.window()))
          << heights(user).toStdString() << "; footer shows " << shownPart(footer, &user.window()).height() << " of "
          << footer->height();
    }
    // The band's actions show whole, and every chip once its row is scrolled to.
    for (const QString& action :
         {QStringLiteral("Discard"), QStringLiteral("Save"), QStringLiteral("Save as new plan")}) {
      EXPECT_TRUE(shownWhole(user.find<QPushButton>(action), &user.window())) << action.toStdString();
    }
    auto* chips = impactBar(user)->findChild<QScrollArea*>(QStringLiteral("plan-impact-chips"));
    ASSERT_NE(chips, nullptr);
    for (QWidget* chip : impactBar(user)->findChildren<ui::ImpactChip*>()) {
      chips->ensureWidgetVisible(chip, 0, 0);
      Journey::pause(20);
      EXPECT_TRUE(shownWhole(chip, &user.window()))
          << chip->objectName().toStdString() << " shows " << shownPart(chip, &user.window()).height() << " of "
          << chip->height() << "; " << heights(user).toStdString();
    }
  }
  // Every other page of the sidebar, with the draft still there.
  for (const QString& page :
       {QStringLiteral("Dashboard"), QStringLiteral("Current Financials"), QStringLiteral("History"),
        QStringLiteral("Find Answers"), QStringLiteral("Help & FAQ"), QStringLiteral("Settings")}) {
    SCOPED_TRACE(page.toStdString());
    user.press(page);
    // Leaving the plan asks about its draft once.
    if (page == QStringLiteral("Dashboard")) answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Discard"));
    Journey::pause(300);
    EXPECT_LE(user.window().minimumSizeHint().height() + frame, smallScreen.height());
    EXPECT_EQ(user.window().size(), smallScreen);
  }
  EXPECT_EQ(user.errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(BothThemes, SmallScreenJourney, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kestrova::runner::journeys
