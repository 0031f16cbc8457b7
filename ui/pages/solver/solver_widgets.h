#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/shaping/solver_question.h"
#include "ui/controls/clickable_area.h"
#include "ui/controls/disclosure_section.h"
#include "ui/theme/icons.h"

class QLabel;
class QVBoxLayout;

// The small pieces the parts of Find Answers share.
namespace kestrova::ui {

class IconGlyph;

inline QString qs(const std::string& text) {
  return QString::fromStdString(text);
}
inline QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// A wrapped plain label in a text role of the style sheet ("muted", "title", …; none for body).
QLabel* roleLabel(const QString& text, const char* role, QWidget* parent);
void setLabelText(QLabel* label, const QString& text);
// Shows or hides without a relayout when it already is so.
void setShown(QWidget* widget, bool shown);

// A box whose children are placed by hand for its width, again at every resize.
class ArrangedBox : public QWidget {
 public:
  explicit ArrangedBox(QWidget* parent = nullptr) : QWidget(parent) {}
  std::function<void(int width)> arrange;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A note box: an information icon, a bold title over its text; read as one group.
class SolverRuleNote : public QFrame {
  Q_OBJECT
 public:
  SolverRuleNote(const QString& title, const QString& body, QWidget* parent = nullptr);
  void setTexts(const QString& title, const QString& body);

 private:
  QLabel* title_;
  QLabel* body_;
};

// A card or chip the user picks: an icon (a check mark once picked), a title (heavier once
// picked) and an optional description; picked, it takes the primary colours. A disabled tile
// draws faintly and ignores taps. Announced as a button named "<title>. <description>".
class ChoiceTile : public ClickableArea {
  Q_OBJECT
 public:
  struct Options {
    QString key;
    IconName icon = IconName::check;
    QString title;
    QString description;
    // A chip: one line, the title cut with an ellipsis.
    bool compact = false;
  };
  explicit ChoiceTile(Options options, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setDescription(const QString& description);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  Options options_;
  IconGlyph* icon_;
  QLabel* title_;
  QLabel* description_ = nullptr;
  bool selected_ = false;
};

}  // namespace kestrova::ui
