#pragma once

#include "ui/controls/clickable_area.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

class IconGlyph;

// One way to begin, as a card that is one button: its icon, title and description, and a
// chevron that points up while it is open. Assistive technology hears the title and whether it
// is expanded.
class HelpPathChoice : public ClickableArea {
  Q_OBJECT

 public:
  HelpPathChoice(const QString& key, IconName iconName, const QString& title, const QString& description,
                 QWidget* parent = nullptr);

  bool isSelected() const { return isChecked(); }
  void setSelected(bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override;

 private:
  IconGlyph* chevron_;
};

}  // namespace kestrova::ui
