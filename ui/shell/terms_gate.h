#pragma once

#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/reactive/async_value.h"
#include "app/services/terms_acceptance.h"

namespace kestrova::ui {

// The full-window terms page: first use, or changed terms with the date they took effect.
class TermsAcceptancePage : public QWidget {
  Q_OBJECT

 public:
  // With changedTermsDate the page says the terms changed on that date; without, it is the
  // first-use page.
  TermsAcceptancePage(std::optional<QString> changedTermsDate, std::function<void()> accept, std::function<void()> quit,
                      QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* acceptButton_;
};

// Stands between the window and the shell: a blank page while the acceptance loads, the terms
// page until the current terms are accepted, then the child, built once when the gate opens.
class TermsGate : public QWidget {
  Q_OBJECT

 public:
  enum class State { loading, firstUse, changed, open };

  TermsGate(std::function<QWidget*()> buildChild, std::function<void()> accept, std::function<void()> quit,
            QWidget* parent = nullptr);

  // changedTermsDate is the effective date of the current terms, shown in the changed state.
  void setState(State state, const QString& changedTermsDate = {});
  State state() const { return state_; }
  QWidget* child() const { return child_; }

 private:
  std::function<QWidget*()> buildChild_;
  std::function<void()> accept_;
  std::function<void()> quit_;
  QStackedLayout* stack_;
  QWidget* blank_;
  QWidget* page_ = nullptr;
  QWidget* child_ = nullptr;
  State state_ = State::loading;
};

// The gate's page for the stored acceptance: blank while it loads; the first-use page without one
// or when it cannot be read; the changed-terms page for an older version; open for the current one.
TermsGate::State termsGateState(const app::reactive::AsyncValue<std::optional<app::TermsAcceptance>>& acceptance);

}  // namespace kestrova::ui
