#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/shaping/solver_question.h"
#include "app/state/help/help_faq_state_provider.h"
#include "ui/text/faq_catalog.h"
#include "ui/text/help_screenshots.h"

class QLabel;
class QPushButton;

namespace kestrova::ui {

class BreakpointRow;
class HelpActionButton;
class HelpPathChoice;
class IconGlyph;
class SolverQuestionCards;

// What the overview shows; the page reads it from the help state, the Find Answers session,
// the settings and today's balances.
struct GettingStartedInput {
  std::optional<app::HelpOverviewPath> path;
  // The action the page opens now, or none.
  std::optional<std::string> openingActionId;
  // False while a Find Answers run is running or stopping.
  bool questionsEnabled = true;
  bool householdDone = false;
  bool balancesDone = false;

  bool operator==(const GettingStartedInput&) const = default;
};

// The page's actions that the overview's controls start.
struct GettingStartedActions {
  std::function<void(app::HelpOverviewPath path)> togglePath;
  std::function<void(app::SolverQuestion question)> openQuestion;
  std::function<void(const std::string& stepId, FaqTarget target)> openStep;
  std::function<void()> createPlan;
  // The annotated example of a how-it-works step; its open button opens the step's screen.
  std::function<void(const std::string& stepId, const HelpScreenshot& screenshot)> showExample;
};

// One setup step of building a plan from scratch: a numbered card with its status and button.
class ScratchStepCard : public QWidget {
  Q_OBJECT

 public:
  struct Step {
    std::string id;
    int number = 0;
    QString title;
    std::string description;
    QString buttonLabel;
    std::string actionId;
    bool hasStatus = false;
    // What the step opens; none creates the plan.
    std::optional<FaqTarget> target;
  };

  ScratchStepCard(const Step& step, QWidget* parent = nullptr);

  HelpActionButton* button() const { return button_; }
  // Done or not; a step without a status shows none.
  void setDone(bool done);
  bool isDone() const;

 private:
  HelpActionButton* button_;
  QWidget* done_ = nullptr;
  QWidget* todo_ = nullptr;
};

// One "How it works" step: its label, title and body, the button to the screen it describes
// (the screen of its example picture) and "See example".
class HowItWorksStepCard : public QWidget {
  Q_OBJECT

 public:
  struct Step {
    std::string id;
    QString label;
    QString title;
    std::string body;
  };

  HowItWorksStepCard(const Step& step, const HelpScreenshot& screenshot, QWidget* parent = nullptr);

  HelpActionButton* button() const { return button_; }
  QPushButton* exampleButton() const { return example_; }

 private:
  HelpActionButton* button_;
  QPushButton* example_;
};

// The two ways to begin (ask a Find Answers question, or set up and build a plan from scratch)
// and the three steps of how the app works, on top of the "Getting started" card. It keeps no
// state: the open path is the help state's, the busy action the page's.
class GettingStartedOverview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int pathsSideBySideWidth = 520;
  static constexpr int stepsInARowWidth = 640;

  GettingStartedOverview(GettingStartedActions actions, QWidget* parent = nullptr);

  void setInput(const GettingStartedInput& input);

  HelpPathChoice* askChoice() const { return ask_; }
  HelpPathChoice* scratchChoice() const { return scratch_; }
  BreakpointRow* pathRow() const { return paths_; }
  QWidget* questionStarter() const { return questionStarter_; }
  SolverQuestionCards* questionCards() const { return questionCards_; }
  QWidget* scratchPlan() const { return scratchPlan_; }
  BreakpointRow* scratchRow() const { return scratchRow_; }
  BreakpointRow* howItWorksRow() const { return howItWorksRow_; }
  const std::array<ScratchStepCard*, 3>& scratchSteps() const { return scratchSteps_; }
  const std::array<HowItWorksStepCard*, 3>& howItWorksSteps() const { return howItWorksSteps_; }

 private:
  QWidget* buildQuestionStarter();
  QWidget* buildScratchPlan();
  QWidget* buildHowItWorks();

  GettingStartedActions actions_;
  std::optional<GettingStartedInput> shown_;
  HelpPathChoice* ask_;
  HelpPathChoice* scratch_;
  BreakpointRow* paths_;
  QWidget* questionStarter_;
  SolverQuestionCards* questionCards_ = nullptr;
  QWidget* scratchPlan_;
  BreakpointRow* scratchRow_ = nullptr;
  BreakpointRow* howItWorksRow_ = nullptr;
  std::array<ScratchStepCard*, 3> scratchSteps_{};
  std::array<HowItWorksStepCard*, 3> howItWorksSteps_{};
};

}  // namespace kestrova::ui
