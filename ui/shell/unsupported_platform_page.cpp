/*
 * Builds a card with a title, a wrapped text and an exit button, and keeps it in the middle of the
 * page. The button's click is the page's only action and runs the callback it was given.
 */
#include "ui/shell/unsupported_platform_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

UnsupportedPlatformPage::UnsupportedPlatformPage(std::function<void()> exit, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("unsupported-platform-page"));
  // Made without a parent; adding it to the page's layout below hands it to the page, which then
  // deletes it.
  auto* dialog = new QFrame;
  dialog->setProperty("card", true);
  dialog->setMaximumWidth(420);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::lg);
  auto* title = plainLabel(QString::fromUtf8(Texts::unsupportedPlatformTitle));
  title->setProperty("textRole", "title");
  column->addWidget(title);
  auto* text = plainLabel(QString::fromUtf8(Texts::unsupportedPlatformText));
  text->setWordWrap(true);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  // The stretch takes the spare width, so the button sits at the row's end.
  buttons->addStretch(1);
  auto* exitButton = new QPushButton(QString::fromUtf8(Texts::unsupportedPlatformExit));
  exitButton->setObjectName(QStringLiteral("unsupported-platform-exit"));
  exitButton->setProperty("variant", "text");
  // The callback moves into the connection and lives as long as it does. An empty one makes the
  // click do nothing.
  connect(exitButton, &QPushButton::clicked, this, [exit = std::move(exit)] {
    if (exit) exit();
  });
  buttons->addWidget(exitButton);
  column->addLayout(buttons);

  auto* centre = new QVBoxLayout(this);
  centre->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  // Equal stretches above and below share the spare height and so centre the card.
  centre->addStretch(1);
  centre->addWidget(dialog, 0, Qt::AlignHCenter);
  centre->addStretch(1);
}

}  // namespace kestrova::ui
