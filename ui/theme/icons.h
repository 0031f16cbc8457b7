#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

// The app's own line icons: strokes on a 24-unit grid, one SVG file each (assets/icons), inked in
// the colour asked for.
namespace kestrova::ui {

enum class IconName {
  add,
  analyticsBars,
  chevronDown,
  chevronRight,
  // The help page's forward and e-mail marks.
  arrowForward,
  mail,
  dashboard,
  error,
  findAnswers,
  help,
  history,
  lineChart,
  moreVertical,
  navigationToggle,
  refresh,
  settings,
  swapVertical,
  tune,
  wallet,
  workspace,
  check,
  beachUmbrella,
  bankBuilding,
  warning,
  play,
  account,
  accountFilled,
  visibility,
  visibilityOff,
  checkCircleFilled,
  checkCircleOutline,
  circleOutline,
  chevronUp,
  viewColumns,
  viewWeek,
  compare,
  lock,
  info,
  close,
  edit,
  deleteOutline,
  hourglass,
  // The Find Answers questions: a calendar with a tick, a banknote, a piggy bank, a rising trend.
  calendarCheck,
  payments,
  piggyBank,
  trendingUp
};

// In one colour, for widgets that draw the icon themselves as they paint.
QIcon icon(IconName name, const QColor& color, int size = 20);

// In a role of the application's palette, read each time the icon is drawn, so that an icon set
// on a button or an action follows a change of theme; disabled, it is drawn at 38 % opacity.
// Like a pixmap icon it is drawn at `size` at most, smaller where less room is given.
QIcon icon(IconName name, QPalette::ColorRole role, int size = 20);

}  // namespace kestrova::ui
