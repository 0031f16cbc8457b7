#pragma once

#include <memory>
#include <string>

namespace kestrova::app {

// The frames of one call stack as text, one frame a line. Copies share one object: the error
// log recognises a stack reported twice by that identity, not by its text.
class StackTrace {
 public:
  // The frames of the caller's stack, without this function's own.
  static StackTrace current();
  // A stack without frames, for errors that carry none.
  static StackTrace empty();
  static StackTrace fromText(std::string text);

  const std::string& text() const { return *text_; }
  bool isSameObjectAs(const StackTrace& other) const { return text_ == other.text_; }

 private:
  explicit StackTrace(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
  std::shared_ptr<const std::string> text_;
};

}  // namespace kestrova::app
