/*
 * Checks how help text is cut into highlighted runs and how those runs come out as rich text. The
 * cutting is compared span by span against a table. The rich text is parsed back through a
 * QTextDocument, so those checks rest mostly on what Qt would show and not on the exact markup.
 */
#include "ui/text/faq_inline_text.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

FaqInlineSpan plain(std::string text) {
  return {std::move(text), FaqSpanKind::plain};
}
FaqInlineSpan term(std::string text) {
  return {std::move(text), FaqSpanKind::term};
}
FaqInlineSpan product(std::string text) {
  return {std::move(text), FaqSpanKind::productName};
}

TEST(FaqInlineTextTest, RunsCoverTheTextWithoutEmptyPieces) {
  const struct {
    const char* text;
    std::vector<FaqInlineSpan> spans;
  } cases[] = {
      {"", {}},
      {"Taxes for each year", {plain("Taxes for each year")}},
      {"Kestrova", {product("Kestrova")}},
      {"Settings > Backup & Restore", {term("Settings > Backup & Restore")}},
      // Inside longer words, and two terms back to back.
      {"HistoryPlans of MyDebts", {term("History"), term("Plans"), plain(" of My"), term("Debts")}},
      // Case counts.
      {"plans, history and dashboard", {plain("plans, history and dashboard")}},
      // The longer of two terms that start together, also when the shorter one is listed first
      // as text: "Projection" against "Projection Assumptions".
      {"See Projection Assumptions or Projection.",
       {plain("See "), term("Projection Assumptions"), plain(" or "), term("Projection"), plain(".")}},
      {"Use Cash management · Cash range in Kestrova.",
       {plain("Use "), term("Cash management · Cash range"), plain(" in "), product("Kestrova"), plain(".")}},
  };
  // Spans compare by text and kind, so a term cut correctly but given the wrong kind fails too.
  for (const auto& c : cases) EXPECT_EQ(faqInlineSpans(c.text), c.spans) << c.text;
}

struct Fragment {
  QString text;
  int weight;
  QString color;
};

// Reads rich text back as Qt's runs of equal formatting. Just the first block is walked, which
// suits inline text without paragraph breaks.
std::vector<Fragment> fragmentsOf(const QString& richText) {
  QTextDocument document;
  document.setHtml(richText);
  std::vector<Fragment> fragments;
  for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const QTextCharFormat format = fragment.charFormat();
    // An unset foreground would still report a colour, black, so an empty string marks a run that
    // keeps the label's own colour.
    const QString color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : "";
    fragments.push_back({fragment.text(), format.fontWeight(), color});
  }
  return fragments;
}

TEST(FaqInlineTextTest, RichTextEscapesEveryRunAndStylesTheTerms) {
  const QString rich = faqInlineRichText("Use <b>Settings > Backup & Restore</b> with Kestrova", QColor("#3366cc"));
  // Unescaped, the tags in the input would act as markup and disappear from the fragment texts
  // below.
  EXPECT_FALSE(rich.contains("<b>"));
  const auto fragments = fragmentsOf(rich);
  // Stops on a wrong count, since the lines below index up to 3.
  ASSERT_EQ(fragments.size(), 4u);
  EXPECT_EQ(fragments[0].text, "Use <b>");
  EXPECT_EQ(fragments[0].color, "");
  EXPECT_EQ(fragments[1].text, "Settings > Backup & Restore");
  EXPECT_EQ(fragments[1].weight, 600);
  EXPECT_EQ(fragments[1].color, "#3366cc");
  EXPECT_EQ(fragments[2].text, "</b> with ");
  EXPECT_EQ(fragments[3].text, "Kestrova");
  EXPECT_EQ(fragments[3].weight, 700);
  EXPECT_EQ(fragments[3].color, "#3366cc");

  QTextDocument document;
  document.setHtml(rich);
  auto it = document.begin().begin();
  // The iterator moves in place: one step reaches the term at index 1, two more reach the product
  // name at index 3.
  const QTextCharFormat termFormat = (++it).fragment().charFormat();
  EXPECT_EQ(termFormat.fontFamilies().toStringList().value(0), "SF Mono");
  const QTextCharFormat productFormat = (++(++it)).fragment().charFormat();
  EXPECT_EQ(productFormat.fontFamilies().toStringList().value(0), "Georgia");
  // Qt keeps letter spacing in 64ths of a pixel.
  EXPECT_EQ(productFormat.fontLetterSpacingType(), QFont::AbsoluteSpacing);
  // 0.2 pixels is 12.8 sixty-fourths, which has no exact step; 12/64 = 0.1875 is off by 0.0125,
  // within the tolerance of about 0.0156.
  EXPECT_NEAR(productFormat.fontLetterSpacing(), 0.2, 1.0 / 64);
}

}  // namespace
}  // namespace kestrova::ui
