/*
 * Writes analytics failures to standard error; the exception form reduces its error to a message
 * and passes it on with the default stack.
 */
#include "app/services/analytics_error_printer.h"

#include <iostream>
#include <string>

#include "app/workers/error_message.h"

namespace kestrova::app {

void printAnalyticsError(std::string_view error, const StackTrace& stack) {
  std::cerr << "AnalyticsService error: " << error << "\n" << stack.text() << std::flush;
}

void printAnalyticsError(const std::exception_ptr& error) {
  printAnalyticsError(errorMessage(error, "unknown error"));
}

}  // namespace kestrova::app
