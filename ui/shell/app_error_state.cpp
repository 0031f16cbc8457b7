/*
 * Builds the two views shown when something goes wrong: a panel with a message and a retry button,
 * and a bare page that stands in for a part of the screen. The second also writes a report to
 * stderr, but a given report only once per process, so a view that keeps failing does not flood
 * the output.
 */
#include "ui/shell/app_error_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

AppErrorState::AppErrorState(const QString& action, std::optional<QString> message, std::function<void()> retry,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("app-error-state"));
  // The message wraps in a body of its own width: a layout works out a wrapped label's height
  // for the width it hands out, which an aligned or narrower label does not get.
  auto* body = new QWidget(this);
  body->setMaximumWidth(messageMaximumWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(IconName::error, 40, body);
  glyph->setProperty("textRole", "muted");
  glyph->setAlignment(Qt::AlignCenter);
  column->addWidget(glyph);
  // A given message replaces the standard one entirely, even when it is empty.
  auto* text = plainLabel(message.value_or(Texts::unexpectedErrorMessage(action)), body);
  text->setObjectName(QStringLiteral("app-error-message"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* button = new QPushButton(icon(IconName::refresh, QPalette::Link), QString::fromUtf8(Texts::retry), body);
  button->setObjectName(QStringLiteral("app-error-retry"));
  button->setProperty("variant", "text");
  // The callback is moved into the connection and lives as long as it does. An empty one is
  // allowed; the click then does nothing.
  connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
    if (retry) retry();
  });
  column->addWidget(button, 0, Qt::AlignHCenter);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // Far above the stretches' factor: the body takes its whole width before they take any.
  row->addWidget(body, 1000);
  row->addStretch(1);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  page->addStretch(1);
  page->addLayout(row);
  page->addStretch(1);
}

// Returns the line to print, or an empty string if the same line was returned before. In a
// development build "E in list: a" and "E in list: b" are two reports; otherwise both shorten to
// "E in list" and the second is dropped.
QString friendlyErrorReport(const QString& typeName, const QString& context, const QString& details,
                            bool developmentBuild) {
  static QSet<QString> printed;
  QString report = typeName + QStringLiteral(" in ") + context;
  if (developmentBuild && !details.isEmpty()) report += QStringLiteral(": ") + details;
  if (printed.contains(report)) return {};
  printed.insert(report);
  return report;
}

QWidget* buildFriendlyErrorWidget(const QString& typeName, const QString& context, const QString& details) {
#ifdef NDEBUG
  // Release builds leave the details out of the report.
  constexpr bool developmentBuild = false;
#else
  constexpr bool developmentBuild = true;
#endif
  if (const QString report = friendlyErrorReport(typeName, context, details, developmentBuild); !report.isEmpty()) {
    QTextStream(stderr) << report << Qt::endl;
  }
  // Created without a parent, so the caller has to take ownership of the page.
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* text = plainLabel(QString::fromUtf8(Texts::friendlyError), page);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  return page;
}

}  // namespace kestrova::ui
