#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/data/net_worth_history_point.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/shaping/history_overlay.h"
#include "app/state/projection/projection_runner_provider.h"

namespace kestrova::app {

// How the history page lays the default plan over the recorded net worth.
struct HistoryOverlayView {
  bool visible = true;
  HistoryOverlayAnchor anchor = HistoryOverlayAnchor::firstSnapshot;
  HistoryOverlayHorizon horizon = HistoryOverlayHorizon::now;

  bool operator==(const HistoryOverlayView&) const = default;
};

// The user's overlay choices for the life of the process.
class HistoryOverlayViewNotifier : public reactive::Notifier<HistoryOverlayView> {
 public:
  HistoryOverlayView build(reactive::Ref& ref) override;

  HistoryOverlayView setVisible(bool visible);
  HistoryOverlayView setHorizon(HistoryOverlayHorizon horizon);
  // From the latest day, "now" would compare nothing: the horizon then becomes five years.
  HistoryOverlayView setAnchor(HistoryOverlayAnchor anchor);

 private:
  HistoryOverlayView show(HistoryOverlayView view);
};

extern const reactive::NotifierProvider<HistoryOverlayViewNotifier> historyOverlayViewProvider;

// The recorded net worth, one point per day, earliest first.
extern const reactive::FutureProvider<std::vector<NetWorthHistoryPoint>> financialHistoryProvider;

// The default plan projected from the recorded figures of the anchor day at 00:00 UTC; null
// without a default plan, a history or a recorded state on that day.
extern const reactive::Family<reactive::FutureProvider<PlanProjectionRunPtr>, HistoryOverlayAnchor>
    historyOverlayProjectionProvider;

// The recorded and the projected net worth on one day axis, with the verdict.
extern const reactive::FutureProvider<HistoryOverlay> historyOverlayProvider;

}  // namespace kestrova::app

// Names a member of the projection family: "firstSnapshot" or "latestSnapshot".
template <>
struct fmt::formatter<kestrova::app::HistoryOverlayAnchor> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(kestrova::app::HistoryOverlayAnchor anchor, Context& context) const {
    return fmt::formatter<std::string_view>::format(
        anchor == kestrova::app::HistoryOverlayAnchor::firstSnapshot ? "firstSnapshot" : "latestSnapshot", context);
  }
};
