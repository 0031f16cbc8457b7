#include "ui/text/plain_text.h"

#include <gtest/gtest.h>

#include <QTextDocument>

namespace kestrova::ui {
namespace {

// What a tooltip shows: rich text rendered, anything else as it is.
QString shownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(PlainTextTest, ToolTipsShowTheirTextAsWritten) {
  for (const QString& text : {QStringLiteral("Current plan: Early retirement"), QStringLiteral("<b>Bold</b> & <i>x"),
                              QStringLiteral("<img src=\"a.png\"> Ann"), QStringLiteral("Age of <Ann> at the end")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(shownToolTip(plainToolTip(text)), text);
  }
  // Text that cannot be read as markup is left alone.
  EXPECT_EQ(plainToolTip(QStringLiteral("A & B < C")), QStringLiteral("A & B < C"));
}

TEST(PlainTextTest, AmpersandsStayLiteralInButtonsAndMenus) {
  EXPECT_EQ(withLiteralAmpersands(QStringLiteral("R&D && more &")), QStringLiteral("R&&D &&&& more &&"));
}

}  // namespace
}  // namespace kestrova::ui
