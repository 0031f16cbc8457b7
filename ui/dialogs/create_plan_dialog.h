#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "app/reactive/provider_container.h"
#include "app/reactive/subscription.h"
#include "app/state/navigation/navigator.h"

class QLineEdit;
class QVBoxLayout;

namespace kestrova::ui {

// The "New Plan" dialog: the plan's name and what the plan starts from (the household, the
// current financials and the default assumptions), each ready or with a "Set up" that closes
// the dialog and opens the page where it is set up. The rows follow the state while it is open.
class CreatePlanDialog : public QDialog {
  Q_OBJECT

 public:
  CreatePlanDialog(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }

 private:
  void renderRows();

  app::reactive::ProviderContainer& container_;
  QLineEdit* name_;
  QVBoxLayout* rows_;
  app::reactive::Subscription settings_;
  app::reactive::Subscription financials_;
};

// Answers the name typed (trimmed, possibly empty) when the user chose "Create", none
// otherwise. Tests put a scripted answerer in its place.
using NewPlanAsker =
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, app::reactive::ProviderContainer& container)>;

QCoro::Task<std::optional<QString>> askForNewPlan(QWidget* parent, app::reactive::ProviderContainer& container);

// The New Plan step of a move (`NavigationRequest::prepare`): asks over `parent`, creates the
// plan under the name typed and puts it in the request. The user cancelling or `parent` going
// away drops the move; so does a failure to create, which goes to `onFailure` first.
using PlanCreationFailure = std::function<void(const std::exception& error)>;
std::function<QCoro::Task<bool>(app::NavigationRequest& request)> askAndCreatePlan(
    QWidget* parent, app::reactive::ProviderContainer& container, NewPlanAsker ask, PlanCreationFailure onFailure);

}  // namespace kestrova::ui
