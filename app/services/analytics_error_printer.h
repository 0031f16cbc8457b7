#pragma once

#include <exception>
#include <string_view>

#include "app/services/stack_trace.h"

namespace kestrova::app {

// Analytics never disturbs the application: its failures go to the console as
// "AnalyticsService error: <error>", a line end and the stack, and nowhere else.
void printAnalyticsError(std::string_view error, const StackTrace& stack = StackTrace::empty());
void printAnalyticsError(const std::exception_ptr& error);

}  // namespace kestrova::app
