#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The names of screens, tabs and features that help texts highlight wherever they occur.
namespace kestrova::ui {

enum class FaqSpanKind { plain, term, productName };

struct FaqInlineSpan {
  std::string text;
  FaqSpanKind kind = FaqSpanKind::plain;

  bool operator==(const FaqInlineSpan&) const = default;
};

// The highlighted terms, matched exactly: case and punctuation count.
const std::vector<std::string_view>& faqHighlightTerms();

// `text` cut into plain runs and highlighted terms. At each point the term that occurs first
// wins, the longer one when two start together; a term also counts inside a longer word. No
// run is empty.
std::vector<FaqInlineSpan> faqInlineSpans(std::string_view text);

// The runs as rich text, for a label whose text format is rich text: every run escaped, the terms in `highlight`, the
// product name bold in a serif face, every other term semi-bold in a monospaced face; plain runs keep the label's own
// style.
QString faqInlineRichText(std::string_view text, const QColor& highlight);

}  // namespace kestrova::ui
