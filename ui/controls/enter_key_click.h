#pragma once

class QAbstractButton;

namespace kestrova::ui {

// Lets Enter and Return press `button` as Space does. Outside a dialog Qt's buttons answer Space
// only, and a list entry or a tab is expected to answer both.
void clickOnEnter(QAbstractButton& button);

}  // namespace kestrova::ui
