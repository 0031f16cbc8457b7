/*
 * Lays out a page that has nothing but a heading at its top.
 */
#include "ui/pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("placeholder-page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::xxl, Spacing::xl, Spacing::xxl, Spacing::xl);
  auto* heading = plainLabel(title, this);
  heading->setProperty("textRole", "headline");
  column->addWidget(heading);
  // The stretch takes all the spare height, which keeps the heading at the top instead of centred.
  column->addStretch(1);
}

}  // namespace kestrova::ui
