#include "ui/pages/cards/tax_profile_required_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

QWidget* body(const AppTheme& theme, const std::function<void()>& openSettings) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  auto* glyph = plainLabel(row);
  glyph->setPixmap(icon(IconName::info, QColor(theme.scheme.primary), 20).pixmap(20, 20));
  layout->addWidget(glyph, 0, Qt::AlignTop);
  auto* text = plainLabel(
      QStringLiteral(
          "Tax calculations use your Settings > Household profile to apply U.S. federal and state tax rules."),
      row);
  text->setWordWrap(true);
  layout->addWidget(text, 1);
  auto* button = new QPushButton(icon(IconName::settings, QColor(theme.scheme.onPrimary), 18),
                                 QStringLiteral("Open Settings"), row);
  button->setObjectName(QStringLiteral("tax-profile-open-settings"));
  button->setProperty("variant", "filled");
  QObject::connect(button, &QPushButton::clicked, row, [openSettings] {
    if (openSettings) openSettings();
  });
  layout->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

TaxProfileRequiredCard::TaxProfileRequiredCard(const AppTheme& theme, std::function<void()> openSettings,
                                               QWidget* parent)
    : AppCard({.title = QStringLiteral("Users info required"),
               .subtitle = QStringLiteral("Add at least one user and choose a state in Settings before running tax "
                                          "projections or simulations."),
               .child = body(theme, openSettings)},
              parent) {
  setObjectName(QStringLiteral("tax-profile-required-card"));
}

}  // namespace kestrova::ui
