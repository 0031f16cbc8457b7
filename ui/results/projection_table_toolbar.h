#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

namespace kestrova::ui {

struct ProjectionTableToolbarInput {
  QString title;
  // The number of columns of the current table that hold no value.
  int64_t emptyColumnCount = 0;
  // "projection-table" on the projection tab; names the toolbar's keys.
  QString sectionKey;
  // Shown under the title while the table is folded.
  QString summaryLine;
  bool expanded = false;
  bool showEmptyColumns = false;
};

// The bar above a year-by-year table: its title folds and unfolds the table; unfolded, it offers
// showing or hiding the columns without values and the column picker.
class ProjectionTableToolbar : public QWidget {
  Q_OBJECT

 public:
  ProjectionTableToolbar(const ProjectionTableToolbarInput& input, QWidget* parent = nullptr);

 signals:
  void sectionToggled();
  void showEmptyColumnsToggled();
  void columnsRequested();
};

}  // namespace kestrova::ui
