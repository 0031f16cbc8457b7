/*
 * Builds a card with an error icon beside a fixed title and a message that setMessage replaces in
 * place.
 */
#include "ui/results/projection_stopped_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

QLabel* selectable(QLabel* label) {
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

ProjectionStoppedCard::ProjectionStoppedCard(QWidget* parent) : QFrame(parent), message_(selectable(plainLabel(this))) {
  setObjectName(QStringLiteral("projection-stopped-card"));
  setProperty("surface", "errorContainer");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  row->setSpacing(Spacing::md);
  // Top alignment keeps the icon level with the title when the message wraps onto several lines.
  row->addWidget(new IconGlyph(IconName::error, 24, this), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  auto* title = selectable(plainLabel(QStringLiteral("Projection stopped"), this));
  title->setProperty("textRole", "title");
  texts->addWidget(title);
  // message_ already exists here, made in the initialiser list as a child of the card.
  texts->addWidget(message_);
  // The stretch gives the texts the width that the icon leaves.
  row->addLayout(texts, 1);
}

void ProjectionStoppedCard::setMessage(const std::string& message) {
  message_->setText(QString::fromStdString(message));
}

}  // namespace kestrova::ui
