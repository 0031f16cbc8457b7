#pragma once

#include <QLocale>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/services/assistant_bridge/assistant_activity.h"

class QLabel;

namespace kestrova::ui {

class SegmentedSwitch;

// Whether a local AI assistant may reach the plans through the assistant bridge, whether the
// bridge is ready, and the assistant's latest actions. It keeps no state: every part follows
// the stored access, the bridge and the activity log.
class AssistantAccessCard : public QWidget {
  Q_OBJECT

 public:
  explicit AssistantAccessCard(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  ~AssistantAccessCard() override;

  SegmentedSwitch* access() const { return access_; }

 private:
  void render();

  app::reactive::ProviderContainer& container_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  SegmentedSwitch* access_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* activity_ = nullptr;
  std::vector<QLabel*> activityLines_;
};

// The five newest entries as the card lists them: the local time of day in the locale's short
// form, two blanks, the text.
std::vector<QString> recentAssistantActivityLines(const std::vector<app::AssistantActivity>& log,
                                                  const QLocale& locale = QLocale::system());

}  // namespace kestrova::ui
