#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace kestrova::app {

// One background thread that runs its tasks one at a time in the order they were queued; a task
// starts when the previous one has finished, whether that one succeeded or failed. Going away
// finishes the queued tasks first.
class SerialWorker {
public:
  SerialWorker();
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `task`; the future yields its result or its error.
  template <typename Task>
  auto run(Task task) -> std::future<std::invoke_result_t<Task&>> {
    auto packaged = std::make_shared<std::packaged_task<std::invoke_result_t<Task&>()>>(std::move(task));
    auto result = packaged->get_future();
    enqueue([packaged] { (*packaged)(); });
    return result;
  }

private:
  void enqueue(std::function<void()> task);
  void drain();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestrova::app
