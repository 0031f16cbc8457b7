#pragma once

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QPromise>
#include <memory>

namespace kestrova::app {

// Hands out turns on the event loop in the order they were asked for, one at a time. A turn ends
// when its holder lets it go; the next one then begins at a later turn of the loop. Asking while
// no turn is held begins one at once.
class WriteUnitTurns {
 public:
  class Turn {
   public:
    explicit Turn(std::unique_ptr<QPromise<void>> done) : done_(std::move(done)) {}
    Turn(Turn&&) noexcept = default;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (done_) done_->finish();
    }

   private:
    std::unique_ptr<QPromise<void>> done_;
  };

  // Waits until every turn asked for earlier has ended. Touches nothing of this object after
  // the wait, so the object may go while a caller waits.
  QCoro::Task<Turn> next();
  // Finishes once every turn asked for so far has ended.
  QFuture<void> allEnded() const { return lastEnds_; }

 private:
  QFuture<void> lastEnds_;
};

}  // namespace kestrova::app
