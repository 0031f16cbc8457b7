#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include <QTimer>

#include <QCoro/QCoroTask>

namespace kestrova::app {

// Reloads the plans into the screens after the assistant's commits: one reload for commits
// close together, and never while a plan has unsaved edits, so the assistant never overwrites
// work in progress. A commit during a reload leads to one more reload afterwards. Runs on the
// event loop of the thread that made it.
class AssistantPlansRefresh {
 public:
  // Yields whether the plans list was reloaded and published.
  using Reload = std::function<QCoro::Task<bool>()>;

  AssistantPlansRefresh(std::function<bool()> hasUnsavedEdits, Reload reload,
                        std::function<void(std::exception_ptr)> reportFailure,
                        std::chrono::milliseconds delay = std::chrono::milliseconds(300));
  AssistantPlansRefresh(const AssistantPlansRefresh&) = delete;
  AssistantPlansRefresh& operator=(const AssistantPlansRefresh&) = delete;
  ~AssistantPlansRefresh();

  // Asks for a reload `delay` from now; a later call moves it.
  void schedule();
  // The unsaved edits are gone: a reload that waited for that runs now.
  void editsCleared();
  // Stops for good.
  void dispose();

 private:
  // Detached: the frame ends itself when the reload settles.
  QCoro::Task<> run();

  std::function<bool()> hasUnsavedEdits_;
  Reload reload_;
  std::function<void(std::exception_ptr)> reportFailure_;
  QTimer timer_;
  int64_t requested_ = 0;
  int64_t applied_ = 0;
  bool running_ = false;
  bool editsClearedWhileRunning_ = false;
  bool disposed_ = false;
  // Gone with this object, so a reload that settles later does not touch it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::app
