#include "runner/window_state_service.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>

#include "app/data/local_preferences_repository.h"
#include "app/data/window_state_snapshot.h"
#include "app/services/app_error_log.h"
#include "app/state/core/tavorin_database_provider.h"
#include "engine/base/errors.h"

namespace kestrova::runner {
namespace {

QRect boundsOf(const app::WindowStateSnapshot& snapshot) {
  return QRect(qRound(snapshot.x), qRound(snapshot.y), qRound(snapshot.width), qRound(snapshot.height));
}

// The screen that shows part of the window's title area, so the user can reach it.
const QScreen* screenShowingTitleOf(const QRect& bounds) {
  const QRect titleArea(bounds.topLeft(), QSize(bounds.width(), 44));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(titleArea)) return screen;
  }
  return nullptr;
}

// Bounds saved on a larger screen shrink to the available area and move inside it.
QRect fittedInto(const QRect& bounds, const QRect& area) {
  const QSize size = bounds.size().boundedTo(area.size());
  const int x = std::clamp(bounds.x(), area.left(), area.left() + area.width() - size.width());
  const int y = std::clamp(bounds.y(), area.top(), area.top() + area.height() - size.height());
  return QRect(QPoint(x, y), size);
}

std::optional<app::WindowStateSnapshot> storedSnapshot(app::TavorinDatabase& database) {
  const std::optional<engine::Json> stored =
      app::LocalPreferencesRepository(&database).getJson(app::WindowStateSnapshot::preferenceKey);
  return stored ? app::WindowStateSnapshot::fromJson(*stored) : std::nullopt;
}

// An unreadable stored value is overwritten, not compared.
bool alreadyStored(app::TavorinDatabase& database, const app::WindowStateSnapshot& snapshot) {
  try {
    return storedSnapshot(database) == snapshot;
  } catch (const engine::FormatError&) {
    return false;
  }
}

}  // namespace

WindowStateService::WindowStateService(QWidget& window, app::reactive::ProviderContainer& container, QObject* parent)
    : QObject(parent), window_(&window), container_(container) {
  // Long enough to span the events of one drag, short enough that a quit right after it finds
  // the bounds saved; the close saves at once in any case.
  settled_.setSingleShot(true);
  settled_.setInterval(400);
  connect(&settled_, &QTimer::timeout, this, &WindowStateService::persistNow);
}

QCoro::Task<> WindowStateService::restoreSavedState() {
  const std::shared_ptr<app::TavorinDatabase> database = app::builtTavorinDatabase(container_);
  if (!database) co_return;
  std::optional<app::WindowStateSnapshot> snapshot;
  try {
    co_await database->openWithoutBlocking();
    snapshot = storedSnapshot(*database);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Failed to restore saved window state: %s\n", error.what());
    co_return;
  }
  if (!window_ || !snapshot || !snapshot->hasValidBounds()) co_return;
  const QRect bounds = boundsOf(*snapshot);
  const QScreen* screen = screenShowingTitleOf(bounds);
  if (!screen) co_return;
  window_->setGeometry(fittedInto(bounds, screen->availableGeometry()));
  if (snapshot->isMaximized) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}

void WindowStateService::startPersisting() {
  if (persisting_ || !window_) return;
  persisting_ = true;
  window_->installEventFilter(this);
}

bool WindowStateService::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize: settled_.start(); break;
    case QEvent::WindowStateChange:
    case QEvent::Close:
      settled_.stop();
      persistNow();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void WindowStateService::persistNow() {
  QCoro::connect(
      [](QPointer<WindowStateService> self) -> QCoro::Task<> {
        try {
          if (self) co_await self->persistCurrentState();
        } catch (...) {
          // A save that ends after the program that started it (its store closed at the end) has
          // nobody to tell.
          if (self) app::reportUnexpectedError("Uncaught asynchronous work", std::current_exception());
        }
      }(this),
      this, [] {});
}

QCoro::Task<> WindowStateService::persistCurrentState() {
  if (!window_) co_return;
  const Qt::WindowStates state = window_->windowState();
  if (state.testFlag(Qt::WindowMinimized) || state.testFlag(Qt::WindowFullScreen)) co_return;
  const bool maximized = state.testFlag(Qt::WindowMaximized);
  // Without a session database the bounds have nowhere to go.
  const std::shared_ptr<app::TavorinDatabase> database = app::builtTavorinDatabase(container_);
  if (!database) co_return;
  co_await database->openWithoutBlocking();
  if (!window_) co_return;
  const QRect current = window_->geometry();
  app::WindowStateSnapshot snapshot{double(current.x()), double(current.y()), double(current.width()),
                                    double(current.height()), maximized};
  // A maximised window keeps the normal bounds stored before it was maximised.
  if (maximized) {
    if (const auto stored = storedSnapshot(*database)) {
      snapshot = {stored->x, stored->y, stored->width, stored->height, true};
    }
  }
  if (!snapshot.hasValidBounds() || alreadyStored(*database, snapshot)) co_return;
  app::LocalPreferencesRepository preferences(database.get());
  QCoro::Task<> saving = preferences.setJson(app::WindowStateSnapshot::preferenceKey, snapshot.toJson());
  co_await std::move(saving);
}

}  // namespace kestrova::runner
