#pragma once

#include <QToolButton>

#include "app/reactive/provider_container.h"
#include "app/reactive/subscription.h"

namespace kestrova::ui {

// The account entry of the title bar: a filled account icon ("Account") when signed in, an
// outlined one ("Sign in") otherwise; it opens the account or the sign-in dialog. While a
// request runs or after a failure, the state carried from before decides.
class AccountButton : public QToolButton {
  Q_OBJECT

 public:
  explicit AccountButton(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);

  bool showsSignedIn() const { return signedIn_; }

 private:
  void render();

  app::reactive::ProviderContainer& container_;
  app::reactive::Subscription subscription_;
  bool signedIn_ = false;
};

}  // namespace kestrova::ui
