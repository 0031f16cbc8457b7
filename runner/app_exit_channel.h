#pragma once

#include <QVariant>
#include <functional>
#include <string_view>

namespace kestrova::runner {

// The one call the app makes of the runner, by method name: "allowTermination". Every call is
// answered once; a name the handler does not know is answered as not implemented.
class AppExitChannel {
 public:
  enum class Reply { success, notImplemented };
  using Handler = std::function<Reply(std::string_view method, const QVariant& arguments)>;

  static constexpr std::string_view allowTermination = "allowTermination";

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  Reply invokeMethod(std::string_view method, const QVariant& arguments = {}) const {
    return handler_ ? handler_(method, arguments) : Reply::notImplemented;
  }

 private:
  Handler handler_;
};

}  // namespace kestrova::runner
