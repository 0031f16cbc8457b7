/*
 * Builds the card that tells the user what a tax run still needs and offers a button that leads to
 * Settings. The base card takes its content at construction, so a free function assembles the row
 * first and the constructor passes it on in the initializer list.
 */
#include "ui/pages/cards/tax_profile_required_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

// The row is made without a parent and handed to AppCard as its child; everything inside is
// parented to the row.
QWidget* body(const std::function<void()>& openSettings) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(IconName::info, 20, row);
  glyph->setProperty("textRole", "primary");
  layout->addWidget(glyph, 0, Qt::AlignTop);
  auto* text = plainLabel(
      QStringLiteral(
          "Tax calculations use your Settings > Household profile to apply U.S. federal and state tax rules."),
      row);
  text->setWordWrap(true);
  layout->addWidget(text, 1);
  auto* button =
      new QPushButton(icon(IconName::settings, QPalette::HighlightedText, 18), QStringLiteral("Open Settings"), row);
  button->setObjectName(QStringLiteral("tax-profile-open-settings"));
  button->setProperty("variant", "filled");
  // The lambda keeps its own copy of the function, since the reference is gone by the time of a
  // click. An empty one makes the click do nothing, where calling it would throw
  // std::bad_function_call.
  QObject::connect(button, &QPushButton::clicked, row, [openSettings] {
    if (openSettings) openSettings();
  });
  layout->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

TaxProfileRequiredCard::TaxProfileRequiredCard(std::function<void()> openSettings, QWidget* parent)
    : AppCard({.title = QStringLiteral("Users info required"),
               .subtitle = QStringLiteral("Add at least one user and choose a state in Settings before running tax "
                                          "projections or simulations."),
               .child = body(openSettings)},
              parent) {
  setObjectName(QStringLiteral("tax-profile-required-card"));
}

}  // namespace kestrova::ui
