/*
 * Queues callers by chaining futures: each one leaves its own unfinished promise for the next and
 * awaits the one before.
 */
#include "app/store/write_unit_turns.h"

#include <qcoro/qcorofuture.h>

#include <utility>

namespace kestrova::app {

QCoro::Task<WriteUnitTurns::Turn> WriteUnitTurns::next() {
  auto done = std::make_unique<QPromise<void>>();
  done->start();
  // Swapped before the wait, so that a caller arriving meanwhile queues behind this one.
  QFuture<void> previousEnds = std::exchange(lastEnds_, done->future());
  co_await previousEnds;
  co_return Turn(std::move(done));
}

}  // namespace kestrova::app
