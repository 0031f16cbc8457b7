#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QScrollBar;
class QTableView;

namespace kestrova::ui {

// Keeps a table's header at the top edge and its sideways scroll bar at the bottom edge of the
// page that scrolls it, while its rows are on screen. Both parts are children of the page's
// viewport, drawn over the empty slots the table keeps for them, and shown only while their
// slots are; they are discarded with this object.
class PinnedTableEdges : public QObject {
  Q_OBJECT

 public:
  PinnedTableEdges(QScrollArea* page, QWidget* header, QScrollBar* bar, QWidget* headerSlot, QWidget* barSlot,
                   const QTableView* rows, QObject* parent);
  ~PinnedTableEdges() override;

  // Places both parts for the page's current scroll position and the slots' places.
  void pin();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QScrollArea> page_;
  QPointer<QWidget> header_;
  QPointer<QScrollBar> bar_;
  QPointer<QWidget> headerSlot_;
  QPointer<QWidget> barSlot_;
  QPointer<const QTableView> rows_;
};

}  // namespace kestrova::ui
