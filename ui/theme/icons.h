#pragma once

#include <QColor>
#include <QIcon>

// The app's own line icons, drawn as strokes on a 24-unit grid in the colour asked for.
namespace kestrova::ui {

enum class IconName {
  add,
  analyticsBars,
  chevronDown,
  chevronRight,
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
  circleOutline,
  chevronUp,
  viewColumns,
  viewWeek,
  compare,
  lock,
  info
};

QIcon icon(IconName name, const QColor& color, int size = 20);

}  // namespace kestrova::ui
