/*
 * Captures the call stack with backtrace or wraps a given text; fromText makes a new shared object
 * on each call, so two empty stacks are not the same object.
 */
#include "app/services/stack_trace.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>

namespace kestrova::app {

StackTrace StackTrace::current() {
  std::array<void*, 128> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  std::string text;
  // Null when its memory cannot be allocated; the trace then has no text.
  if (char** symbols = ::backtrace_symbols(frames.data(), count)) {
    // Frame 0 is this function itself.
    for (int frame = 1; frame < count; ++frame) text.append(symbols[frame]).append("\n");
    std::free(symbols);  // NOLINT(cppcoreguidelines-no-malloc): backtrace_symbols allocates with malloc
  }
  return fromText(std::move(text));
}

StackTrace StackTrace::empty() {
  return fromText({});
}

StackTrace StackTrace::fromText(std::string text) {
  return StackTrace(std::make_shared<const std::string>(std::move(text)));
}

}  // namespace kestrova::app
