#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace kestrova::engine {

// A value read from a document once, or the error reading it gave. The error is thrown again
// where the value is first needed, so a document read early fails where and as it did when the
// value was read on use.
template <typename T>
class DecodedValue {
 public:
  // What `read()` returns, or what it throws.
  template <typename Read>
  static DecodedValue of(Read&& read) {
    DecodedValue decoded;
    try {
      decoded.value_.emplace(std::forward<Read>(read)());
    } catch (...) {
      decoded.error_ = std::current_exception();
    }
    return decoded;
  }

  // The value; throws the error reading it gave.
  const T& value() const {
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }
  // The value, or `fallback` where reading it failed.
  T valueOr(T fallback) const { return error_ ? std::move(fallback) : *value_; }

 private:
  DecodedValue() = default;

  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace kestrova::engine
