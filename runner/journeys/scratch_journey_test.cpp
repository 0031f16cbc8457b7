/*
 * Drives the program to a projected plan and then probes how wheel input reaches each visible
 * scroll area. For each one it prints what lies under the centre, turns the wheel through the
 * journey, sends hand-built wheel events to the viewport and to the widget under it, and prints
 * the scroll value between steps. These steps share one scroll bar, so each printed value includes
 * the movement before it. Nothing here is asserted; the findings are the lines on stderr.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
namespace kestrova::runner::journeys {
namespace {
TEST(Scratch, Wheel) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow({800, 600});
  const QString file = user.desktop().home() + "/example-household.json";
  // QFile::copy never overwrites: if the target exists, it returns false and leaves that file as
  // it is.
  QFile::copy(QStringLiteral(KESTROVA_EXAMPLE_BACKUP), file);
  user.chooseMenu("File", "Import Data…");
  user.pickFile(file);
  user.press("Import");
  Journey::pause(2000);
  user.click(planTile(user, "Reference plan"));
  user.waitUntil([&] { return user.shows("Year-by-Year Projection"); }, "proj", 60000);
  for (auto* area : user.window().findChildren<QScrollArea*>()) {
    // findChildren also returns scroll areas on hidden pages, which have no place on screen to
    // probe.
    if (!area->isVisible()) continue;
    const QPoint global = area->viewport()->mapToGlobal(area->viewport()->rect().center());
    // widgetAt takes screen coordinates and returns the topmost widget there, often a child of the
    // page rather than the viewport, or null where the application has none.
    QWidget* under = QApplication::widgetAt(global);
    fprintf(stderr, "win %dx%d area %s %s max=%d under=%s %s\n", user.window().width(), user.window().height(), area->metaObject()->className(), qPrintable(area->objectName()),
            area->verticalScrollBar()->maximum(), under ? under->metaObject()->className() : "none", under ? qPrintable(under->objectName()) : "");
    for (QWidget* w = under; w; w = w->parentWidget()) fprintf(stderr, "   ^ %s %s\n", w->metaObject()->className(), qPrintable(w->objectName()));
    fprintf(stderr, "  ancestor=%d\n", area->viewport()->isAncestorOf(under));
    user.wheel(area->viewport(), 3);
    {
      // An angle of -120 is one notch towards the user, so the value grows until it reaches the
      // maximum.
      QWheelEvent direct(QPointF(10, 10), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(area->viewport(), &direct);
      fprintf(stderr, "  after direct to viewport %d accepted=%d\n", area->verticalScrollBar()->value(), direct.isAccepted());
      // Returning false lets the event travel on, so the spies only observe. An unaccepted wheel
      // event climbs to the parent widgets, so one sent to a child can show up at the viewport's
      // spy too.
      struct Spy : QObject { const char* name; bool eventFilter(QObject* o, QEvent* e) override { if (e->type()==QEvent::Wheel) fprintf(stderr, "    spy %s got wheel spont=%d\n", name, e->spontaneous()); return false; } };
      Spy s1; s1.name = "viewport"; area->viewport()->installEventFilter(&s1);
      Spy s2; s2.name = "under"; under->installEventFilter(&s2);
      QWheelEvent sp(QPointF(10, 10), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QSpontaneKeyEvent::setSpontaneous(&sp);
      fprintf(stderr, "  spont flag %d\n", sp.spontaneous());
      QApplication::sendEvent(under, &sp);
      fprintf(stderr, "  after spontaneous to under %d accepted=%d\n", area->verticalScrollBar()->value(), sp.isAccepted());
      QWheelEvent toUnder(QPointF(10, 10), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(under, &toUnder);
      fprintf(stderr, "  after direct to under %d accepted=%d\n", area->verticalScrollBar()->value(), toUnder.isAccepted());
    }
    fprintf(stderr, "  value now %d\n", area->verticalScrollBar()->value());
  }
  fprintf(stderr, "focus window %p active %p\n", (void*)QGuiApplication::focusWindow(), (void*)QApplication::activeWindow());
}
}  // namespace
}  // namespace kestrova::runner::journeys
