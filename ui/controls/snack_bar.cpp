#include "ui/controls/snack_bar.h"

#include <QEvent>
#include <QPainter>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr double cornerRadius = 8;

}  // namespace

SnackBarHost::SnackBarHost(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("snack-bar"));
  // Messages carry file and plan names.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
  parent->installEventFilter(this);
  hide();
}

SnackBarHost* SnackBarHost::of(const QWidget* context) {
  // The host sits beside the content it serves, which need not be the window itself (the app's
  // root is the main window's central widget), and a dialog's messages go to its parent's host.
  for (const QWidget* holder = context; holder; holder = holder->parentWidget()) {
    if (auto* host = holder->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  }
  return nullptr;
}

void SnackBarHost::show(const QString& text, int milliseconds) {
  setText(text);
  place();
  raise();
  QLabel::show();
  hideTimer_.start(milliseconds);
}

// The rounded inverse surface is painted here: the app's style sheet restyles labels, which then
// fill no background of their own.
void SnackBarHost::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  }
  QLabel::paintEvent(event);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
  return QLabel::eventFilter(watched, event);
}

void SnackBarHost::place() {
  const QWidget* window = parentWidget();
  const int width = std::min(560, window->width() - 2 * Spacing::xl);
  setFixedWidth(width);
  adjustSize();
  move((window->width() - width) / 2, window->height() - height() - Spacing::xl);
}

void showSnackBar(const QWidget* context, const QString& text, int milliseconds) {
  if (SnackBarHost* host = SnackBarHost::of(context)) host->show(text, milliseconds);
}

}  // namespace kestrova::ui
