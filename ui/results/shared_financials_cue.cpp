/*
 * Builds a one-row notice with a wallet glyph, a title over a wrapped explanation, and an "Open"
 * button. The constructor does all the work and keeps no pointers, since the Qt parent owns the
 * widgets.
 */
#include "ui/results/shared_financials_cue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

SharedFinancialsCue::SharedFinancialsCue(std::function<void()> open, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("shared-financials-cue"));
  setProperty("surface", "notice");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::md, Spacing::md);
  row->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(IconName::wallet, 20, this);
  glyph->setProperty("textRole", "muted");
  row->addWidget(glyph, 0, Qt::AlignTop);
  // Made without a parent because addLayout below hands it to the row.
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = plainLabel(QStringLiteral("Uses shared Current Financials"), this);
  title->setProperty("textRole", "label");
  texts->addWidget(title);
  auto* detail = plainLabel(QStringLiteral("Current Financials is empty, so this plan starts with no savings. Add the "
                                           "accounts, assets, and debts every plan starts from."),
                            this);
  detail->setProperty("textRole", "muted");
  detail->setWordWrap(true);
  texts->addWidget(detail);
  // Stretch 1 gives the texts the spare width, which keeps the button at the far edge.
  row->addLayout(texts, 1);
  auto* button = new QPushButton(icon(IconName::chevronRight, QPalette::Highlight, 18), QStringLiteral("Open"), this);
  button->setObjectName(QStringLiteral("shared-financials-open"));
  button->setProperty("variant", "text");
  // The callback is copied into the connection, so it lives as long as the button and cue do; an
  // empty one makes the click do nothing.
  connect(button, &QPushButton::clicked, this, [open] {
    if (open) open();
  });
  row->addWidget(button, 0, Qt::AlignVCenter);
}

}  // namespace kestrova::ui
