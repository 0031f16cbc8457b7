/*
 * Splits a text into plain runs, highlighted terms and the product name, and turns those spans
 * into rich text for Qt. faqInlineSpans walks the text from left to right, asking nextTerm for the
 * next match, and faqInlineRichText styles and joins the spans. Joined in order, the spans give
 * back the input text exactly.
 */
#include "ui/text/faq_inline_text.h"

#include <optional>

namespace kestrova::ui {
namespace {

constexpr std::string_view productName = "Kestrova";

struct TermMatch {
  size_t position = 0;
  std::string_view term;
};

// The earliest occurrence of any term at or after `from`, the longest among those that start
// there.
std::optional<TermMatch> nextTerm(std::string_view text, size_t from) {
  std::optional<TermMatch> best;
  for (const std::string_view term : faqHighlightTerms()) {
    const size_t position = text.find(term, from);
    if (position == std::string_view::npos) continue;
    // Position decides before length: in "Resampled History" the match at 0 beats "History" at 10.
    // Length settles a shared start, so the order of the term list does not matter.
    if (!best || position < best->position || (position == best->position && term.size() > best->term.size())) {
      best = TermMatch{position, term};
    }
  }
  return best;
}

QString styledRun(const FaqInlineSpan& span, const QString& color) {
  // Escaping comes before the markup is added, so a character such as & or < in the text cannot be
  // read as HTML.
  const QString escaped = QString::fromStdString(span.text).toHtmlEscaped();
  switch (span.kind) {
    case FaqSpanKind::plain: return escaped;
    case FaqSpanKind::term:
      return QStringLiteral(
                 "<span style=\"color:%1; font-family:'SF Mono','Cascadia Mono','Consolas',monospace; "
                 "font-weight:600\">%2</span>")
          .arg(color, escaped);
    case FaqSpanKind::productName:
      return QStringLiteral(
                 "<span style=\"color:%1; font-family:'Georgia','Times New Roman',serif; font-weight:700; "
                 "letter-spacing:0.2px\">%2</span>")
          .arg(color, escaped);
  }
  return escaped;
}

}  // namespace

// Built once, on the first call. The views point at string literals, so they stay valid for the
// whole run. No term may be empty: it would match without moving faqInlineSpans forward, and its
// loop would not end.
const std::vector<std::string_view>& faqHighlightTerms() {
  static const std::vector<std::string_view> terms = {
      "Cash management · Cash range",
      "Minimum ending net worth",
      "Roth Conversion Strategies",
      "Settings > Backup & Restore",
      "Draft change impact",
      "Settings > Preferences",
      "Settings > Household",
      "Projection Assumptions",
      "Investment Accounts",
      "Income & Expenses",
      "Current Financials",
      "IRMAA MAGI History",
      "Withdrawal Policy",
      "Auto-Investments",
      "Resampled History",
      "Social Security",
      "Success definition",
      "Save as new plan",
      "Today's money",
      "Cash Accounts",
      "Retirement date",
      "Plan Settings",
      "Save snapshot",
      "Future money",
      "Savings rate",
      "Find Answers",
      "Color theme",
      "Stock return",
      "Real Assets",
      "Theme mode",
      "Export data",
      "Import data",
      "Font size",
      "Monte Carlo",
      "Projection",
      "Simulation",
      "Dashboard",
      "Spending",
      "Discard",
      "History",
      "Plans",
      "Debts",
      productName,
  };
  return terms;
}

std::vector<FaqInlineSpan> faqInlineSpans(std::string_view text) {
  std::vector<FaqInlineSpan> spans;
  size_t position = 0;
  while (position < text.size()) {
    const auto match = nextTerm(text, position);
    if (!match) {
      spans.push_back({std::string(text.substr(position)), FaqSpanKind::plain});
      break;
    }
    // Skipped when a term starts right here, so no empty plain span appears at the start or
    // between adjacent terms.
    if (match->position > position) {
      spans.push_back({std::string(text.substr(position, match->position - position)), FaqSpanKind::plain});
    }
    spans.push_back(
        {std::string(match->term), match->term == productName ? FaqSpanKind::productName : FaqSpanKind::term});
    // Continues after the whole term, so matches never overlap. For "Return to Dashboard" the
    // match is at 10, the plain run is "Return to ", and 10 + 9 = 19 ends the loop.
    position = match->position + match->term.size();
  }
  return spans;
}

QString faqInlineRichText(std::string_view text, const QColor& highlight) {
  // HexRgb gives "#rrggbb" without alpha, so a translucent highlight is drawn opaque. Plain runs
  // get no colour of their own.
  const QString color = highlight.name(QColor::HexRgb);
  QString rich;
  for (const auto& span : faqInlineSpans(text)) rich += styledRun(span, color);
  return rich;
}

}  // namespace kestrova::ui
