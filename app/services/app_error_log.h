#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "app/services/error_log.h"
#include "app/services/stack_trace.h"

namespace kestrova::app {

// Set in the environment of test runs: the application's error log then stays off.
inline constexpr const char* testRunEnvironmentVariable = "KESTROVA_TEST_RUN";

// The one error log of the process, in the application-support folder, made at first use.
ErrorLog& appErrorLog();

// The entry for failures nobody expected. `context` names the failed action in the caller's
// words ("Save Terms acceptance"). A UserInputValidationError is the user's to read and is not
// logged. Never throws.
void reportUnexpectedError(std::string_view context, const std::exception_ptr& error,
                           const StackTrace& stack = StackTrace::current()) noexcept;
void reportUnexpectedError(ErrorLog& log, std::string_view context, const std::exception_ptr& error,
                           const StackTrace& stack) noexcept;

// Called once by main: Qt's critical and fatal messages are recorded by category (their text
// never), and std::terminate records the uncaught exception before the previous handler runs.
void installErrorLogHooks();

// For the application object's notify(): delivers the event, and records an exception that
// escaped its handler instead of letting it cross Qt's event dispatch (the event then counts
// as not handled).
bool deliverReportingErrors(const std::function<bool()>& deliver) noexcept;

}  // namespace kestrova::app
