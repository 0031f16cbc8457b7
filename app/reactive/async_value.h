#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/errors.h"

namespace kestrova::app::reactive {

// The state of a container node: loading (possibly still showing the value it had before),
// data, or an error with the context it happened in. Copied as a value.
template <typename T>
class AsyncValue {
 public:
  static AsyncValue loading() { return AsyncValue(Kind::loading, std::nullopt, nullptr, {}); }
  static AsyncValue data(T value) { return AsyncValue(Kind::data, std::move(value), nullptr, {}); }
  static AsyncValue error(std::exception_ptr error, std::string context) {
    return AsyncValue(Kind::error, std::nullopt, std::move(error), std::move(context));
  }

  // Loading again while keeping the value of `previous`, so that screens need not flash empty.
  static AsyncValue loadingAfter(const AsyncValue& previous) {
    return AsyncValue(Kind::loading, previous.value_, nullptr, {});
  }

  bool isLoading() const { return kind_ == Kind::loading; }
  bool hasError() const { return kind_ == Kind::error; }
  // True for data only: neither loading nor an error.
  bool hasData() const { return kind_ == Kind::data; }
  // True for data, and for loading that still carries the previous value.
  bool hasValue() const { return value_.has_value(); }

  // The value, the previous one while loading; rethrows the error; a state error while loading
  // without a previous value.
  const T& value() const {
    if (error_) std::rethrow_exception(error_);
    if (!value_) throw engine::StateError("The value is still loading.");
    return *value_;
  }
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  std::exception_ptr error() const { return error_; }
  // Where the error happened (the name of the container that failed), for the error log.
  const std::string& errorContext() const { return errorContext_; }

  template <typename OnData, typename OnError, typename OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    switch (kind_) {
      case Kind::data: return onData(*value_);
      case Kind::error: return onError(error_, errorContext_);
      case Kind::loading: break;
    }
    return onLoading();
  }

 private:
  enum class Kind { loading, data, error };

  AsyncValue(Kind kind, std::optional<T> value, std::exception_ptr error, std::string context)
      : kind_(kind), value_(std::move(value)), error_(std::move(error)), errorContext_(std::move(context)) {}

  Kind kind_;
  std::optional<T> value_;
  std::exception_ptr error_;
  std::string errorContext_;
};

}  // namespace kestrova::app::reactive
