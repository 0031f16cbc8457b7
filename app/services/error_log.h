#pragma once

#include <QFuture>

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "app/services/stack_trace.h"
#include "app/store/serial_worker.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// What an error log is fixed to at construction; the defaults are the application's own.
struct ErrorLogSettings {
  // The size from which the file is moved aside before the next append.
  int64_t maxBytes = 262'144;
  int64_t maxEntriesPerSession = 200;
  int64_t maxStackFrames = 60;
  bool enabled = true;
  // The application-support folder; asked before every append.
  std::function<std::filesystem::path()> supportDirectory;
  // The text of the SESSION line after its time; a failure writes "Kestrova (version unknown)".
  std::function<std::string()> appDescription;
  std::function<engine::DateTime()> clock = &engine::DateTime::now;
};

// A plain-text log of failures nobody expected, in logs/errors.log of the application-support
// folder (one older generation in errors.log.1). It records error types, context labels and
// stack frames, never an error's message, so no user data reaches it. Recording composes the
// text and queues its append on a background thread; appends run one after the other and a
// failed one is printed to the diagnostic log and never thrown.
class ErrorLog {
 public:
  explicit ErrorLog(ErrorLogSettings settings);
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // Composes at most one entry and queues it. The same error object with the same stack object
  // among the last 8 recorded pairs is dropped; such repeats do not count toward the limit.
  // Safe from any thread; never throws.
  void record(std::string_view context, const std::exception_ptr& error, const StackTrace& stack) noexcept;

  // "FormatException" (with " at offset N" when the error carries an offset) for a malformed
  // document, number or pattern; the type's name for any other error.
  static std::string describeError(const std::exception_ptr& error);

  // Blocks until every queued append has run: before the process ends abnormally, and in tests.
  void waitForPendingWrites();

 private:
  static constexpr std::size_t recentPairs = 8;

  std::string errorEntry(std::string_view context, const std::exception_ptr& error, const StackTrace& stack) const;
  std::string stackBlock(const StackTrace& stack) const;
  std::string timestamp() const;
  void append(const std::string& text);
  std::string sessionLine() const;

  const ErrorLogSettings settings_;
  std::mutex mutex_;
  int64_t entriesThisSession_ = 0;
  std::deque<std::pair<std::exception_ptr, StackTrace>> recent_;
  QFuture<void> pendingWrite_;
  // Touched only by appends, which run one at a time.
  bool sessionHeaderWritten_ = false;
  // Last, so that its thread finishes the queued appends before the members above go away.
  SerialWorker worker_;
};

}  // namespace kestrova::app
