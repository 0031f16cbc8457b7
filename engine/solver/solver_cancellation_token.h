#pragma once

#include <stop_token>

namespace kestrova::engine {

// Lets a caller stop a solve. Copies share one flag, so the caller keeps a copy and may cancel
// from any thread; the solver reads it before each evaluation and between search passes.
class SolverCancellationToken {
 public:
  bool isCancelled() const { return source_.stop_requested(); }
  void cancel() { source_.request_stop(); }

 private:
  std::stop_source source_;
};

}  // namespace kestrova::engine
