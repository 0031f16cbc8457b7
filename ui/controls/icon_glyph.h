#pragma once

#include <QLabel>

#include "ui/theme/icons.h"

namespace kestrova::ui {

// An icon on its own, beside a text or over a message. It is drawn as it paints, in the colour
// the label's text would have, so the theme and the style sheet's text roles and surfaces colour
// it as they colour text; or in another role of its palette. Placed within its rect by the
// label's alignment.
class IconGlyph : public QLabel {
  Q_OBJECT

 public:
  IconGlyph(IconName name, int size, QWidget* parent = nullptr);

  IconName iconName() const { return name_; }
  void setIconName(IconName name);
  // NoRole for the text colour.
  void setColorRole(QPalette::ColorRole role);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconName name_;
  int size_;
  QPalette::ColorRole role_ = QPalette::NoRole;
};

}  // namespace kestrova::ui
