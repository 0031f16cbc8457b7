/*
 * Builds the terms page and the gate that decides whether the user sees a blank page, the terms or
 * the app itself. termsGateState turns the stored acceptance into a state, and setState swaps the
 * stacked widget to match it. The page reports the user's choice through the accept and quit
 * callbacks and changes no state itself; the gate moves on when setState is called again. Open is
 * final, and the child is built on reaching it.
 */
#include "ui/shell/terms_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/dialogs/policy_links.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int dragStripHeight = 40;
constexpr int columnMaxWidth = 520;

// Wrapping lets long text grow downwards inside the column's maximum width instead of widening it.
QLabel* centredText(const QString& text, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

TermsAcceptancePage::TermsAcceptancePage(std::optional<QString> changedTermsDate, std::function<void()> accept,
                                         std::function<void()> quit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("terms-gate"));
  setProperty("page", true);
  // A QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Sits outside the scroll area, so it keeps its place at the top while the terms scroll.
  auto* strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("terms-gate-drag-strip"));
  strip->setFixedHeight(dragStripHeight);
  outer->addWidget(strip);

  // Has no parent yet; the scroll area takes ownership in setWidget below.
  auto* body = new QWidget;
  auto* centring = new QHBoxLayout(body);
  centring->setContentsMargins(Spacing::xl, 0, Spacing::xl, Spacing::xl);
  auto* columnHolder = new QWidget(body);
  columnHolder->setMaximumWidth(columnMaxWidth);
  auto* column = new QVBoxLayout(columnHolder);
  column->setSpacing(Spacing::lg);
  // This stretch and the equal one after the buttons centre the column vertically when there is
  // room to spare.
  column->addStretch(1);
  column->addWidget(new ProductLogo(64, columnHolder), 0, Qt::AlignHCenter);
  auto* name = centredText(QString::fromUtf8(Texts::appTitle), columnHolder);
  name->setProperty("textRole", "headline");
  column->addWidget(name);
  auto* title = centredText(QString::fromUtf8(changedTermsDate ? Texts::termsChangedTitle : Texts::termsFirstUseTitle),
                            columnHolder);
  title->setObjectName(QStringLiteral("terms-gate-title"));
  title->setProperty("textRole", "title");
  column->addWidget(title);
  const QString text = changedTermsDate
                           ? Texts::termsGateChangedBody(*changedTermsDate, QString::fromUtf8(Texts::appTitle))
                           : QString::fromUtf8(Texts::termsFirstUseBody);
  auto* bodyText = centredText(text, columnHolder);
  bodyText->setObjectName(QStringLiteral("terms-gate-body"));
  column->addWidget(bodyText);
  auto* agreement = new PolicyAgreement(QString::fromUtf8(Texts::byContinuing), columnHolder);
  agreement->setObjectName(QStringLiteral("terms-agreement"));
  column->addWidget(agreement);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Spacing::md);
  buttons->addStretch(1);
  auto* quitButton = new QPushButton(QString::fromUtf8(Texts::termsQuit), columnHolder);
  quitButton->setObjectName(QStringLiteral("terms-quit"));
  quitButton->setProperty("variant", "text");
  // Calling an empty std::function throws, so a page built without a callback ignores the click.
  connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] {
    if (quit) quit();
  });
  auto* acceptButton = new QPushButton(QString::fromUtf8(Texts::termsAccept), columnHolder);
  acceptButton->setObjectName(QStringLiteral("terms-accept"));
  acceptButton->setProperty("variant", "filled");
  acceptButton->setDefault(true);
  connect(acceptButton, &QPushButton::clicked, this, [accept = std::move(accept)] {
    if (accept) accept();
  });
  acceptButton_ = acceptButton;
  buttons->addWidget(quitButton);
  buttons->addWidget(acceptButton);
  buttons->addStretch(1);
  column->addSpacing(Spacing::sm);
  column->addLayout(buttons);
  column->addStretch(1);
  centring->addWidget(columnHolder);

  auto* scroller = new QScrollArea(this);
  scroller->setWidget(body);
  // Lets the body fill the viewport, which gives the stretches space to share; taller content
  // scrolls.
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setProperty("transparent", true);
  outer->addWidget(scroller, 1);
}

// Every show event puts the focus on the accept button, so the keyboard can press it without
// tabbing there.
void TermsAcceptancePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  acceptButton_->setFocus(Qt::OtherFocusReason);
}

// Nothing but the blank page is built here. It is the first widget in the stack and so the current
// one, which agrees with the initial loading state.
TermsGate::TermsGate(std::function<QWidget*()> buildChild, std::function<void()> accept, std::function<void()> quit,
                     QWidget* parent)
    : QWidget(parent),
      buildChild_(std::move(buildChild)),
      accept_(std::move(accept)),
      quit_(std::move(quit)),
      stack_(new QStackedLayout(this)),
      blank_(new QWidget(this)) {
  blank_->setObjectName(QStringLiteral("terms-gate-loading"));
  stack_->addWidget(blank_);
}

void TermsGate::setState(State state, const QString& changedTermsDate) {
  // Once open, the gate stays open while the app runs.
  if (state_ == State::open) return;
  // A repeated firstUse keeps its page and focus. A repeated changed builds a new page, because
  // the date in its text may differ.
  const bool samePage = page_ && state == state_ && state != State::changed;
  if (samePage) return;
  // Set before buildChild_ runs, so a setState call made while the child is being built returns at
  // the check above and no second child appears.
  state_ = state;
  if (page_) {
    stack_->removeWidget(page_);
    // The call may come from the page's own accept button, whose click handler is still running,
    // so deletion waits for the event loop.
    page_->deleteLater();
    page_ = nullptr;
  }
  switch (state) {
    case State::loading: stack_->setCurrentWidget(blank_); return;
    case State::firstUse:
    case State::changed:
      // The page gets copies of the callbacks, since a later state may need another page with the
      // same ones.
      page_ = new TermsAcceptancePage(state == State::changed ? std::optional<QString>(changedTermsDate) : std::nullopt,
                                      accept_, quit_);
      stack_->addWidget(page_);
      stack_->setCurrentWidget(page_);
      return;
    case State::open:
      child_ = buildChild_();
      stack_->addWidget(child_);
      stack_->setCurrentWidget(child_);
      return;
  }
}

// The error is checked before the value is read, so a failed read asks for acceptance instead of
// opening the gate. Past the second line an acceptance exists, and its version alone decides
// between open and changed.
TermsGate::State termsGateState(const app::reactive::AsyncValue<std::optional<app::TermsAcceptance>>& acceptance) {
  if (acceptance.isLoading()) return TermsGate::State::loading;
  if (acceptance.hasError() || !acceptance.value()) return TermsGate::State::firstUse;
  return acceptance.value()->isCurrent() ? TermsGate::State::open : TermsGate::State::changed;
}

}  // namespace kestrova::ui
