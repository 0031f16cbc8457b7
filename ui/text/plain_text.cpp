/*
 * Escapes text only where Qt would take it for markup, and doubles ampersands so that they show
 * literally.
 */
#include "ui/text/plain_text.h"

#include <QTextDocument>

namespace kestrova::ui {

QString plainToolTip(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString withLiteralAmpersands(QString text) {
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace kestrova::ui
