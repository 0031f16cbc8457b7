#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/services/terms_acceptance.h"

class QLabel;

namespace kestrova::ui {

// The About tab: what the app is and the policies, the usage events it sends and whether this
// build sends any, the installed version and what each release added.
class AboutSection : public QWidget {
  Q_OBJECT

 public:
  explicit AboutSection(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  ~AboutSection() override;

 private:
  void renderAcceptance();
  void renderVersion();
  // The version label with "Check for Updates…" beside it.
  QWidget* withUpdateCheck(QWidget* versionLabel);
  void renderReleaseNotes();

  app::reactive::ProviderContainer& container_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  QLabel* accepted_ = nullptr;
  QWidget* versionSlot_ = nullptr;
  QWidget* version_ = nullptr;
  QWidget* notesSlot_ = nullptr;
  QWidget* notes_ = nullptr;
};

// "You accepted the Terms of Service (effective <date>) on <date>.": the accepted version as a
// long date (the version text when it is no date) and the local calendar day of the acceptance.
QString termsAcceptedText(const app::TermsAcceptance& acceptance);

}  // namespace kestrova::ui
