#pragma once

#include <QWidget>
#include <vector>

class QGridLayout;

namespace kestrova::ui {

// Widgets side by side with equal widths and heights while the row is at least `breakpoint`
// wide, one above the other below it.
class BreakpointRow : public QWidget {
  Q_OBJECT

 public:
  BreakpointRow(int breakpoint, int spacing, std::vector<QWidget*> items, QWidget* parent = nullptr);

  bool isSideBySide() const { return sideBySide_; }
  // Side by side the items ask for more width than stacked; the row never holds its host wider
  // than the host is, or it could not narrow below the breakpoint again.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(bool sideBySide);

  int breakpoint_;
  std::vector<QWidget*> items_;
  QGridLayout* grid_;
  bool sideBySide_ = false;
};

}  // namespace kestrova::ui
