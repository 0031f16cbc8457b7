#pragma once

#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QWidget>

namespace kestrova::ui {

// Holds the sidebar and the rail; its width moves between 290 and 72 pixels in 180 ms and it
// shows the sidebar from 250 pixels up, the rail below.
class NavigationSurface : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int surfaceWidth READ surfaceWidth WRITE setSurfaceWidth)

 public:
  static constexpr int expandedWidth = 290;
  static constexpr int collapsedWidth = 72;
  static constexpr int sidebarBreakpoint = 250;
  static constexpr int durationMs = 180;

  // Holds both for its whole life; each shows its own changes in place.
  NavigationSurface(QWidget* sidebar, QWidget* rail, QWidget* parent = nullptr);

  // Off in tests: every change of width is then immediate.
  static void setAnimationsEnabled(bool enabled);

  void setExpanded(bool expanded);
  int surfaceWidth() const { return width_; }
  void setSurfaceWidth(int width);
  bool showsSidebar() const { return width_ >= sidebarBreakpoint; }

 private:
  void showFitting();

  QStackedLayout* stack_;
  QWidget* sidebar_;
  QWidget* rail_;
  QPropertyAnimation animation_;
  int width_ = expandedWidth;
  bool expanded_ = true;
};

}  // namespace kestrova::ui
