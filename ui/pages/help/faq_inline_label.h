#pragma once

#include <QLabel>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::ui {

// A help text with the names of screens, tabs and features highlighted in the primary colour;
// it repaints the highlight when the theme changes. Wraps; `selectable` lets the user copy it.
// It remembers its height at the last few widths: a page of them is measured again on every
// layout pass, and QLabel lays its rich text out afresh for each question.
class FaqInlineLabel : public QLabel {
  Q_OBJECT

 public:
  FaqInlineLabel(const QString& key, std::string text, bool selectable, QWidget* parent = nullptr);

  const std::string& plainText() const { return text_; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void render();

  std::string text_;
  // Width and height, newest last.
  mutable std::vector<std::pair<int, int>> heights_;
};

}  // namespace kestrova::ui
