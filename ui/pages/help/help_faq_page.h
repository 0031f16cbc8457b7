#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/shaping/solver_question.h"
#include "ui/controls/next_turn_call.h"
#include "ui/controls/text_controller.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/dialogs/policy_links.h"
#include "ui/text/faq_catalog.h"
#include "ui/text/help_screenshots.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrova::ui {

class FaqCategoryCard;
class FaqQuestionRow;
class GettingStartedOverview;

// The Help & FAQ destination: a search over the built-in questions and answers, category chips,
// the questions grouped in one card per category with the getting-started overview on top of
// the first, a card when nothing matches and the support card. Its filter lives in the help
// state, so the page reopens as the user left it. Every question is built once; a search or a
// filter only shows and hides them. Its actions open their screens through the navigator; while
// one is being opened the others wait.
class HelpFaqPage : public QWidget {
  Q_OBJECT

 public:
  // Shows an annotated example picture; its open button calls `onOpen` after it closed.
  using ExampleShower =
      std::function<QCoro::Task<>(QWidget* parent, std::function<void()> onOpen, HelpScreenshot screenshot)>;

  HelpFaqPage(app::reactive::ProviderContainer& container, NewPlanAsker askNewPlan = askForNewPlan,
              LinkOpener openLink = nullptr, ExampleShower exampleShower = nullptr, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return searchField_; }
  TextController& searchText() { return searchText_; }
  QToolButton* clearSearchButton() const { return clearSearch_; }
  GettingStartedOverview* overview() const { return overview_; }
  const std::vector<FaqCategoryCard*>& categoryCards() const { return cards_; }
  FaqQuestionRow* row(const std::string& entryId) const;
  QWidget* noResults() const { return noResults_; }
  QWidget* supportCard() const { return support_; }
  const std::optional<std::string>& openingActionId() const { return openingActionId_; }
  // The entry ids shown now, in page order.
  std::vector<std::string> visibleEntryIds() const;

 private:
  // Applies the help state to the page; coalesced to one per turn of the event loop.
  void sync();
  QWidget* buildHeader();
  QWidget* buildChips();
  QWidget* buildNoResults();
  QWidget* buildSupport();
  void scheduleSync();
  void clearFilters();
  void openEntry(const FaqEntry& entry, const FaqPath* path);
  void openAction(std::string actionId, FaqTarget target);
  void openQuestion(app::SolverQuestion question);
  void createPlanFromScratch();
  void showExample(const std::string& stepId, const HelpScreenshot& screenshot);
  void emailSupport();
  void setOpening(std::optional<std::string> actionId);
  QCoro::Task<> opening(std::string actionId, FaqTarget target);
  QCoro::Task<> creatingPlan();

  app::reactive::ProviderContainer& container_;
  NewPlanAsker askNewPlan_;
  LinkOpener openLink_;
  ExampleShower showExample_;
  std::string supportAddress_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  std::optional<std::string> openingActionId_;

  TextController searchText_;
  QLineEdit* searchField_ = nullptr;
  QToolButton* clearSearch_ = nullptr;
  QButtonGroup* chips_ = nullptr;
  QPushButton* allChip_ = nullptr;
  std::map<app::FaqCategory, QPushButton*> categoryChips_;
  GettingStartedOverview* overview_ = nullptr;
  std::vector<FaqCategoryCard*> cards_;
  std::map<std::string, FaqQuestionRow*> rows_;
  QWidget* noResults_ = nullptr;
  QWidget* support_ = nullptr;
};

}  // namespace kestrova::ui
