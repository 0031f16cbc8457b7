/*
 * Replaces the platform's tooltip timing with a timer of its own. An event filter on the target
 * feeds pointer moves to rest, which restarts the timer; when it runs out, show asks textAt for
 * the text at the last place. shown_ holds the text on display and is empty when there is none.
 */
#include "ui/text/delayed_tool_tip.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace kestrova::ui {

namespace {

class DelayedToolTip : public QObject {
 public:
  DelayedToolTip(QWidget& target, int delayMs, std::function<QString(QPoint)> textAt)
      : QObject(&target), target_(&target), textAt_(std::move(textAt)) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { show(); });
    target.setMouseTracking(true);
    target.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      // Swallowing this event keeps the platform's own tooltip from appearing as well.
      case QEvent::ToolTip: return true;
      case QEvent::MouseMove: rest(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
      case QEvent::Enter: rest(target_->mapFromGlobal(QCursor::pos())); break;
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Hide:
        timer_.stop();
        if (!shown_.isEmpty()) QToolTip::hideText();
        shown_.clear();
        break;
      default: break;
    }
    return false;
  }

 private:
  void rest(QPoint at) {
    at_ = at;
    const QString text = textAt_(at);
    // Moving within the same text leaves the tooltip up instead of making it flicker.
    if (!shown_.isEmpty() && text == shown_) return;
    if (!shown_.isEmpty()) QToolTip::hideText();
    shown_.clear();
    // Starting again resets the wait: with a delay of 500 ms and moves at 0 and 300 ms, the text
    // comes at 800 ms.
    timer_.start();
  }

  void show() {
    if (!target_ || !target_->isVisible()) return;
    shown_ = textAt_(at_);
    if (!shown_.isEmpty()) QToolTip::showText(target_->mapToGlobal(at_), shown_, target_);
  }

  QPointer<QWidget> target_;
  std::function<QString(QPoint)> textAt_;
  QTimer timer_;
  QPoint at_;
  QString shown_;
};

}  // namespace

void showToolTipsAfter(QWidget& target, int delayMs, std::function<QString(QPoint)> textAt) {
  // Not leaked: the target is its parent and deletes it.
  new DelayedToolTip(target, delayMs, std::move(textAt));
}

void showToolTipAfter(QWidget& target, int delayMs) {
  // The reference stays valid because the filter holding it is the target's child. The text is
  // read at each call, so a later setToolTip takes effect.
  showToolTipsAfter(target, delayMs, [&target](QPoint) { return target.toolTip(); });
}

}  // namespace kestrova::ui
