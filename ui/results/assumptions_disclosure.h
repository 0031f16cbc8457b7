#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"

class QLabel;
class QToolButton;

namespace kestrova::ui {

class ClickableArea;

// "Assumptions used": a one-line summary while folded, the content while unfolded. Whether the
// section is unfolded lives in the plan's expansion set under `sectionId`, so it outlasts the
// page; the header and the toggle button fold and unfold it.
class AssumptionsDisclosure : public QWidget {
  Q_OBJECT

 public:
  // `action`, when given, stands in the header before the toggle; the disclosure owns it and
  // `content`.
  AssumptionsDisclosure(app::reactive::ProviderContainer& container, std::string planId, std::string sectionId,
                        const QString& summary, QWidget* action, QWidget* content, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }
  void setSummary(const QString& summary);

 private:
  void toggle();
  void render();

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  std::string sectionId_;
  std::unique_ptr<app::reactive::StateWatcher> expansion_;
  ClickableArea* header_ = nullptr;
  QLabel* summary_ = nullptr;
  QToolButton* toggle_ = nullptr;
  QWidget* content_ = nullptr;
  bool expanded_ = false;
};

}  // namespace kestrova::ui
