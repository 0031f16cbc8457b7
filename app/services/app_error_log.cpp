/*
 * Feeds the application's one error log from several sources: direct reports, Qt's critical and
 * fatal messages, uncaught exceptions and failed event delivery. The two hooks record first and
 * then hand over to the handler that was installed before them, so earlier handling still takes
 * place. Where the process is about to end, they wait for pending writes, since the entry could
 * otherwise be lost.
 */
#include "app/services/app_error_log.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/services/app_version_info.h"
#include "app/shaping/user_input_validation_error.h"
#include "app/store/user_data_location.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

// Stand-ins for Qt's messages, which are no exceptions: only their severity is recorded.
using engine::KestrovaError;
KESTROVA_DEFINE_ERROR(QtCriticalMessage, KestrovaError);
KESTROVA_DEFINE_ERROR(QtFatalMessage, KestrovaError);

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

bool isUserInputValidationError(const std::exception_ptr& error) {
  // An exception pointer can only be inspected by rethrowing it, and rethrowing a null one is not
  // allowed.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const UserInputValidationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

void recordQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string category = context.category != nullptr ? context.category : "default";
  // The log's own complaints about failed appends would feed back into it.
  const bool recorded = (type == QtCriticalMsg || type == QtFatalMsg) && category != "tavorin.error_log";
  if (recorded) {
    // The message text is left out of the record; the error type carries the severity and the
    // context carries the category.
    const std::exception_ptr error = type == QtFatalMsg ? std::make_exception_ptr(QtFatalMessage(""))
                                                        : std::make_exception_ptr(QtCriticalMessage(""));
    appErrorLog().record("Qt framework (" + category + ")", error, StackTrace::empty());
    // Qt ends the program after a fatal message has been handled.
    if (type == QtFatalMsg) appErrorLog().waitForPendingWrites();
  }
  if (previousMessageHandler != nullptr) {
    previousMessageHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

[[noreturn]] void recordUncaughtException() {
  // Inside a terminate handler this is the uncaught exception, or null if terminate was called
  // without one.
  appErrorLog().record("Uncaught asynchronous work", std::current_exception(), StackTrace::current());
  appErrorLog().waitForPendingWrites();
  if (previousTerminateHandler != nullptr) previousTerminateHandler();
  // Reached if there was no earlier handler or if it returned.
  std::abort();
}

}  // namespace

ErrorLog& appErrorLog() {
  // Built on first use. The environment variable only has to exist to turn the log off; its value
  // is not read.
  static ErrorLog log({
      .enabled = std::getenv(testRunEnvironmentVariable) == nullptr,
      .supportDirectory = [] { return userDataDirectory(); },
      .appDescription = [] { return installedAppDescription(); },
  });
  return log;
}

void reportUnexpectedError(std::string_view context, const std::exception_ptr& error,
                           const StackTrace& stack) noexcept {
  reportUnexpectedError(appErrorLog(), context, error, stack);
}

void reportUnexpectedError(ErrorLog& log, std::string_view context, const std::exception_ptr& error,
                           const StackTrace& stack) noexcept {
  // Errors in what the user typed are expected and stay out of the log.
  if (isUserInputValidationError(error)) return;
  log.record(context, error, stack);
}

void installErrorLogHooks() {
  // Install the hooks only once: a second call would store them as their own predecessors, and
  // they would call themselves without end.
  previousMessageHandler = qInstallMessageHandler(recordQtMessage);
  previousTerminateHandler = std::set_terminate(recordUncaughtException);
}

bool deliverReportingErrors(const std::function<bool()>& deliver) noexcept {
  try {
    return deliver();
  } catch (...) {
    // The exception stops here and becomes false, so it does not travel on into the caller.
    appErrorLog().record("Qt framework (event delivery)", std::current_exception(), StackTrace::empty());
    return false;
  }
}

}  // namespace kestrova::app
