/*
 * Shows a text as rich text with highlights in the palette's link colour and caches its height by
 * width. render() builds the markup from text_, and event() calls it again when the palette or
 * style changes. Whatever can alter the layout empties the cache.
 */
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
  // Uses the plain text, so assistive tools do not get the markup.
  setAccessibleName(QString::fromStdString(text_));
  if (selectable) setTextInteractionFlags(Qt::TextSelectableByMouse);
  render();
}

namespace {

constexpr size_t rememberedWidths = 4;

}  // namespace

int FaqInlineLabel::heightForWidth(int width) const {
  for (const auto& [known, height] : heights_) {
    if (known == width) return height;
  }
  const int height = QLabel::heightForWidth(width);
  // The oldest width makes room: after 300, 310, 320 and 330, asking for 340 drops 300.
  if (heights_.size() == rememberedWidths) heights_.erase(heights_.begin());
  heights_.emplace_back(width, height);
  return height;
}

bool FaqInlineLabel::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange) {
    // Emptied before QLabel handles the event, so a height asked for meanwhile is measured afresh.
    heights_.clear();
  }
  const bool handled = QLabel::event(event);
  if (type == QEvent::PaletteChange || type == QEvent::StyleChange) render();
  return handled;
}

void FaqInlineLabel::render() {
  const QString rich = faqInlineRichText(text_, palette().color(QPalette::Link));
  // The same markup means the same colour and layout, so the remembered heights stay valid.
  if (rich == text()) return;
  heights_.clear();
  setText(rich);
}

}  // namespace kestrova::ui
