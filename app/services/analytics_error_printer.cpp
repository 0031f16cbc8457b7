#include "app/services/analytics_error_printer.h"

#include <iostream>
#include <string>

namespace kestrova::app {

void printAnalyticsError(std::string_view error, const StackTrace& stack) {
  std::cerr << "AnalyticsService error: " << error << "\n" << stack.text() << std::flush;
}

void printAnalyticsError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    printAnalyticsError(known.what());
  } catch (...) {
    printAnalyticsError("unknown error");
  }
}

}  // namespace kestrova::app
