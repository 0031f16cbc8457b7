#pragma once

#include <QLabel>
#include <string>

namespace kestrova::ui {

// A help text with the names of screens, tabs and features highlighted in the primary colour;
// it repaints the highlight when the theme changes. Wraps; `selectable` lets the user copy it.
class FaqInlineLabel : public QLabel {
  Q_OBJECT

 public:
  FaqInlineLabel(const QString& key, std::string text, bool selectable, QWidget* parent = nullptr);

  const std::string& plainText() const { return text_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::string text_;
};

}  // namespace kestrova::ui
