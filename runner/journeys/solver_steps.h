#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>

#include "runner/journeys/journey.h"

// Find Answers as the journeys ask it.
namespace kestrova::runner::journeys {

// The shown control with that key in the window on top (a question's card and its chip share
// one key and never show together).
template <typename W = QWidget>
W* shownKeyed(Journey& user, const QString& key) {
  W* widget = nullptr;
  user.waitUntil(
      [&] {
        widget = nullptr;
        for (W* each : user.top()->findChildren<W*>(key)) {
          if (each->isVisible()) widget = each;
        }
        return widget != nullptr;
      },
      QStringLiteral("the control %1").arg(key));
  return widget;
}

// Clicks the control with that key, scrolled into view first as a user scrolls to it.
void pressKeyed(Journey& user, const QString& key);
// Scrolls the drop-down into view, as a user scrolls to it, and picks `item` in it.
void chooseScrolled(Journey& user, QComboBox* dropdown, const QString& item);
void openFindAnswers(Journey& user);

// What a question about a plan came to: an answer, or a reason the user can act on; `status`
// names the solver's result, if it gave one.
struct Outcome {
  bool answered = false;
  QString reason;
  QString status;
};

// Asks the chosen question of the chosen plan with the conditions it starts with.
Outcome askOfThePlan(Journey& user);
// With Find Answers asking about a saved plan: chooses the plan called `plan` and asks it each
// question in turn, expecting an answer or a reason for each.
void askEveryQuestionOf(Journey& user, const QString& plan);

}  // namespace kestrova::runner::journeys
