#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

#include "ui/text/help_screenshots.h"

namespace kestrova::ui {

// Shows the annotated help picture in the theme's brightness, with its legend and caption, and
// waits for it to close. Closing it through its open button calls `onOpen` once, after it closed;
// closing it any other way (its close button, Escape) calls nothing.
QCoro::Task<> showHelpScreenshotDialog(QWidget* parent, std::function<void()> onOpen, HelpScreenshot screenshot);

}  // namespace kestrova::ui
