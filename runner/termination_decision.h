#pragma once

#include <QList>
#include <QWidget>

namespace kestrova::runner {

enum class TerminationReply { terminateNow, cancel };

// Whether a quit request (a signal, the session manager) may end the process now: the first
// main window among the top-level windows decides. Approved: now. Not yet: it is sent a close
// request, which the app's close sequence answers, and the quit is cancelled. No main window: now.
TerminationReply applicationShouldTerminate(const QList<QWidget*>& topLevelWindows);

}  // namespace kestrova::runner
