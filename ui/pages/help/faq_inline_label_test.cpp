/*
 * Checks that FaqInlineLabel can reuse the heights it has measured without returning outdated
 * ones. One test counts the update signals of the label's document layout while known widths are
 * asked for again; the other changes the font, style sheet or margins and compares the label with
 * a plain QLabel built from its settings at that moment.
 */
#include "ui/pages/help/faq_inline_label.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <functional>

namespace kestrova::ui {
namespace {

const std::string answer =
    "Open Current Financials, add each account with today's balance, then come back to see how the plan "
    "uses them year by year.";

// A plain QLabel holding the same rich text with the same settings, measured afresh.
int freshHeight(FaqInlineLabel& label, int width) {
  // Polishing applies the style sheet, so the font copied below is the one the label measures
  // with; without it the 30px case could compare against the old font.
  label.ensurePolished();
  QLabel reference;
  reference.setTextFormat(Qt::RichText);
  reference.setWordWrap(true);
  reference.setTextInteractionFlags(label.textInteractionFlags());
  reference.setFont(label.font());
  reference.setContentsMargins(label.contentsMargins());
  reference.setText(label.text());
  return reference.heightForWidth(width);
}

TEST(FaqInlineLabelTest, MeasuringAgainAtAKnownWidthLeavesTheTextAsLaidOut) {
  FaqInlineLabel label(QStringLiteral("answer"), answer, true);
  label.heightForWidth(300);
  // Two widths are measured before counting starts, and the loop alternates between them, so
  // remembering just the latest width would not pass.
  label.heightForWidth(120);
  auto* document = label.findChild<QTextDocument*>();
  ASSERT_NE(document, nullptr);
  int layouts = 0;
  QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, [&layouts] { ++layouts; });
  for (int i = 0; i < 3; ++i) {
    label.heightForWidth(300);
    label.heightForWidth(120);
  }
  EXPECT_EQ(layouts, 0);
}

TEST(FaqInlineLabelTest, HeightsFollowEveryChangeThatMovesTheText) {
  struct Case {
    const char* change;
    std::function<void(FaqInlineLabel&)> apply;
    bool movesText = true;
  };
  const std::vector<Case> cases = {
      {"nothing", [](FaqInlineLabel&) {}, false},
      {"a larger font",
       [](FaqInlineLabel& label) {
         QFont font = label.font();
         font.setPointSizeF(font.pointSizeF() * 2);
         label.setFont(font);
       }},
      {"a style sheet's font size", [](FaqInlineLabel& label) { label.setStyleSheet("font-size: 30px;"); }},
      {"margins", [](FaqInlineLabel& label) { label.setContentsMargins(40, 30, 40, 30); }},
  };
  constexpr int narrow = 120;
  constexpr int wide = 400;
  for (const Case& c : cases) {
    FaqInlineLabel label(QStringLiteral("answer"), answer, true);
    const int narrowBefore = label.heightForWidth(narrow);
    const int wideBefore = label.heightForWidth(wide);
    // The two widths wrap differently, so a height kept for the wrong width would show.
    ASSERT_GT(narrowBefore, wideBefore) << c.change;
    c.apply(label);
    EXPECT_EQ(label.heightForWidth(narrow), freshHeight(label, narrow)) << c.change;
    EXPECT_EQ(label.heightForWidth(wide), freshHeight(label, wide)) << c.change;
    // A changed height proves that the change took hold; if it had done nothing, both labels would
    // still agree and the checks above would pass.
    if (c.movesText) {
      EXPECT_NE(label.heightForWidth(wide), wideBefore) << c.change;
    }
  }
}

}  // namespace
}  // namespace kestrova::ui
