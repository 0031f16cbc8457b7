#include "ui/shell/app_error_state.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QVBoxLayout>

#include "ui/controls/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

AppErrorState::AppErrorState(const QString& action, std::optional<QString> message, std::function<void()> retry,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("app-error-state"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(Spacing::md);
  column->addStretch(1);
  auto* glyph = plainLabel(this);
  glyph->setPixmap(icon(IconName::error, palette().color(QPalette::PlaceholderText), 40).pixmap(40, 40));
  glyph->setAlignment(Qt::AlignCenter);
  column->addWidget(glyph);
  auto* text = plainLabel(message.value_or(Texts::unexpectedErrorMessage(action)), this);
  text->setObjectName(QStringLiteral("app-error-message"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setMaximumWidth(480);
  column->addWidget(text, 0, Qt::AlignHCenter);
  auto* button = new QPushButton(icon(IconName::refresh, palette().color(QPalette::Link)), QString::fromUtf8(Texts::retry), this);
  button->setObjectName(QStringLiteral("app-error-retry"));
  button->setProperty("variant", "text");
  connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
    if (retry) retry();
  });
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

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
  constexpr bool developmentBuild = false;
#else
  constexpr bool developmentBuild = true;
#endif
  if (const QString report = friendlyErrorReport(typeName, context, details, developmentBuild); !report.isEmpty()) {
    QTextStream(stderr) << report << Qt::endl;
  }
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* text = plainLabel(QString::fromUtf8(Texts::friendlyError), page);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  return page;
}

}  // namespace kestrova::ui
