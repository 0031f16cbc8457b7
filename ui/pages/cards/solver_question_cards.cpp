/*
 * Lays out the solver's questions as clickable cards in a grid of one or two columns, depending on
 * the width. Each card is built from one option and keeps its question; a click on it passes that
 * question to the single callback given to the container. The container creates the cards once and
 * afterwards only moves them between grid cells when a resize crosses the width limit.
 */
#include "ui/pages/cards/solver_question_cards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/controls/one_accessible_node.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int cardCornerRadius = 12;

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

IconName questionIcon(app::SolverQuestion question) {
  switch (question) {
    case app::SolverQuestion::retirement: return IconName::calendarCheck;
    case app::SolverQuestion::spending: return IconName::payments;
    case app::SolverQuestion::savings: return IconName::piggyBank;
    case app::SolverQuestion::requiredReturn: return IconName::trendingUp;
  }
  // Reached only by a value outside the four cases, which an enum can hold through a cast.
  return IconName::findAnswers;
}

SolverQuestionCard::SolverQuestionCard(const SolverQuestionOption& option, QWidget* parent)
    : ClickableArea(parent, cardCornerRadius), question_(option.question) {
  // One button for assistive technology: its texts are in its name.
  announceAsOneNode(*this);
  setObjectName(QStringLiteral("solver-question-") + qs(std::string(app::jsonName(option.question))));
  setAccessibleName(qs(option.title) + QStringLiteral(". ") + qs(option.questionText));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  row->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(questionIcon(option.question), 28, this);
  glyph->setProperty("textRole", "primary");
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  QLabel* questionText = plainLabel(qs(option.questionText), this);
  questionText->setProperty("weight", "bold");
  questionText->setWordWrap(true);
  texts->addWidget(questionText);
  QLabel* description = plainLabel(qs(option.description), this);
  description->setProperty("textRole", "muted");
  description->setWordWrap(true);
  texts->addWidget(description);
  // Takes up the spare height when the neighbour in the row is taller, so the texts stay at the
  // top.
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // Lets clicks on the icon and the texts reach the card beneath them.
  for (QLabel* label : {static_cast<QLabel*>(glyph), questionText, description}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void SolverQuestionCard::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.setBrush(palette().color(underMouse() && isEnabled() ? QPalette::AlternateBase : QPalette::Base));
  // A 1-wide pen is centred on its path, so the half-pixel inset puts the border on whole pixels
  // inside the widget: a 356-wide card is outlined from 0.5 to 355.5.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius, cardCornerRadius);
  // The base class may open its own painter, and a widget can have only one active at a time, so
  // this one ends first.
  p.end();
  ClickableArea::paintEvent(event);
}

SolverQuestionCards::SolverQuestionCards(const std::vector<SolverQuestionOption>& options, int spacing, Pick onPick,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("solver-question-cards"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(spacing);
  for (const SolverQuestionOption& option : options) {
    auto* card = new SolverQuestionCard(option, this);
    connect(card, &SolverQuestionCard::clicked, this, [card, onPick] {
      // Checked at the time of the click; an empty callback is allowed and makes clicks do
      // nothing.
      if (card->isEnabled() && onPick) onPick(card->question());
    });
    cards_.push_back(card);
  }
  // Cards enter the grid only through place, so without this call they would have no cell until a
  // resize. It takes effect only if perRow_ does not already hold 1.
  place(1);
}

void SolverQuestionCards::setCardsEnabled(bool enabled) {
  for (SolverQuestionCard* card : cards_) card->setEnabled(enabled);
}

void SolverQuestionCards::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place(event->size().width() >= twoPerRowWidth ? 2 : 1);
}

// Returns early while the column count stays the same, so ordinary resizing leaves the grid alone.
// perRow is a divisor below and must not be 0.
void SolverQuestionCards::place(int perRow) {
  if (perRow == perRow_) return;
  perRow_ = perRow;
  for (SolverQuestionCard* card : cards_) grid_->removeWidget(card);
  // The second column loses its stretch in the one-column layout, so it claims no share of the
  // width while empty.
  for (int column = 0; column < 2; ++column) grid_->setColumnStretch(column, column < perRow ? 1 : 0);
  for (size_t i = 0; i < cards_.size(); ++i) {
    // Fills row by row: card 3 goes to row 1, column 1 with two per row, and to row 3, column 0
    // with one.
    grid_->addWidget(cards_[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
  }
}

}  // namespace kestrova::ui
