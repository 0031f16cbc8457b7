#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

// The rows of a short list that the user puts in order: each row a drag handle, optional
// leading content and the main content. It never scrolls: it is exactly as tall as its rows.
// A row is dragged with the mouse from its handle (or, unless handle-only, from its main
// content) or moved with Alt+Up and Alt+Down; a finished move is reported as the row's old and
// final positions, and the host hands back the rows in their new order. Rows are kept by key,
// so their widgets, and the focus inside them, survive a move.
//
// With a preparation step the host may change the rows when the pointer goes down: the drag
// then starts only once the list has been laid out again and the pointer has moved past the
// slop, from where the pointer went down.
class ReorderableListView : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool handleOnly = false;
    // Parts aligned to the top, the handle 14 below it; else everything centred.
    bool alignTop = false;
    QMargins rowMargin;
    // The default row decoration: a thin divider along the row's bottom edge.
    bool rowDivider = true;
    // A finished move from `from` to the final position `to` (they differ).
    std::function<void(int from, int to)> onMoved;
    // Every drag that started, and every keyboard move, ends here with the final position.
    std::function<void(int finalIndex)> onReorderEnd;
    // The pointer went down on a drag region.
    std::function<void(int index)> onDragPrepare;
    // A prepared drag ended before it started.
    std::function<void()> onDragCancel;
  };

  struct RowParts {
    QWidget* content = nullptr;
    // May stay null.
    QWidget* leading = nullptr;
  };

  explicit ReorderableListView(Options options, QWidget* parent = nullptr);
  ~ReorderableListView() override;

  // The rows of these keys in this order; a new key's row is made by `make` (with the row's
  // index), every other row keeps its widgets, and rows of keys not given leave.
  void setRows(const std::vector<std::string>& keys, const std::function<RowParts(size_t index)>& make);

  int count() const { return static_cast<int>(rows_.size()); }
  QWidget* rowFrame(int index) const;
  QWidget* handle(int index) const;
  // The main content's padded area, which is a drag region unless handle-only.
  QWidget* mainContent(int index) const;
  // The content the row was made with, or null.
  QWidget* content(int index) const;
  bool isDragging() const { return active_.has_value(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row;
  struct Pending {
    int index = 0;
    std::string key;
    QPoint pressGlobal;
    QPoint pointerGlobal;
    bool mouse = true;
    bool prepared = false;
    bool laidOut = false;
    bool moved = false;
  };
  struct Active {
    std::string key;
    int from = 0;
    int target = 0;
    // From the pointer to the dragged row's top, taken when the drag starts.
    int grabOffset = 0;
    QPoint pointerGlobal;
  };

  int rowHeight(const Row& row, int width) const;
  int indexOf(const QWidget* region) const;
  int indexOfKey(const std::string& key) const;
  void relayout();
  void press(int index, const QPoint& global, bool mouse);
  void pointerMoved(const QPoint& global);
  void release();
  void cancel();
  void markLaidOut(uint64_t generation);
  void startIfReady();
  void finishTracking();
  void moveByKeyboard(const QWidget* row, int step);

  Options options_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::optional<Pending> pending_;
  std::optional<Active> active_;
  // Tells a stale layout callback from the press it was made for.
  uint64_t pressGeneration_ = 0;
  bool tracking_ = false;
};

}  // namespace kestrova::ui
