#pragma once

#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include "ui/results/projection_table_metrics.h"
#include "ui/results/projection_table_model.h"
#include "ui/theme/app_theme.h"

// The year-by-year table in two pieces over one model, so that the page around it can pin the
// header while it scrolls: the header strip and the body. Each has a frozen part (the year, the
// age columns and net worth) and a part that scrolls sideways; the scrolling parts of the
// header and the body keep one sideways offset, which a scroll bar of the host's shows. A wheel
// turned sideways, or with Shift, over either piece scrolls them sideways.
namespace kestrova::ui {

// What the cells draw with; the header and the table's dividers take the style sheet's colours.
struct ProjectionTableColors {
  QColor text;
  QColor hover;
  QColor rowDivider;
  QColor positive;
  QColor negative;

  static ProjectionTableColors of(const AppTheme& theme);
};

class ProjectionTableHeader : public QWidget {
  Q_OBJECT

 public:
  ProjectionTableHeader(ProjectionTableModel* model, const ProjectionTableFonts& fonts, double textScale,
                        QWidget* parent = nullptr);

  QHeaderView* frozenPart() const { return frozen_; }
  QHeaderView* scrollingPart() const { return scrolling_; }
  // The scrolling part's sideways offset.
  int offset() const;
  void setOffset(int offset);

 signals:
  // The user scrolled the header sideways by `delta` pixels.
  void scrollRequested(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();

  ProjectionTableModel* model_;
  QHeaderView* frozen_;
  QHeaderView* scrolling_;
  double textScale_;
};

class ProjectionTableBody : public QWidget {
  Q_OBJECT

 public:
  ProjectionTableBody(ProjectionTableModel* model, const ProjectionTableFonts& fonts,
                      const ProjectionTableColors& colors, double textScale, QWidget* parent = nullptr);

  QTableView* frozenPart() const { return frozen_; }
  QTableView* scrollingPart() const { return scrolling_; }
  int offset() const;
  void setOffset(int offset);
  // The table's name for assistive technology. Tab stops at its columns that scroll sideways,
  // where Left and Right move along a row.
  void setAccessibleTitle(const QString& title);
  // The row under the pointer in either part, or -1; both parts highlight it.
  int hoveredRow() const { return hoveredRow_; }

 signals:
  void offsetChanged(int offset);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void setHoveredRow(int row);

  ProjectionTableModel* model_;
  QTableView* frozen_;
  QTableView* scrolling_;
  double textScale_;
  int hoveredRow_ = -1;
};

// Keeps the sideways offsets of a header, a body and the scroll bar that stands for the body's
// equal, whichever of them moved; the bar takes the body's range and steps.
class ProjectionTableScrollSyncer : public QObject {
  Q_OBJECT

 public:
  ProjectionTableScrollSyncer(ProjectionTableHeader* header, ProjectionTableBody* body, QScrollBar* bar,
                              QObject* parent = nullptr);

 private:
  QPointer<ProjectionTableHeader> header_;
  QPointer<ProjectionTableBody> body_;
  QPointer<QScrollBar> bar_;
  bool syncing_ = false;
};

}  // namespace kestrova::ui
