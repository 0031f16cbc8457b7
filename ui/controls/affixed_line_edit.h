#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace kestrova::ui {

// A field's frame: the label above, the line edit with a fixed prefix or suffix drawn inside
// its border (never part of its text), and the help line below.
class AffixedLineEdit : public QWidget {
  Q_OBJECT

 public:
  enum class Side { prefix, suffix };

  AffixedLineEdit(const QString& label, const QString& affix, Side side, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  void setLabel(const QString& label);
  void setHelpText(const QString& text);
  QString helpText() const { return help_->text(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void placeAffix();

  QLabel* label_;
  QLineEdit* edit_;
  QLabel* affix_;
  QLabel* help_;
  Side side_;
};

}  // namespace kestrova::ui
