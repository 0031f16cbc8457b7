/*
 * Builds a dialog around an annotated picture, sizes and places it against the window it is opened
 * from, and waits for its end. The header and footer stay put while the picture, legend and
 * caption between them scroll. The body must be filled before the size is worked out, since the
 * height comes from its layout, and the dialog must be sized before it is centred. Only acceptance
 * becomes an answer, and the caller's action runs on that answer alone.
 */
#include "ui/dialogs/help_screenshot_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "ui/dialogs/annotated_screenshot.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/screenshot_legend.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

constexpr int maximumWidth = 1000;
constexpr int windowMargin = Spacing::xl;
// Wide enough beside the picture for a badge placed outside a mark at its edge.
constexpr int bodyPadding = 46;

// A background darker than its text means dark; equal lightness counts as light.
bool darkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// Without a parent or a screen the room is 1048 by 800, which still gives the full width of 1000
// after the margins.
QSize roomIn(const QWidget* parent) {
  if (parent) return parent->window()->size();
  const QScreen* screen = QApplication::primaryScreen();
  return screen ? screen->availableSize() : QSize(maximumWidth + 2 * windowMargin, 800);
}

// Centred on the window its room was measured in, allowing for the window's own frame as Qt's
// placement does. Where Qt finds no frame (an X server without a window manager) it guesses one
// 40 px tall, which pushes a dialog as tall as this one up to the top of the screen.
void placeOver(const QWidget& window, QDialog& dialog) {
  const QRect inside = window.geometry();
  // move() places the outer frame, while the centring is worked out for the inside, hence the
  // shift by the window's own frame. A frameless window 700 wide at x 50 has its centre at 399, so
  // a dialog 652 wide goes to 399 - 326 = 73.
  const QPoint frame = inside.topLeft() - window.frameGeometry().topLeft();
  dialog.move(inside.center() - QPoint(dialog.width() / 2, dialog.height() / 2) - frame);
}

QDialog* buildHelpScreenshotDialog(QWidget* parent, const HelpScreenshot& screenshot) {
  const QString id = QString::fromStdString(screenshot.id);
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("help-faq-example-dialog-") + id);
  dialog->setWindowTitle(QString::fromStdString(screenshot.title));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, Spacing::lg, 0, Spacing::lg);
  column->setSpacing(Spacing::md);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(Spacing::xl, 0, Spacing::lg, 0);
  auto* title = plainLabel(QString::fromStdString(screenshot.title), dialog);
  title->setProperty("textRole", "title");
  title->setWordWrap(true);
  header->addWidget(title, 1);
  auto* close = new QToolButton(dialog);
  close->setObjectName(QStringLiteral("help-faq-example-close"));
  close->setIcon(icon(IconName::close, QPalette::WindowText));
  close->setIconSize(QSize(20, 20));
  close->setToolTip(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setAutoRaise(true);
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("help-faq-example-body-") + id);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setProperty("transparent", true);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(bodyPadding, Spacing::md, bodyPadding, Spacing::md);
  bodyColumn->setSpacing(Spacing::lg);
  auto* picture = new AnnotatedScreenshot(screenshot, darkPalette(dialog->palette()), body);
  bodyColumn->addWidget(picture);
  // The legend drives the picture through this callback, passing none to clear the highlight. The
  // captured pointer relies on both widgets belonging to the same body.
  bodyColumn->addWidget(new ScreenshotLegend(
      screenshot.marks, [picture](std::optional<std::size_t> index) { picture->setHighlighted(index); }, body));
  auto* caption = plainLabel(QString::fromStdString(screenshot.caption), body);
  caption->setObjectName(QStringLiteral("help-faq-example-caption-") + id);
  caption->setProperty("textRole", "small");
  caption->setWordWrap(true);
  bodyColumn->addWidget(caption);
  bodyColumn->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(Spacing::xl, 0, Spacing::xl, 0);
  footer->addStretch(1);
  const QString actionLabel = QString::fromStdString(screenshot.actionLabel);
  auto* open = new QPushButton(icon(IconName::chevronRight, QPalette::HighlightedText, 18), actionLabel, dialog);
  open->setObjectName(QStringLiteral("help-faq-example-open-") + id);
  open->setAccessibleName(actionLabel);
  open->setProperty("variant", "filled");
  open->setDefault(true);
  footer->addWidget(open);
  column->addLayout(footer);

  QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
  QObject::connect(open, &QPushButton::clicked, dialog, &QDialog::accept);

  // At most 1000 wide and 24 clear of the window's edges; no taller than the content needs.
  const QSize room = roomIn(parent);
  // A window 800 wide gives 752, one 1600 wide the cap of 1000; one narrower than 48 gives 0
  // instead of a negative width.
  const int width = std::max(0, std::min(maximumWidth, room.width() - 2 * windowMargin));
  const int chrome = column->contentsMargins().top() + column->contentsMargins().bottom() +
                     header->sizeHint().height() + footer->sizeHint().height() + 2 * column->spacing();
  // The column has no side margins, so the body is as wide as the dialog. When the content exceeds
  // the room, the dialog stops there and the scroll area takes up the difference.
  const int content = bodyColumn->heightForWidth(width);
  const int height = std::max(0, std::min(room.height() - 2 * windowMargin, chrome + content));
  dialog->setMaximumWidth(maximumWidth);
  dialog->resize(width, height);
  // A position set before showing keeps Qt from placing the dialog itself.
  if (parent) placeOver(*parent->window(), *dialog);
  return dialog;
}

// Never answers false: a dismissal is none, so the caller need only test for presence.
std::optional<bool> openedThroughButton(int result) {
  return result == QDialog::Accepted ? std::optional(true) : std::nullopt;
}

}  // namespace

// The action and the screenshot are taken by value because the coroutine's frame must keep them
// while it is suspended. A QCoro task starts at once, so the dialog is built before this returns.
QCoro::Task<> showHelpScreenshotDialog(QWidget* parent, std::function<void()> onOpen, HelpScreenshot screenshot) {
  QDialog* dialog = buildHelpScreenshotDialog(parent, screenshot);
  DialogAnswerReader<bool> opened = &openedThroughButton;
  QCoro::Task<std::optional<bool>> asking = askDialog<bool>(dialog, std::move(opened));
  const std::optional<bool> answer = co_await std::move(asking);
  if (answer && onOpen) onOpen();
}

}  // namespace kestrova::ui
