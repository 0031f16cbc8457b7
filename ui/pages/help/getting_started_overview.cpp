/*
 * Builds the getting-started part of the help: a choice between two paths, the panel belonging to
 * each, and the "How it works" cards. Fixed step tables supply texts and ids, the card classes
 * turn a step into widgets, and GettingStartedOverview connects their buttons to the callbacks in
 * GettingStartedActions. A press only runs a callback; the state returns through setInput, which
 * picks the visible panel and updates the status rows and buttons. The order of the tables
 * matters, because setInput and the screenshots address steps by index.
 */
#include "ui/pages/help/getting_started_overview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/cards/solver_question_cards.h"
#include "ui/pages/help/breakpoint_row.h"
#include "ui/pages/help/faq_inline_label.h"
#include "ui/pages/help/help_action_button.h"
#include "ui/pages/help/help_path_choice.h"
#include "ui/text/plain_label.h"
#include "ui/text/solver_question_options.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

QLabel* answerText(const QString& text, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  label->setProperty("textRole", "muted");
  label->setWordWrap(true);
  return label;
}

// A step's number in a small filled circle.
class StepNumber : public QLabel {
 public:
  StepNumber(int number, QWidget* parent) : QLabel(QString::number(number), parent) {
    setFixedSize(24, 24);
    setAlignment(Qt::AlignCenter);
    setProperty("weight", "bold");
  }

 protected:
  // The circle is drawn first so that QLabel can paint the number over it.
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    // The theme's highlight colour at 18 percent opacity, an alpha of about 46 out of 255, keeps
    // the number readable on it.
    fill.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    // QLabel::paintEvent opens its own painter on this widget, and a paint device takes one active
    // painter at a time, so this one has to end first.
    painter.end();
    QLabel::paintEvent(event);
  }
};

QFrame* stepFrame(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setProperty("surface", "notice");
  return frame;
}

QWidget* statusRow(const QString& key, IconName iconName, const QString& text, bool primary, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(key);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::xs + 2);
  auto* glyph = new IconGlyph(iconName, 18, row);
  QLabel* label = plainLabel(text, row);
  if (primary) {
    glyph->setColorRole(QPalette::Highlight);
    label->setProperty("textRole", "primary");
  } else {
    label->setProperty("textRole", "muted");
  }
  layout->addWidget(glyph);
  layout->addWidget(label);
  // The stretch takes up spare width, keeping icon and text together at the left.
  layout->addStretch(1);
  return row;
}

// Built once and handed out by reference. The order is fixed by setInput, which addresses the
// household step as 0 and the financials step as 1. A step without a target, here the last, gets a
// button that creates a plan instead of navigating.
const std::array<ScratchStepCard::Step, 3>& scratchStepTable() {
  static const std::array<ScratchStepCard::Step, 3> steps = {{
      {.id = "household",
       .number = 1,
       .title = QStringLiteral("Set up your household"),
       .description = "Add each person's birth details and tax state in Settings > Household.",
       .buttonLabel = QStringLiteral("Open Household settings"),
       .actionId = "step-household",
       .hasStatus = true,
       .target = FaqTarget::settingsUsers},
      {.id = "financials",
       .number = 2,
       .title = QStringLiteral("Enter today's balances"),
       .description = "Add your accounts, assets, and debts in Current Financials.",
       .buttonLabel = QStringLiteral("Open Current Financials"),
       .actionId = "step-financials",
       .hasStatus = true,
       .target = FaqTarget::currentFinancials},
      {.id = "create",
       .number = 3,
       .title = QStringLiteral("Create the plan"),
       .description = "Name the plan, then add its income and expenses.",
       .buttonLabel = QStringLiteral("Create a plan"),
       .actionId = "scratch-create",
       .hasStatus = false},
  }};
  return steps;
}

// Entry i is shown with screenshot i from buildHelpScreenshots, which also supplies the button's
// label and target; reordering or adding steps means changing both. The numbers in the labels are
// plain text and do not follow the order.
const std::array<HowItWorksStepCard::Step, 3>& howItWorksStepTable() {
  static const std::array<HowItWorksStepCard::Step, 3> steps = {{
      {.id = "ask",
       .label = QStringLiteral("01 · Ask"),
       .title = QStringLiteral("Choose your question"),
       .body = "Use a few quick numbers or an existing plan to explore an answer."},
      {.id = "explore",
       .label = QStringLiteral("02 · Explore"),
       .title = QStringLiteral("See how your plan unfolds"),
       .body = "Projection follows one path year by year. Simulation tests the plan across many market paths."},
      {.id = "refine",
       .label = QStringLiteral("03 · Refine"),
       .title = QStringLiteral("Compare a change"),
       .body = "Adjust assumptions or strategies, then review Draft change impact before you save."},
  }};
  return steps;
}

}  // namespace

ScratchStepCard::ScratchStepCard(const Step& step, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("help-faq-scratch-") + QString::fromStdString(step.id));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QFrame* frame = stepFrame(this);
  outer->addWidget(frame);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  column->setSpacing(Spacing::sm);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(Spacing::sm + 2);
  heading->addWidget(new StepNumber(step.number, frame));
  QLabel* title = plainLabel(step.title, frame);
  title->setProperty("weight", "semibold");
  title->setWordWrap(true);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* description = new FaqInlineLabel(QString(), step.description, false, frame);
  description->setProperty("textRole", "muted");
  column->addWidget(description);
  // A step without a status builds neither row; the null checks in setDone and isDone cover such
  // cards.
  if (step.hasStatus) {
    const QString key = objectName();
    done_ = statusRow(key + QStringLiteral("-done"), IconName::checkCircleFilled, QStringLiteral("Done"), true, frame);
    todo_ = statusRow(key + QStringLiteral("-todo"), IconName::circleOutline, QStringLiteral("Not set up yet"), false,
                      frame);
    column->addWidget(done_);
    column->addWidget(todo_);
    // Both rows now exist and would show together; this hides "Done" until setInput says
    // otherwise.
    setDone(false);
  }
  column->addSpacing(Spacing::xs);
  // In a row of steps the buttons line up at the cards' bottoms.
  column->addStretch(1);
  // The object name and the action id differ: the step "household" has the button
  // "help-faq-action-scratch-household" with the action id "step-household". A step without a
  // target shows the add icon in place of the arrow.
  button_ =
      new HelpActionButton(QStringLiteral("help-faq-action-scratch-") + QString::fromStdString(step.id), step.actionId,
                           step.buttonLabel, step.target ? IconName::arrowForward : IconName::add, frame);
  column->addWidget(button_, 0, Qt::AlignLeft);
}

void ScratchStepCard::setDone(bool done) {
  // Without status rows there is nothing to switch, so the call is ignored.
  if (!done_) return;
  done_->setVisible(done);
  todo_->setVisible(!done);
}

bool ScratchStepCard::isDone() const {
  // isHidden tells whether this row was hidden itself; isVisible would also be false while the
  // whole scratch panel is hidden, and a finished step would then read as not done.
  return done_ && !done_->isHidden();
}

HowItWorksStepCard::HowItWorksStepCard(const Step& step, const HelpScreenshot& screenshot, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("help-faq-step-") + QString::fromStdString(step.id));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QFrame* frame = stepFrame(this);
  outer->addWidget(frame);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  column->setSpacing(0);
  QLabel* label = plainLabel(step.label, frame);
  label->setProperty("textRole", "primary");
  label->setProperty("weight", "bold");
  // font() returns a const reference, so the spacing, 0.6 pixels added between letters, is set on
  // a copy and put back.
  QFont spaced = label->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  label->setFont(spaced);
  column->addWidget(label);
  column->addSpacing(6);
  QLabel* title = plainLabel(step.title, frame);
  title->setProperty("weight", "semibold");
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(Spacing::xs);
  auto* body = new FaqInlineLabel(QString(), step.body, false, frame);
  body->setProperty("textRole", "muted");
  column->addWidget(body);
  column->addSpacing(Spacing::md);
  // Spare height goes here, above the buttons, so they stay at the bottom when a neighbouring card
  // is taller.
  column->addStretch(1);
  auto* actions = new QWidget(frame);
  auto* flow = new FlowLayout(Spacing::xs, Spacing::xs, actions);
  flow->setContentsMargins(0, 0, 0, 0);
  // The label comes from the screenshot and the ids from the step: "ask" gives the action id
  // "step-ask" and the object name "help-faq-action-step-ask".
  button_ =
      new HelpActionButton(QStringLiteral("help-faq-action-step-") + QString::fromStdString(step.id), "step-" + step.id,
                           QString::fromStdString(screenshot.actionLabel), IconName::arrowForward, actions);
  flow->addWidget(button_);
  const QString seeExample = QStringLiteral("See example");
  example_ = new QPushButton(icon(IconName::findAnswers, QPalette::Highlight, 18), seeExample, actions);
  example_->setObjectName(QStringLiteral("help-faq-example-") + QString::fromStdString(screenshot.id));
  example_->setAccessibleName(seeExample);
  setStyleProperty(*example_, "variant", QStringLiteral("text"));
  flow->addWidget(example_);
  column->addWidget(actions);
}

GettingStartedOverview::GettingStartedOverview(GettingStartedActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("help-faq-overview"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ask_ =
      new HelpPathChoice(QStringLiteral("help-faq-path-ask"), IconName::findAnswers, QStringLiteral("Ask a question"),
                         QStringLiteral("Get an answer from a few quick numbers or one of your plans."));
  scratch_ = new HelpPathChoice(QStringLiteral("help-faq-path-scratch"), IconName::workspace,
                                QStringLiteral("Build a plan from scratch"),
                                QStringLiteral("Set up your household and balances, then create a plan."));
  // Both choices just report a toggle; which one is selected is decided by the owner and comes
  // back through setInput.
  connect(ask_, &HelpPathChoice::clicked, this, [this] { actions_.togglePath(app::HelpOverviewPath::ask); });
  connect(scratch_, &HelpPathChoice::clicked, this, [this] { actions_.togglePath(app::HelpOverviewPath::scratch); });
  paths_ = new BreakpointRow(pathsSideBySideWidth, Spacing::sm, {ask_, scratch_}, this);
  column->addWidget(paths_);

  // Both panels are built up front and stay in the column; setInput shows at most one, so
  // switching paths constructs nothing.
  questionStarter_ = buildQuestionStarter();
  column->addWidget(questionStarter_);
  scratchPlan_ = buildScratchPlan();
  column->addWidget(scratchPlan_);
  column->addSpacing(Spacing::xl);
  column->addWidget(buildHowItWorks());
  // Has to come last: it reaches the choices, panels and cards through members that the lines and
  // build methods above have filled.
  setInput({});
}

QWidget* GettingStartedOverview::buildQuestionStarter() {
  auto* starter = new QWidget(this);
  starter->setObjectName(QStringLiteral("help-faq-questions"));
  auto* column = new QVBoxLayout(starter);
  column->setContentsMargins(0, Spacing::lg, 0, 0);
  column->setSpacing(Spacing::md);
  column->addWidget(answerText(QStringLiteral("Pick a question to open it in Find Answers."), starter));
  questionCards_ = new SolverQuestionCards(
      solverQuestionOptions(), Spacing::sm, [this](app::SolverQuestion question) { actions_.openQuestion(question); },
      starter);
  column->addWidget(questionCards_);
  return starter;
}

QWidget* GettingStartedOverview::buildScratchPlan() {
  auto* plan = new QWidget(this);
  plan->setObjectName(QStringLiteral("help-faq-scratch"));
  auto* column = new QVBoxLayout(plan);
  column->setContentsMargins(0, Spacing::lg, 0, 0);
  column->setSpacing(Spacing::md);
  column->addWidget(answerText(
      QStringLiteral(
          "Set up your household and today's balances first, so a new plan starts from your real situation."),
      plan));
  std::vector<QWidget*> cards;
  for (size_t i = 0; i < scratchStepTable().size(); ++i) {
    const ScratchStepCard::Step& step = scratchStepTable()[i];
    auto* card = new ScratchStepCard(step, plan);
    // The target decides the connection: "household" calls openStep with settingsUsers, while
    // "create", having none, calls createPlan.
    if (step.target) {
      // The optional is unwrapped here, under the check, so the press itself has no empty case to
      // handle.
      connect(card->button(), &QPushButton::clicked, this,
              [this, id = step.id, target = *step.target] { actions_.openStep(id, target); });
    } else {
      connect(card->button(), &QPushButton::clicked, this, [this] { actions_.createPlan(); });
    }
    // The same card goes into the member array, for setInput, and into the row's list, for layout.
    scratchSteps_[i] = card;
    cards.push_back(card);
  }
  scratchRow_ = new BreakpointRow(stepsInARowWidth, Spacing::md, cards, plan);
  column->addWidget(scratchRow_);
  return plan;
}

QWidget* GettingStartedOverview::buildHowItWorks() {
  auto* how = new QWidget(this);
  how->setObjectName(QStringLiteral("help-faq-how-it-works"));
  auto* column = new QVBoxLayout(how);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  QLabel* title = plainLabel(QStringLiteral("How it works"), how);
  title->setProperty("weight", "bold");
  column->addWidget(title);
  std::vector<QWidget*> cards;
  // Each step shows the picture of its position.
  const std::vector<HelpScreenshot> screenshots = buildHelpScreenshots();
  for (size_t i = 0; i < howItWorksStepTable().size(); ++i) {
    const HowItWorksStepCard::Step& step = howItWorksStepTable()[i];
    // at() throws std::out_of_range if there are fewer screenshots than steps, rather than reading
    // past the end.
    const HelpScreenshot& screenshot = screenshots.at(i);
    auto* card = new HowItWorksStepCard(step, screenshot, how);
    connect(card->button(), &QPushButton::clicked, this,
            [this, id = step.id, target = screenshot.target] { actions_.openStep(id, target); });
    // The screenshot is captured by value because the vector it comes from ends with this method,
    // long before a press.
    connect(card->exampleButton(), &QPushButton::clicked, this,
            [this, id = step.id, screenshot] { actions_.showExample(id, screenshot); });
    howItWorksSteps_[i] = card;
    cards.push_back(card);
  }
  howItWorksRow_ = new BreakpointRow(stepsInARowWidth, Spacing::md, cards, how);
  column->addWidget(howItWorksRow_);
  return how;
}

void GettingStartedOverview::setInput(const GettingStartedInput& input) {
  if (shown_ == input) return;
  shown_ = input;
  ask_->setSelected(input.path == app::HelpOverviewPath::ask);
  scratch_->setSelected(input.path == app::HelpOverviewPath::scratch);
  // path holds one value at a time, so the two panels are never shown together; with neither value
  // both are hidden.
  questionStarter_->setVisible(input.path == app::HelpOverviewPath::ask);
  scratchPlan_->setVisible(input.path == app::HelpOverviewPath::scratch);
  questionCards_->setCardsEnabled(input.questionsEnabled);
  // Indexes follow scratchStepTable: 0 is the household, 1 the balances. The third step, creating
  // the plan, has no status.
  scratchSteps_[0]->setDone(input.householdDone);
  scratchSteps_[1]->setDone(input.balancesDone);
  // The same action id goes to all six step buttons, so a button that was shown as opening is told
  // when another action, or none, takes its place.
  for (ScratchStepCard* card : scratchSteps_) card->button()->showOpening(input.openingActionId);
  for (HowItWorksStepCard* card : howItWorksSteps_) card->button()->showOpening(input.openingActionId);
}

}  // namespace kestrova::ui
