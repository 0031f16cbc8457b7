// A draft that only changes what is shown, as a user meets it: the column picker takes each tick
// without losing its place; the export refusal and the quit question say so; and the draft band in
// the smallest window and the dark theme, where nothing of it is cut and the field being edited
// stays in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "app/reactive/provider_container.h"
#include "app/state/settings/global_settings_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/window_lookups.h"
#include "ui/controls/elided_label.h"
#include "ui/results/picker_tile_grid.h"
#include "ui/results/picker_tile_model.h"
#include "ui/results/plan_impact_bar.h"

namespace kestrova::runner::journeys {
namespace {

const QString viewChanged = QStringLiteral("Projection view selection changed.");
const QString exportRefused = QStringLiteral("Save or discard the current plan changes before exporting a backup.");

ui::PlanImpactBar* impactBar(Journey& user) {
  auto* bar = user.window().findChild<ui::PlanImpactBar*>(QStringLiteral("plan-impact-bar"));
  if (!bar) throw JourneyStuck("no impact bar in the window");
  return bar;
}

// The text of the "Unsaved plan changes" dialog that File > Export Data… opens, closed with OK.
QString exportRefusal(Journey& user) {
  user.chooseMenu(QStringLiteral("File"), QStringLiteral("Export Data…"));
  user.waitUntil([&] { return user.top() != &user.window() && user.shows(QStringLiteral("Unsaved plan changes")); },
                 QStringLiteral("the unsaved plan changes dialog"));
  auto* text = user.top()->findChild<QLabel*>(QStringLiteral("dialog-text"));
  if (!text) throw JourneyStuck("no text in the dialog");
  const QString shown = text->text();
  user.press(QStringLiteral("OK"));
  user.waitUntil([&] { return user.top() == &user.window(); }, QStringLiteral("the dialog to close"));
  return shown;
}

bool ticked(const QModelIndex& tile) {
  return tile.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

void openColumnPicker(Journey& user) {
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  // The table opens from its header; its toolbar then offers the columns.
  user.press(QStringLiteral("Year-by-Year Projection"));
  user.press(QStringLiteral("Columns"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Choose columns")); }, QStringLiteral("the column picker"));
}

// Whether the open plan's draft shows the column `id`.
bool draftShows(Journey& user, const std::string& id) {
  const auto& settings = openDraft(user)->projectionViewSettings;
  if (!settings || !settings->selectedFields) return false;
  return std::ranges::find(*settings->selectedFields, id) != settings->selectedFields->end();
}

TEST(ViewChangesJourney, AfterTickingAColumnTheExportAndTheQuitQuestionSayWhatIsUnsaved) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openColumnPicker(user);
  clickFieldTile(user, QStringLiteral("FICA Tax"));
  user.press(QStringLiteral("Done"));
  user.waitUntil([&] { return openPlanIsDirty(user); }, QStringLiteral("the column choice in the draft"));
  user.waitUntil([&] { return user.shows(viewChanged); }, QStringLiteral("the band's note"));

  EXPECT_EQ(exportRefusal(user), exportRefused + QStringLiteral("\n\n") + viewChanged);

  // The simulation method changes the simulation's figures: the refusal needs no note.
  user.press(QStringLiteral("Simulation"));
  user.press(QStringLiteral("Resampled History"));
  user.waitUntil([&] { return !user.shows(viewChanged); }, QStringLiteral("the chips in place of the note"));
  EXPECT_EQ(exportRefusal(user), exportRefused);

  quit(user);
  answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Discard"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  EXPECT_EQ(user.errorLog(), QString());
}

// Scrolled down to the fields, the user ticks one with the mouse, moves on with the arrow keys and
// unticks the next with Space: each tick shows once the plan holds it, and the grid keeps the
// keyboard, its current tile and the dialog's scroll through every answer.
TEST(ViewChangesJourney, TheColumnPickerKeepsItsTileAndItsScrollWhileThePlanTakesEachTick) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openColumnPicker(user);
  ui::PickerTileGrid* grid = fieldGrid(user);
  QScrollArea* dialogScroll = nullptr;
  for (QWidget* above = grid->parentWidget(); above && !dialogScroll; above = above->parentWidget()) {
    dialogScroll = qobject_cast<QScrollArea*>(above);
  }
  ASSERT_NE(dialogScroll, nullptr);
  QScrollBar* scroll = dialogScroll->verticalScrollBar();
  user.wheel(dialogScroll->viewport(), 2);
  user.waitUntil([&] { return scroll->value() > 0; }, QStringLiteral("the dialog scrolled down"));
  const int scrolled = scroll->value();

  const QPersistentModelIndex fica = fieldTile(user, QStringLiteral("FICA Tax"));
  ASSERT_FALSE(ticked(fica));
  clickFieldTile(user, QStringLiteral("FICA Tax"));
  user.waitUntil([&] { return draftShows(user, "ficaTax") && ticked(fica); },
                 QStringLiteral("FICA Tax ticked in the plan and in the grid"));
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), QModelIndex(fica));
  EXPECT_TRUE(grid->selectionModel()->isSelected(fica));
  EXPECT_EQ(scroll->value(), scrolled);

  user.key(Qt::Key_Right);
  const QPersistentModelIndex next = grid->currentIndex();
  ASSERT_EQ(next.row(), fica.row() + 1);
  const bool nextWasTicked = ticked(next);
  const std::string nextId =
      next.data(ui::PickerTileModel::KeyRole).toString().remove(QStringLiteral("projection-field-tile-")).toStdString();
  user.key(Qt::Key_Space);
  user.waitUntil([&] { return draftShows(user, nextId) != nextWasTicked && ticked(next) != nextWasTicked; },
                 QStringLiteral("the next tile changed in the plan and in the grid"));
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), QModelIndex(next));
  EXPECT_TRUE(grid->selectionModel()->isSelected(next));
  EXPECT_TRUE(ticked(fica));
  EXPECT_EQ(scroll->value(), scrolled);

  user.press(QStringLiteral("Done"));
  EXPECT_EQ(user.errorLog(), QString());
}

// The texts of the band that do not show whole: a label or button narrower than its text, or an
// elided label cutting its text.
QStringList cutTexts(const QWidget* band) {
  QStringList cut;
  for (const QLabel* label : band->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(band) || label->text().isEmpty()) continue;
    if (const auto* elided = dynamic_cast<const ui::ElidedLabel*>(label)) {
      if (elided->text() != elided->fullText()) cut << elided->fullText();
    } else if (!label->wordWrap() && label->width() < label->sizeHint().width()) {
      cut << label->text();
    }
  }
  for (const QPushButton* button : band->findChildren<QPushButton*>()) {
    if (button->isVisibleTo(band) && button->width() < button->sizeHint().width()) cut << button->text();
  }
  return cut;
}

// Whether the whole widget shows in the viewport of the scroll area it sits in.
bool inView(const QWidget* widget) {
  for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
    if (const auto* area = qobject_cast<const QScrollArea*>(holder)) {
      const QWidget* viewport = area->viewport();
      return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
    }
  }
  return widget->isVisible();
}

TEST(ViewChangesJourney, AtTheSmallestWindowInTheDarkThemeTheBandCutsNothingAndTheEditedFieldStaysInView) {
  Journey user(journeyDesktop());
  user.start();
  user.waitUntil([&] { return user.state().read(app::globalSettingsProvider).valueOrNull() != nullptr; },
                 QStringLiteral("the settings to load"));
  user.resizeWindow(QSize(800, 600));
  // After the import, whose settings carry a theme of their own.
  importExampleHousehold(user);
  user.press(QStringLiteral("Settings"));
  user.press(QStringLiteral("Preferences"));
  user.press(QStringLiteral("Dark"));
  user.waitUntil([] { return QApplication::palette().color(QPalette::Window).lightness() < 128; },
                 QStringLiteral("the dark theme"));
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.press(QStringLiteral("Cash management · Cash range"));
  auto* field = user.waitFor<QLineEdit>(QStringLiteral("Minimum cash (optional)"));
  user.click(field);
  user.retype(QStringLiteral("5000"));
  user.key(Qt::Key_Return);
  user.waitUntil([&] { return openPlanIsDirty(user) && impactBar(user)->isVisible(); },
                 QStringLiteral("the draft band"));
  user.waitUntil([&] { return impactBar(user)->input().chips.size() == 6; }, QStringLiteral("the six chips"));
  user.waitUntil([&] { return inView(field); }, QStringLiteral("the edited field in view"));
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(cutTexts(impactBar(user)), QStringList());
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
