#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova::engine {

// Base of every error the engine throws. what() is the exact message a caller may show or
// parse; typeName() is a stable name for the error log.
class KestrovaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* typeName() const noexcept = 0;
};

#define KESTROVA_DEFINE_ERROR(Name, Base)                            \
  class Name : public Base {                                         \
   public:                                                           \
    using Base::Base;                                                \
    const char* typeName() const noexcept override { return #Name; } \
  }

// A bad argument. `name` is the argument's name where the thrower gives one.
class ArgumentError : public KestrovaError {
 public:
  explicit ArgumentError(const std::string& message, std::string name = {})
      : KestrovaError(message), name_(std::move(name)) {}
  const char* typeName() const noexcept override { return "ArgumentError"; }
  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_;
};

// The message of an argument error that carries the offending value:
// "Invalid argument (<name>): <message>: <value>".
inline std::string invalidArgumentMessage(std::string_view name, std::string_view message, std::string_view value) {
  std::string text = "Invalid argument (";
  text.append(name).append("): ").append(message).append(": ").append(value);
  return text;
}

// An operation that is not valid in the current state; its message is meant for the user.
KESTROVA_DEFINE_ERROR(StateError, KestrovaError);
// A document or text that does not have the expected form.
KESTROVA_DEFINE_ERROR(FormatError, KestrovaError);
// A value of the wrong kind where a document names a kind.
KESTROVA_DEFINE_ERROR(TypeError, KestrovaError);
// A value outside its allowed range.
KESTROVA_DEFINE_ERROR(RangeError, ArgumentError);
// An operation that cannot be carried out for this value (a NaN made whole, for example).
KESTROVA_DEFINE_ERROR(UnsupportedError, KestrovaError);

}  // namespace kestrova::engine
