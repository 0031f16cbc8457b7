/*
 * Lets the user pick the solver's question: cards while none is chosen, then a grid of compact
 * chips with an explanation of the chosen one. Cards and chips share one handler that passes the
 * question to the solver provider's notifier. render reads the choice back from the session draft,
 * swaps the two views and marks the chip. The chips are positioned by placeChips, which runs at
 * the end of render and as the host's arrange callback.
 */
#include "ui/pages/solver/solver_question_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/state/solver/solver_provider.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/cards/solver_question_cards.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/solver_question_options.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int spacing = Spacing::sm;
constexpr int chipHeight = 48;

QString questionKey(app::SolverQuestion question) {
  return QStringLiteral("solver-question-") + qs(std::string(app::solverQuestionNames.name(question)));
}

}  // namespace

SolverQuestionPicker::SolverQuestionPicker(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("solver-question-picker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  auto* heading = roleLabel(QStringLiteral("What do you want to know?"), "title", this);
  column->addWidget(heading);
  const auto select = [this](app::SolverQuestion question) {
    container_.notifier(app::solverProvider)->selectQuestion(question);
  };
  const auto& options = solverQuestionOptions();
  cards_ = new SolverQuestionCards(options, spacing, select, this);
  column->addWidget(cards_);
  auto* chipsHost = new ArrangedBox(this);
  chipsHost->arrange = [this](int) { placeChips(); };
  chipsHost_ = chipsHost;
  column->addWidget(chipsHost_);
  for (size_t i = 0; i < options.size() && i < chips_.size(); ++i) {
    const SolverQuestionOption& option = options[i];
    // Copied out of the option so that the click handler below holds its own value. Chip i belongs
    // to option i, a pairing render relies on.
    const app::SolverQuestion question = option.question;
    chips_[i] = new ChoiceTile({.key = questionKey(question),
                                .icon = questionIcon(question),
                                .title = qs(option.title),
                                .description = qs(option.questionText),
                                .compact = true},
                               chipsHost_);
    connect(chips_[i], &QAbstractButton::clicked, this, [select, question] { select(question); });
  }
  description_ = new QFrame(this);
  description_->setObjectName(QStringLiteral("solver-question-description"));
  description_->setProperty("surface", "notice");
  auto* row = new QHBoxLayout(description_);
  row->setContentsMargins(Spacing::md, Spacing::md, Spacing::md, Spacing::md);
  row->setSpacing(Spacing::md);
  descriptionIcon_ = new IconGlyph(IconName::findAnswers, 24, description_);
  descriptionIcon_->setColorRole(QPalette::Highlight);
  row->addWidget(descriptionIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  descriptionQuestion_ = roleLabel(QString(), nullptr, description_);
  descriptionQuestion_->setProperty("weight", "bold");
  descriptionText_ = roleLabel(QString(), "muted", description_);
  texts->addWidget(descriptionQuestion_);
  texts->addWidget(descriptionText_);
  row->addLayout(texts, 1);
  column->addWidget(description_);
}

void SolverQuestionPicker::render(const SolverPageInputs& inputs) {
  const std::optional<app::SolverQuestion> chosen = inputs.session.draft.question;
  setShown(cards_, !chosen);
  setShown(chipsHost_, chosen.has_value());
  setShown(description_, chosen.has_value());
  cards_->setCardsEnabled(!inputs.running());
  const auto& options = solverQuestionOptions();
  for (size_t i = 0; i < chips_.size(); ++i) {
    chips_[i]->setEnabled(!inputs.running());
    // With no question chosen the empty optional equals no option, so no chip is selected and the
    // hidden description keeps its old text.
    chips_[i]->setSelected(chosen == options[i].question);
    if (chosen == options[i].question) {
      descriptionIcon_->setIconName(questionIcon(options[i].question));
      setLabelText(descriptionQuestion_, qs(options[i].questionText));
      setLabelText(descriptionText_, qs(options[i].description));
    }
  }
  placeChips();
}

void SolverQuestionPicker::placeChips() {
  const int available = chipsHost_->width();
  if (available <= 0) return;
  const int perRow = available >= SolverQuestionCards::twoPerRowWidth ? 4 : 2;
  // Only the gaps between chips are taken off, one fewer than the chips in a row. Two chips in 300
  // pixels with a gap of 8 would each get (300 - 8) / 2 = 146. The lower bound of zero covers a
  // host narrower than its gaps.
  const int chipWidth = std::max(0, (available - (perRow - 1) * spacing) / perRow);
  int y = 0;
  for (size_t i = 0; i < chips_.size(); ++i) {
    const int column = static_cast<int>(i) % perRow;
    // A new row starts at column 0, except for the first chip, which stays at y = 0. With two per
    // row, index 2 is the first to move down, by 48 plus the gap.
    if (column == 0 && i > 0) y += chipHeight + spacing;
    chips_[i]->setGeometry(column * (chipWidth + spacing), y, chipWidth, chipHeight);
  }
  // y is now the top of the last row, so one chip height more gives the full height.
  chipsHost_->setFixedHeight(y + chipHeight);
}

}  // namespace kestrova::ui
