#include "ui/pages/solver/solver_question_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/state/solver/solver_provider.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/solver_question_options.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int spacing = Spacing::sm;
constexpr int wideBreakpoint = 720;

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
  auto* cardsHost = new ArrangedBox(this);
  auto* chipsHost = new ArrangedBox(this);
  cardsHost->arrange = [this](int) { place(); };
  chipsHost->arrange = [this](int) { place(); };
  cardsHost_ = cardsHost;
  chipsHost_ = chipsHost;
  column->addWidget(cardsHost_);
  column->addWidget(chipsHost_);
  const auto& options = solverQuestionOptions();
  for (size_t i = 0; i < options.size() && i < cards_.size(); ++i) {
    const SolverQuestionOption& option = options[i];
    const app::SolverQuestion question = option.question;
    cards_[i] = new ChoiceTile({.key = questionKey(question) + QStringLiteral("-card"),
                                .icon = questionIcon(question),
                                .title = qs(option.title),
                                .description = qs(option.questionText)},
                               cardsHost_);
    chips_[i] = new ChoiceTile({.key = questionKey(question),
                                .icon = questionIcon(question),
                                .title = qs(option.title),
                                .description = qs(option.questionText),
                                .compact = true},
                               chipsHost_);
    for (ChoiceTile* tile : {cards_[i], chips_[i]}) {
      connect(tile, &QAbstractButton::clicked, this,
              [this, question] { container_.notifier(app::solverProvider)->selectQuestion(question); });
    }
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
  setShown(cardsHost_, !chosen);
  setShown(chipsHost_, chosen.has_value());
  setShown(description_, chosen.has_value());
  const auto& options = solverQuestionOptions();
  for (size_t i = 0; i < cards_.size(); ++i) {
    cards_[i]->setEnabled(!inputs.running());
    chips_[i]->setEnabled(!inputs.running());
    chips_[i]->setSelected(chosen == options[i].question);
    if (chosen == options[i].question) {
      descriptionIcon_->setIconName(questionIcon(options[i].question));
      setLabelText(descriptionQuestion_, qs(options[i].questionText));
      setLabelText(descriptionText_, qs(options[i].description));
    }
  }
  place();
}

void SolverQuestionPicker::place() {
  const int available = width();
  if (available <= 0) return;
  const bool wide = available >= wideBreakpoint;
  const auto lay = [&](QWidget* host, const std::array<ChoiceTile*, 4>& tiles, int perRow, int height) {
    const int tileWidth = std::max(0, (available - (perRow - 1) * spacing) / perRow);
    int y = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
      const int column = static_cast<int>(i) % perRow;
      if (column == 0 && i > 0) y += height + spacing;
      const int tileHeight = height > 0 ? height : tiles[i]->heightForWidth(tileWidth);
      tiles[i]->setGeometry(column * (tileWidth + spacing), y, tileWidth, tileHeight);
    }
    host->setFixedHeight(y + height);
  };
  // Cards are as tall as the tallest one's wrapped text.
  int cardHeight = 0;
  const int perCardRow = wide ? 2 : 1;
  const int cardWidth = std::max(0, (available - (perCardRow - 1) * spacing) / perCardRow);
  for (ChoiceTile* card : cards_) {
    cardHeight = std::max(cardHeight, card->layout()->totalHeightForWidth(cardWidth));
  }
  lay(cardsHost_, cards_, perCardRow, cardHeight);
  lay(chipsHost_, chips_, wide ? 4 : 2, 48);
}

}  // namespace kestrova::ui
