#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <utility>

namespace kestrova::app::workers {

// Queues `call` for the event loop of the main thread, behind what is queued there already;
// safe from any thread. Calls queued from one thread run in the order they were queued.
template <typename Call>
void postToMainThread(Call call) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

// Resumes a coroutine that waits on the main thread, on a later turn of its event loop.
inline void resumeOnMainThread(std::coroutine_handle<> waiting) {
  postToMainThread([waiting] { waiting.resume(); });
}

}  // namespace kestrova::app::workers
