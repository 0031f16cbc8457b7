#include "ui/pages/help/faq_inline_label.h"

#include <QEvent>

#include "ui/text/faq_inline_text.h"

namespace kestrova::ui {

FaqInlineLabel::FaqInlineLabel(const QString& key, std::string text, bool selectable, QWidget* parent)
    : QLabel(parent), text_(std::move(text)) {
  setObjectName(key);
  // Every run is escaped before it becomes rich text.
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setAccessibleName(QString::fromStdString(text_));
  if (selectable) setTextInteractionFlags(Qt::TextSelectableByMouse);
  render();
}

void FaqInlineLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) render();
}

void FaqInlineLabel::render() {
  const QString rich = faqInlineRichText(text_, palette().color(QPalette::Link));
  if (rich != text()) setText(rich);
}

}  // namespace kestrova::ui
