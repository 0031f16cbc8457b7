#pragma once

#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// The version of the terms of service this build asks the user to accept.
inline constexpr const char* currentTermsVersion = "2026-10-08";

// "October 8, 2026": the current terms version as a long date.
std::string termsEffectiveDateLabel();

struct TermsAcceptance {
  std::string acceptedVersion;
  engine::DateTime acceptedAt = engine::DateTime::utc(1970);

  bool isCurrent() const { return acceptedVersion == currentTermsVersion; }
};

// The user's stored acceptance, in the user defaults under "legal.termsVersionAccepted" and
// "legal.termsAcceptedAt". A version without a readable time counts as none.
class TermsAcceptanceNotifier : public reactive::AsyncNotifier<std::optional<TermsAcceptance>> {
 public:
  QCoro::Task<std::optional<TermsAcceptance>> build(reactive::Ref& ref) override;
  // Accepts the current terms now. A failed write is reported, not passed on: the gate opens
  // for this run all the same.
  void accept();
};

// Kept alive.
extern const reactive::AsyncNotifierProvider<TermsAcceptanceNotifier> termsAcceptanceProvider;

}  // namespace kestrova::app
