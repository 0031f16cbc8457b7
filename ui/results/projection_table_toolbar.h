#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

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

  bool operator==(const ProjectionTableToolbarInput&) const = default;
};

// The bar above a year-by-year table: its title folds and unfolds the table; unfolded, it offers
// showing or hiding the columns without values and the column picker. A new input updates the bar
// in place: the title and the arrow keep their focus, and the parts of the other fold come and go.
class ProjectionTableToolbar : public QWidget {
  Q_OBJECT

 public:
  ProjectionTableToolbar(const ProjectionTableToolbarInput& input, QWidget* parent = nullptr);

  void setInput(const ProjectionTableToolbarInput& input);

 signals:
  void sectionToggled();
  void showEmptyColumnsToggled();
  void columnsRequested();

 private:
  void showSummary();
  void showEmptyColumnsNotice();
  void showColumnsButton();

  ProjectionTableToolbarInput input_;
  QBoxLayout* bar_;
  QBoxLayout* headerColumn_;
  QWidget* header_;
  QToolButton* expand_;
  QLabel* summary_ = nullptr;
  QLabel* notice_ = nullptr;
  QPushButton* emptyColumnsToggle_ = nullptr;
  QPushButton* columns_ = nullptr;
};

}  // namespace kestrova::ui
