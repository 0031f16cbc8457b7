#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/leave_check.h"

namespace kestrova::ui {

// Keeps a page's leave check registered with the navigator while the page shows: from its Show
// to its Hide, and never after it is gone. A hide that the window system makes (the window
// minimised) keeps the check, since quitting from a minimised window must still ask. Owned by
// the page.
class LeaveCheckWhileShown : public QObject {
  Q_OBJECT

 public:
  LeaveCheckWhileShown(QWidget* page, app::reactive::ProviderContainer& container, app::LeaveCheck check);

  bool registered() const { return registration_.active(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void registerCheck();

  app::reactive::ProviderContainer& container_;
  app::LeaveCheck check_;
  app::LeaveCheckRegistration registration_;
};

}  // namespace kestrova::ui
